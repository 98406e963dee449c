// Key presses to accelerator text ("Ctrl+Shift+F"), named from the physical key so that the
// keyboard layout and Shift do not change what is recorded.

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta']);

const NAMED_CODES: Record<string, string> = {
  Space: 'Space',
  Tab: 'Tab',
  Enter: 'Enter',
  Escape: 'Escape',
  Backspace: 'Backspace',
  Delete: 'Delete',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  Home: 'Home',
  End: 'End',
  PageUp: 'PageUp',
  PageDown: 'PageDown',
  Insert: 'Insert',
  PrintScreen: 'PrintScreen',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
  Backquote: '`',
  Backslash: '\\',
};
for (let n = 1; n <= 12; n++) NAMED_CODES[`F${n}`] = `F${n}`;

export const isModifierKey = (key: string): boolean => MODIFIER_KEYS.has(key);

function keyName(press: KeyPress): string {
  const { code } = press;
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  if (code.startsWith('Numpad')) return `Num${code.slice(6)}`;
  return NAMED_CODES[code] ?? press.key.toUpperCase();
}

/** The accelerator of a press, or null for a lone modifier or a press without any modifier. */
export function formatShortcut(press: KeyPress): string | null {
  if (isModifierKey(press.key)) return null;
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push('Ctrl');
  if (press.shiftKey) parts.push('Shift');
  if (press.altKey) parts.push('Alt');
  if (parts.length === 0) return null;
  parts.push(keyName(press));
  return parts.join('+');
}
