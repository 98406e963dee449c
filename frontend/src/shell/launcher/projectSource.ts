// Where the launcher gets project bytes and decoders from.
import { dialog, fs } from '../plugins';
import { isInShell } from '../transport';
import { PROJECT_EXTENSIONS, type ProjectDecoders } from './openProjectFile';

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

// PROJECTS SEAM: the three decoders and the password prompt come from the projects feature
// (`../../projects`); until it is part of this build every project fails to open with the
// generic message.
const missing = async (): Promise<never> => {
  throw new Error('project files are not available in this build');
};

export const projectDecoders: ProjectDecoders = {
  decodeWhiteboardEnvelope: missing,
  decodeScreenshotEnvelope: missing,
  decodeVideoEnvelope: missing,
  isExpired: () => false,
  isPasswordCancelled: () => false,
};

export function usePasswordPrompt(): { promptForPassword: (attempt: number) => Promise<string | null>; dialog: null } {
  return { promptForPassword: async () => null, dialog: null };
}
