// An accelerator drawn as key caps; Apple platforms get their own modifier glyphs.
import type { CSSProperties } from 'react';
import { isApple, pagePlatform } from '../../core';
import { theme } from '../../theme/tokens';

export interface KeyCap {
  text: string;
  width: number;
}

export function keyCaps(accelerator: string, platform: string): KeyCap[] {
  const apple = isApple(platform);
  return accelerator.split('+').map((raw) => {
    const part = raw.trim();
    if (['Ctrl', 'Cmd', 'Meta'].includes(part)) return apple ? { text: '⌘', width: 28 } : { text: 'Ctrl', width: 43 };
    if (['Win', 'Super'].includes(part)) return apple ? { text: '⌘', width: 28 } : { text: 'Win', width: 43 };
    if (part === 'Shift') return { text: '⇧', width: 28 };
    if (part === 'Alt') return { text: apple ? '⌥' : 'Alt', width: 28 };
    return { text: part, width: 28 };
  });
}

const capStyle = (width: number): CSSProperties => ({
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
  width,
  height: 28,
  borderRadius: theme.radius.small,
  background: theme.color.line,
  color: theme.color.label,
  fontSize: theme.font.title,
  fontWeight: 500,
});

export function ShortcutKeys({ shortcut }: { shortcut: string }) {
  if (!shortcut)
    return <span style={{ fontSize: theme.font.small, fontWeight: 500, color: theme.color.muted }}>None</span>;
  const platform = pagePlatform();
  return (
    <span style={{ display: 'inline-flex', gap: 4 }}>
      {keyCaps(shortcut, platform).map((cap, i) => (
        <span key={i} style={capStyle(cap.width)}>
          {cap.text}
        </span>
      ))}
    </span>
  );
}
