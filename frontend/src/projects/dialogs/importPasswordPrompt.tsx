// The password prompt a project import may raise, as a hook and the dialog it shows.
import { useCallback, useRef, useState } from 'react';
import { PasswordDialog } from './PasswordDialog';

interface PasswordRequest {
  /** 0 for the first prompt; later prompts follow a wrong password. */
  attempt: number;
  resolve: (password: string | null) => void;
}

/** The dialog's error line: none at the first prompt, then the wrong answer's. */
export const passwordPromptError = (attempt: number): string | undefined =>
  attempt > 0 ? 'Incorrect password' : undefined;

/**
 * The password prompt an import may raise: `requestPassword` is handed to the project reader,
 * `answer` to the dialog, and `settle` ends a prompt the import left open (a failure or a
 * cancelled read), so no caller waits on a dialog that is gone.
 */
export function useImportPasswordPrompt() {
  const [request, setRequest] = useState<PasswordRequest | null>(null);
  const pending = useRef<PasswordRequest | null>(null);
  const requestPassword = useCallback(
    (attempt: number) =>
      new Promise<string | null>((resolve) => {
        const next = { attempt, resolve };
        pending.current = next;
        setRequest(next);
      }),
    [],
  );
  const answer = useCallback((password: string | null) => {
    const open = pending.current;
    pending.current = null;
    setRequest(null);
    open?.resolve(password);
  }, []);
  const settle = useCallback(() => answer(null), [answer]);
  return { request, requestPassword, answer, settle };
}

/** The dialog of a prompt from `useImportPasswordPrompt`, shown while the import waits on it. */
export function PasswordPromptDialog({ prompt }: { prompt: ReturnType<typeof useImportPasswordPrompt> }) {
  return (
    <PasswordDialog
      open={prompt.request !== null}
      mode="enter"
      confirmLabel="Open"
      errorText={prompt.request ? passwordPromptError(prompt.request.attempt) : undefined}
      onConfirm={(answer) => prompt.answer(answer)}
      onCancel={() => prompt.answer(null)}
    />
  );
}
