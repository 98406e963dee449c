// A capture menu's hotkeys written as key chips, in the platform's spelling.
import type { CSSProperties } from 'react';
import { isApple } from '../platform';

type HotkeyPlatform = 'apple' | 'other';

/** The chips of a shortcut such as "Ctrl+Shift+F": the modifiers in the platform's names. */
export function shortcutChips(shortcut: string, platform: HotkeyPlatform): string[] {
  const apple: Record<string, string> = { Ctrl: '⌘', Shift: '⇧', Alt: '⌥', Meta: '⌘' };
  const other: Record<string, string> = { Shift: 'SHIFT', Meta: '⌘' };
  const names = platform === 'apple' ? apple : other;
  return shortcut
    .split('+')
    .filter((key) => key !== '')
    .map((key) => names[key] ?? key);
}

/** A shortcut written as key chips, in the platform's spelling. */
export function ShortcutChips({ shortcut, chip, gap }: { shortcut: string; chip: CSSProperties; gap: number }) {
  return (
    <span style={{ display: 'flex', gap, marginLeft: 'auto' }}>
      {shortcutChips(shortcut, isApple() ? 'apple' : 'other').map((key, i) => (
        <span key={i} style={{ ...chip, ...([...key].length === 1 ? { width: 20, padding: 0 } : {}) }}>
          {key}
        </span>
      ))}
    </span>
  );
}
