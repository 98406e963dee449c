// Exporting and importing a project file from a title bar, the same way for every kind: the
// export options asked first, the password prompt of a locked file, and what a person is told
// when either goes wrong. The bar says what is written and what an opened file changes.
import { Fragment, type ReactElement } from 'react';
import { importFailure } from '../importFailure';
import { SCREENSHOT_MESSAGES } from '../screenshotFile';
import type { ExpiryUnit } from '../security/expiry';
import { WHITEBOARD_MESSAGES } from '../whiteboardFile';
import { useExportOptions } from './hooks';
import { PasswordPromptDialog, useImportPasswordPrompt } from './importPasswordPrompt';

/** What each kind's bar says besides the shared texts. */
const KINDS = {
  screenshot: { messages: SCREENSHOT_MESSAGES, exported: 'Project exported successfully.' },
  whiteboard: { messages: WHITEBOARD_MESSAGES, exported: 'Project exported successfully.' },
} as const;

type ProjectKind = keyof typeof KINDS;

/** The protection a person chose for the file. */
interface ChosenProtection {
  password?: string;
  expiresAt: string | null;
}

interface Inputs {
  showNotice(message: string, variant?: 'info' | 'error'): void;
  /** The bar's settings for new exports. */
  defaults: { lock: boolean; expiration?: { value: number; unit: ExpiryUnit } | null };
}

export function useProjectFileActions(kind: ProjectKind, { showNotice, defaults }: Inputs) {
  const { requestExportOptions, exportDialog } = useExportOptions();
  const password = useImportPasswordPrompt();
  const { messages, exported } = KINDS[kind];

  /** Asks for the protection, then writes; `write` answers whether a file was written. */
  const exportProject = async (write: (protection: ChosenProtection) => Promise<unknown>) => {
    const choice = await requestExportOptions({
      lock: defaults.lock,
      expiration: defaults.expiration ?? { value: 7, unit: 'days' },
    });
    if (!choice) return;
    try {
      const written = await write({ password: choice.password, expiresAt: choice.expiresAt });
      if (written && exported) showNotice(exported);
    } catch (error) {
      console.error('Project export failed:', error);
      showNotice('Export failed.', 'error');
    }
  };

  /** Reads a file, handing `read` the password prompt; a prompt the read left open is closed after. */
  const importProject = async (
    read: (requestPassword: (attempt: number) => Promise<string | null>) => Promise<void>,
  ) => {
    try {
      await read(password.requestPassword);
    } catch (error) {
      const failure = importFailure(error, messages);
      if (failure.logged) console.error('Import failed:', error);
      if (failure.notice) showNotice(failure.notice, 'error');
    } finally {
      password.settle();
    }
  };

  const dialogs: ReactElement = (
    <Fragment>
      <PasswordPromptDialog prompt={password} />
      {exportDialog}
    </Fragment>
  );
  return { exportProject, importProject, dialogs };
}
