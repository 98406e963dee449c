import { describe, expect, it } from 'vitest';
import { passwordPromptError } from './importPasswordPrompt';

describe('the password prompt of an import', () => {
  it('shows "Incorrect password" from the second prompt on', () => {
    expect([0, 1, 2].map(passwordPromptError)).toEqual([undefined, 'Incorrect password', 'Incorrect password']);
  });
});
