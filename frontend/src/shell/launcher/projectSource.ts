// Where the launcher gets project bytes and decoders from.
import { dialog, fs } from '../../core/plugins';
import { isInShell } from '../../core/transport';
import type { ProjectDecoders, ProjectUnpacker } from './openProjectFile';

// The project formats load on first use, not with the launcher.
const formats = () => import('../../projects');

export async function pickProjectFile(): Promise<Uint8Array | null> {
  const { PROJECT_EXTENSIONS } = await formats();
  if (isInShell()) {
    const chosen = await dialog.open({
      multiple: false,
      filters: [{ name: 'Halvorne Project', extensions: [...PROJECT_EXTENSIONS] }],
    });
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

export async function loadProjectReaders(): Promise<{ decoders: ProjectDecoders; unpacker: ProjectUnpacker }> {
  const p = await formats();
  return {
    decoders: {
      decodeWhiteboardEnvelope: p.decodeWhiteboardEnvelope,
      decodeScreenshotEnvelope: p.decodeScreenshotEnvelope,
      decodeVideoEnvelope: p.decodeVideoEnvelope,
      isExpired: (error) => error instanceof p.ExpiredError,
      isPasswordCancelled: (error) => error instanceof p.PasswordCancelledError,
      failureNotice: (error, format) => {
        const messages =
          format === 'halvorne'
            ? p.WHITEBOARD_MESSAGES
            : {
                ...p.SCREENSHOT_MESSAGES,
                invalid: format === 'halvorne_video' ? p.VIDEO_INVALID_MESSAGE : p.SCREENSHOT_MESSAGES.invalid,
              };
        return p.importFailure(error, messages).notice ?? 'Could not open this file.';
      },
    },
    unpacker: {
      unpack: (bytes) => p.gunzipToText(bytes),
      isTooLarge: (error) => error instanceof p.ProjectTooLargeError,
      tooLargeMessage: p.PROJECT_TOO_LARGE_MESSAGE,
    },
  };
}
