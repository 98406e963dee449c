// The desktop's file dialogs and files in the shape features take them as a parameter; outside the
// app there are none, and a feature falls back to what a plain browser offers.
import { dialog, fs } from './plugins';
import { isInShell } from './transport';

export interface DesktopFiles {
  save: typeof dialog.save;
  open: typeof dialog.open;
  writeFile: typeof fs.writeFile;
  readFile: typeof fs.readFile;
  exists: typeof fs.exists;
}

export function desktopFiles(): DesktopFiles | null {
  if (!isInShell()) return null;
  return { save: dialog.save, open: dialog.open, writeFile: fs.writeFile, readFile: fs.readFile, exists: fs.exists };
}
