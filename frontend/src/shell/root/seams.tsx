// Stand-ins for views and providers that other features build. Each is marked with the name of
// what replaces it; all keep the window usable (a way out, the settings) until then.
import type { ReactNode } from 'react';
import { useHotkeys } from '../hotkeys';
import { Logo } from '../launcher';
import { theme } from '../../theme/tokens';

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
