// Where the launcher gets project bytes and decoders from.
import { dialog, fs } from '../plugins';
import { isInShell } from '../transport';
import {
  decodeScreenshotEnvelope,
  decodeVideoEnvelope,
  decodeWhiteboardEnvelope,
  ExpiredError,
  gunzipToText,
  PasswordCancelledError,
  PROJECT_EXTENSIONS,
  PROJECT_TOO_LARGE_MESSAGE,
  ProjectTooLargeError,
} from '../../projects';
import type { ProjectDecoders, ProjectUnpacker } from './openProjectFile';

export async function pickProjectFile(): Promise<Uint8Array | null> {
  if (isInShell()) {
    const chosen = await dialog.open({ multiple: false, filters: [{ name: 'Halvorne Project', extensions: [...PROJECT_EXTENSIONS] }] });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    return path ? fs.readFile(path) : null;
  }
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = PROJECT_EXTENSIONS.map((e) => `.${e}`).join(',');
    input.style.display = 'none';
    input.addEventListener('change', async () => {
      const file = input.files?.[0];
      input.remove();
      resolve(file ? new Uint8Array(await file.arrayBuffer()) : null);
    });
    input.addEventListener('cancel', () => {
      input.remove();
      resolve(null);
    });
    document.body.appendChild(input);
    input.click();
  });
}

export const projectDecoders: ProjectDecoders = {
  decodeWhiteboardEnvelope,
  decodeScreenshotEnvelope,
  decodeVideoEnvelope,
  isExpired: (error) => error instanceof ExpiredError,
  isPasswordCancelled: (error) => error instanceof PasswordCancelledError,
};

export const projectUnpacker: ProjectUnpacker = {
  unpack: (bytes) => gunzipToText(bytes),
  isTooLarge: (error) => error instanceof ProjectTooLargeError,
  tooLargeMessage: PROJECT_TOO_LARGE_MESSAGE,
};
