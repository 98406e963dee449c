// System-wide key combinations such as "Ctrl+Shift+F". The back end reports each press and
// release to the window that registered the combination.
import { listen } from '../api';
import { call } from '../commands';
import type { ShortcutEvent } from '../events';
import { shellTransport, type Unlisten } from '../transport';

export type ShortcutState = ShortcutEvent['state'];

export const SHORTCUT_EVENT = 'global-shortcut' as const;

const handlers = new Map<string, (event: ShortcutEvent) => void>();
let stopListening: Unlisten | null = null;

function ensureListening(): void {
  if (stopListening) return;
  stopListening = listen(SHORTCUT_EVENT, ({ payload }) => handlers.get(payload.shortcut)?.(payload), {
    target: shellTransport().label,
  });
}

export async function register(shortcut: string, handler: (event: ShortcutEvent) => void): Promise<void> {
  ensureListening();
  await call('plugin:global-shortcut|register', { shortcut });
  handlers.set(shortcut, handler);
}

export async function unregister(shortcut: string): Promise<void> {
  handlers.delete(shortcut);
  await call('plugin:global-shortcut|unregister', { shortcut });
}

export async function unregisterAll(): Promise<void> {
  handlers.clear();
  await call('plugin:global-shortcut|unregister_all');
}

export function isRegistered(shortcut: string): Promise<boolean> {
  return call('plugin:global-shortcut|is_registered', { shortcut });
}
