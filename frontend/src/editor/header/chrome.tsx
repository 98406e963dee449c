// Pieces both title bars (the editor's and the whiteboard's) are made of: the outside-press
// closer of their menus, the shortcut chips of the capture menu, the password prompt of a
// project import and the three window buttons. Each bar keeps its own look; these carry the
// behaviour so a fix lands in both.
import { Maximize2, Minus, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { call } from '../../core';
import { PasswordDialog } from '../../projects';
import { passwordPromptError, shortcutChips, type PasswordRequest } from './headerActions';

const isApple = () => typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform ?? '');

/** Closes a menu on a press outside its wrapper. */
export function useOutsidePress(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: PointerEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) close();
    };
    document.addEventListener('pointerdown', onDown);
    return () => document.removeEventListener('pointerdown', onDown);
  }, [open, close]);
  return ref;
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

/**
 * The password prompt an import may raise: `requestPassword` is handed to the project reader,
 * `answer` to the dialog, and `settle` ends a prompt the import left open (a failure or a
 * cancelled read), so no caller waits on a dialog that is gone.
 */
export function usePasswordPrompt() {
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

/** The dialog of a prompt from `usePasswordPrompt`, shown while the import waits on it. */
export function PasswordPromptDialog({ prompt }: { prompt: ReturnType<typeof usePasswordPrompt> }) {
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

type WindowButton = (label: string, onClick: () => void, icon: ReactNode) => ReactNode;

const runLogged = (action: () => Promise<unknown>) => () => void action().catch((e: unknown) => console.error(e));

/** Minimize, Maximize (which restores a maximised window) and Close, drawn by the bar's own button. */
export function WindowButtons({ button, iconSize }: { button: WindowButton; iconSize: number }) {
  return (
    <>
      {button(
        'Minimize',
        runLogged(() => call('plugin:window|minimize')),
        <Minus size={iconSize} />,
      )}
      {button(
        'Maximize',
        runLogged(async () =>
          (await call('plugin:window|is_maximized'))
            ? call('plugin:window|unmaximize')
            : call('plugin:window|maximize'),
        ),
        <Maximize2 size={16} />,
      )}
      {button(
        'Close',
        runLogged(() => call('plugin:window|close')),
        <X size={iconSize} />,
      )}
    </>
  );
}
