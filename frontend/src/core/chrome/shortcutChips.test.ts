import { describe, expect, it } from 'vitest';
import { shortcutChips } from './ShortcutChips';

describe('hotkey chips', () => {
  it.each([
    ['Ctrl+Shift+F', 'other', ['Ctrl', 'SHIFT', 'F']],
    ['Ctrl+Shift+F', 'apple', ['⌘', '⇧', 'F']],
    ['Meta+Alt+1', 'other', ['⌘', 'Alt', '1']],
    ['Meta+Alt+1', 'apple', ['⌘', '⌥', '1']],
  ] as const)('%s on %s', (shortcut, platform, chips) => expect(shortcutChips(shortcut, platform)).toEqual(chips));
});
