// Stand-ins for views and providers that other features build. Each is marked with the name of
// what replaces it; all keep the window usable (a way out, the settings) until then.
import { useEffect, type ReactNode } from 'react';
import { useHotkeys } from '../hotkeys';
import { Logo } from '../launcher';
import { theme } from '../../theme/tokens';

function useEscape(onEscape: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onEscape();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onEscape]);
}

/** RECORDER SEAM: the recording feature's toolbars; finishing without a file returns to the launcher. */
export function RecorderToolbarSeam({ name, onFinish }: { name: string; onFinish(): void }) {
  useEscape(onFinish);
  return (
    <div
      data-no-drag
      style={{
        padding: '12px 20px',
        borderRadius: theme.radius.pill,
        background: '#FDFDFD',
        border: `1px solid ${theme.color.line}`,
        font: '500 13px Inter, system-ui, sans-serif',
      }}
    >
      {name}
    </div>
  );
}

function HeaderButton({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <button
      type="button"
      data-no-drag
      onClick={onClick}
      style={{
        height: 32,
        padding: '0 12px',
        borderRadius: theme.radius.large,
        border: 'none',
        background: theme.color.surface,
        font: '500 13px Inter, system-ui, sans-serif',
        color: theme.color.ink,
        cursor: 'pointer',
      }}
    >
      {label}
    </button>
  );
}

/**
 * TITLE BAR SEAM: `ScreenshotHeader` (editor) and `WhiteboardHeader` (whiteboard) of their
 * features. A window drag area with the settings and the way back.
 */
export function TitleBarSeam({ title, onBack, children }: { title: string; onBack(): void; children?: ReactNode }) {
  const { openSettings } = useHotkeys();
  return (
    <div
      data-drag-region
      style={{
        height: 52,
        flexShrink: 0,
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '0 14px',
        borderBottom: `1px solid ${theme.color.line}`,
      }}
    >
      <Logo size="small" />
      <span style={{ flex: 1, font: '600 14px Inter, system-ui, sans-serif', color: theme.color.ink }}>{title}</span>
      {children}
      <HeaderButton label="Settings" onClick={openSettings} />
      <HeaderButton label="Back" onClick={onBack} />
    </div>
  );
}
