// Where project bytes come from and go to: the shell's dialogs and file system inside the app, a
// download or a file chooser in a plain browser.
// The plug-in wrappers and the transport alone: the shell's index would pull its fonts and
// views into every page that reads a project.
import { dialog, fs } from '../shell/plugins';
import { isInShell } from '../shell/transport';

export interface FileFilter {
  name: string;
  extensions: string[];
}

/** True when written (or handed to the browser), false when the save dialog was dismissed. */
export async function saveProjectBytes(bytes: Uint8Array, defaultName: string, filter: FileFilter): Promise<boolean> {
  if (isInShell()) {
    const path = await dialog.save({ defaultPath: defaultName, filters: [filter] });
    if (!path) return false;
    await fs.writeFile(path, bytes);
    return true;
  }
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/octet-stream' }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = defaultName;
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return true;
}

/** The chosen file's bytes, or null when nothing was chosen. */
export async function openProjectBytes(filter: FileFilter): Promise<Uint8Array | null> {
  if (isInShell()) {
    const chosen = await dialog.open({ multiple: false, filters: [filter] });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!path) return null;
    return fs.readFile(path);
  }
  return chooseInBrowser(filter.extensions.map((e) => `.${e}`).join(','));
}

function chooseInBrowser(accept: string): Promise<Uint8Array | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    const done = () => input.remove();
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      done();
      if (!file) return resolve(null);
      file.arrayBuffer().then((b) => resolve(new Uint8Array(b)), reject);
    });
    input.addEventListener('cancel', () => {
      done();
      resolve(null);
    });
    document.body.appendChild(input);
    input.click();
  });
}

/** How a project's video path is checked: through the shell's file system, or not at all in a
 *  plain browser, where no local path can be opened anyway. */
export function shellFileExists(): ((path: string) => Promise<boolean>) | null {
  return isInShell() ? (path) => fs.exists(path) : null;
}

/** Save and open for one kind: the kind's default name and single filter. With `logAs`, a
 *  dialog or file failure is written to the console under that name before it is passed on. */
export async function saveKindBytes(
  bytes: Uint8Array,
  defaultName: string,
  filter: FileFilter,
  logAs?: string,
): Promise<boolean> {
  try {
    return await saveProjectBytes(bytes, defaultName, filter);
  } catch (e) {
    if (logAs) console.error(`${logAs} export failed:`, e);
    throw e;
  }
}

export async function openKindBytes(filter: FileFilter, logAs?: string): Promise<Uint8Array | null> {
  try {
    return await openProjectBytes(filter);
  } catch (e) {
    if (logAs) console.error(`${logAs} import failed:`, e);
    throw e;
  }
}
