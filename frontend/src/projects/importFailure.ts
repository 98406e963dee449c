// What a person is told when a project file does not open, in the project files' own words.
import { ProjectContentError } from './content';
import type { KindMessages } from './envelope';
import { PROJECT_TOO_LARGE_MESSAGE } from './gzip';

interface ImportFailure {
  /** The error notice, or null for none. */
  notice: string | null;
  /** Whether the failure goes to the log. */
  logged: boolean;
}

/**
 * A cancelled password says nothing; an expired file, an item or picture the file may not hold,
 * and a damaged file say why; anything else is the general text. What is on screen stays.
 */
export function importFailure(error: unknown, messages: KindMessages): ImportFailure {
  const name = (error as { name?: string } | null)?.name;
  if (name === 'PasswordCancelledError') return { notice: null, logged: false };
  if (name === 'ExpiredError') return { notice: (error as Error).message, logged: false };
  const message = error instanceof Error ? error.message : '';
  const known = new Set<string>([...Object.values(messages), PROJECT_TOO_LARGE_MESSAGE]);
  if (error instanceof ProjectContentError || known.has(message)) return { notice: message, logged: true };
  return { notice: 'Could not open this file.', logged: true };
}
