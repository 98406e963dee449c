// Stand-ins for views and providers that other features build. Each is marked with the name of
// what replaces it; all keep the window usable (a way out, the settings) until then.
import { useEffect, type ReactNode } from 'react';
import { call } from '../../core/commands';
import { useHotkeys } from '../hotkeys';
import { Logo } from '../launcher';
import { useScreenshot } from '../modes';
import { theme } from '../../theme/tokens';

function useEscape(onEscape: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onEscape();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onEscape]);
}

/**
 * SELECTION OVERLAY SEAM: `SelectionOverlay` / `QuickCaptureOverlay` of the capture feature, and
 * for region picks the recorder toolbar that confirms them (`onConfirm`). Shows the frozen screen;
 * Escape cancels the selection.
 */
export function SelectionOverlaySeam({
  image,
  onCancel,
}: {
  image: { data: string; width: number; height: number };
  onCancel(): void;
  onConfirm?(region: { x: number; y: number; width: number; height: number }, settings?: unknown): void;
}) {
  useEscape(onCancel);
  return (
    <div data-testid="selection-overlay" style={{ position: 'fixed', inset: 0, zIndex: 10000, cursor: 'crosshair' }}>
      <img
        src={`data:image/png;base64,${image.data}`}
        alt=""
        style={{ width: '100%', height: '100%', display: 'block' }}
        draggable={false}
      />
    </div>
  );
}

export async function cancelRegionSelection(endSelection: () => void): Promise<void> {
  await call('cancel_region_capture').catch(() => undefined);
  endSelection();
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

/** SCROLLING CAPTURE SEAM: `ScrollingCaptureOverlay` of the scrolling-capture feature. */
export function ScrollingCaptureSeam() {
  const flow = useScreenshot();
  useEscape(() => {
    flow.flow.set({ isScrollCapturing: false, captureRunning: false });
    void flow.switchToCompactMode();
  });
  return <div style={{ position: 'fixed', inset: 0 }} />;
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
