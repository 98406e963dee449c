// The project password prompt, loaded with the project formats on the first Upload: the
// launcher's own chunk stays free of them.
import { useEffect } from 'react';
import { usePasswordPrompt } from '../../projects';

export type PromptForPassword = (attempt: number) => Promise<string | null>;

export default function PasswordPromptHost({ onReady }: { onReady(prompt: PromptForPassword): void }) {
  const { promptForPassword, passwordDialog } = usePasswordPrompt();
  useEffect(() => onReady(promptForPassword), [onReady, promptForPassword]);
  return passwordDialog;
}
