// The saved-screenshot card: the output image goes to a file in the temporary folder and the
// media notification shows it with its actions.
import { call, fs, path } from '../../core';

interface NotifyDeps {
  tempDir(): Promise<string>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  showNotification(args: { filePath: string; fileSize: number; durationMs: number; mediaKind: string }): Promise<void>;
  now(): number;
}

function dataUrlBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(',');
  const text = atob(comma < 0 ? dataUrl : dataUrl.slice(comma + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

const shellNotifyDeps: NotifyDeps = {
  tempDir: path.tempDir,
  writeFile: fs.writeFile,
  showNotification: (args) => call('show_media_notification_window', { ...args }),
  now: () => Date.now(),
};

/** `saved` learns the file's name before the card shows it: the card's Delete names that file. */
export async function notifyScreenshotSaved(
  dataUrl: string,
  deps: NotifyDeps = shellNotifyDeps,
  saved?: (filePath: string) => void,
): Promise<void> {
  const filePath = path.join(await deps.tempDir(), `screenshot_${deps.now()}.png`);
  const bytes = dataUrlBytes(dataUrl);
  await deps.writeFile(filePath, bytes);
  saved?.(filePath);
  await deps.showNotification({ filePath, fileSize: bytes.length, durationMs: 0, mediaKind: 'screenshot' });
}
