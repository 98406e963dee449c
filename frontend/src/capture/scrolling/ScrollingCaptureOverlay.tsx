// The scrolling-capture screen: the open application windows to pick from, then the progress of
// the back end's scroll and stitch, with a way to cancel at every step.
import {
  AppWindow,
  ArrowDown,
  Code,
  FileText,
  Globe,
  LoaderCircle,
  MessageSquare,
  RefreshCw,
  Terminal,
  X,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { call, currentWindow, frontendLogger, listen, type CaptureResult, type OpenWindowInfo } from '../../core';
import type { ScrollingCaptureProgress } from '../../core/events';

export type { ScrollingCaptureProgress };

export interface ScrollingCommands {
  getOpenWindows(): Promise<OpenWindowInfo[]>;
  startScrollingCapture(args: { hwnd: number; tabIndex: number | null }): Promise<CaptureResult>;
  cancelScrollingCapture(): Promise<void>;
}

const shellCommands: ScrollingCommands = {
  getOpenWindows: () => call('get_open_windows'),
  // The delay and the number of scrolls are left to the back end's defaults per application.
  startScrollingCapture: (a) => call('start_scrolling_capture', { hwnd: a.hwnd, tabIndex: a.tabIndex }),
  cancelScrollingCapture: () => call('cancel_scrolling_capture'),
};
import { classifyWindowApp, cleanWindowTitle, progressPercent, type AppIcon } from './windowApps';
import { theme } from '../../theme/tokens';

export const HIDE_BEFORE_SCROLL_MS = 200;
export const SHOW_AFTER_EDITOR_MS = 50;

export interface ScrollingCaptureOverlayProps {
  completeScrollCapture(dataUrl: string, width: number, height: number): Promise<void>;
  endScrollCapture(): void;
  commands?: ScrollingCommands;
  window?: { hide(): Promise<void>; show(): Promise<void>; setFocus(): Promise<void> };
  wait?(ms: number): Promise<void>;
}

const ICONS: Record<AppIcon, typeof Globe> = {
  globe: Globe,
  code: Code,
  'message-square': MessageSquare,
  terminal: Terminal,
  'file-text': FileText,
  'app-window': AppWindow,
};

const FONT = 'Inter, system-ui, sans-serif';
const SPIN =
  '@keyframes vantorel-spin{to{transform:rotate(360deg)}}@keyframes vantorel-bounce{50%{transform:translateY(5px)}}';

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

function IconButton({ title, onClick, children }: { title: string; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      data-no-drag
      onClick={onClick}
      style={{
        width: 28,
        height: 28,
        display: 'grid',
        placeItems: 'center',
        border: 'none',
        borderRadius: theme.radius.medium,
        background: 'transparent',
        color: '#4B5563',
        cursor: 'pointer',
      }}
    >
      {children}
    </button>
  );
}

export function ScrollingCaptureOverlay({
  completeScrollCapture,
  endScrollCapture,
  commands = shellCommands,
  window: win = currentWindow,
  wait = (ms) => new Promise((r) => setTimeout(r, ms)),
}: ScrollingCaptureOverlayProps) {
  const [phase, setPhase] = useState<'picker' | 'capturing' | 'done'>('picker');
  const [windows, setWindows] = useState<OpenWindowInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [listError, setListError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<ScrollingCaptureProgress | null>(null);
  const phaseRef = useRef(phase);
  phaseRef.current = phase;

  const load = useCallback(async () => {
    setLoading(true);
    setListError(null);
    try {
      setWindows(await commands.getOpenWindows());
    } catch (e) {
      setListError(messageOf(e));
    } finally {
      setLoading(false);
    }
  }, [commands]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => listen('scrolling-capture-progress', ({ payload }) => setProgress(payload)), []);

  const showAgain = async () => {
    await win.show().catch(() => undefined);
    await win.setFocus().catch(() => undefined);
  };

  const pick = async (hwnd: number, tabIndex: number | null | undefined) => {
    frontendLogger.scoped('capture', 'info', 'scrolling capture start', { hwnd, tabIndex });
    setPhase('capturing');
    setProgress(null);
    setError(null);
    try {
      await win.hide().catch(() => undefined);
      await wait(HIDE_BEFORE_SCROLL_MS);
      const result = await commands.startScrollingCapture({ hwnd, tabIndex: tabIndex ?? null });
      setPhase('done');
      await completeScrollCapture(`data:image/png;base64,${result.data}`, result.width, result.height);
      await wait(SHOW_AFTER_EDITOR_MS);
      await showAgain();
    } catch (e) {
      await showAgain();
      const message = messageOf(e);
      if (message.includes('cancelled')) {
        endScrollCapture();
        return;
      }
      setError(message);
      setPhase('picker');
    }
  };

  const cancel = () => {
    frontendLogger.scoped('capture', 'info', 'scrolling capture cancel', { phase: phaseRef.current });
    if (phaseRef.current === 'capturing') {
      // The capture's own failure ("cancelled") ends the flow.
      void commands.cancelScrollingCapture().catch((e: unknown) => console.error('Cancelling failed:', e));
      return;
    }
    endScrollCapture();
  };

  if (phase === 'done') return null;

  if (phase === 'capturing') {
    const stitching = progress?.phase === 'stitching';
    return (
      <div
        data-testid="scrolling-capture"
        data-drag-region
        style={{
          position: 'fixed',
          inset: 0,
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          justifyContent: 'center',
          gap: 12,
          background: theme.color.panel,
          fontFamily: FONT,
        }}
      >
        <style>{SPIN}</style>
        <div
          style={{
            width: 56,
            height: 56,
            borderRadius: 16,
            display: 'grid',
            placeItems: 'center',
            background: 'rgba(53, 158, 146, 0.12)',
            color: theme.color.accent,
          }}
        >
          <ArrowDown size={28} style={{ animation: 'vantorel-bounce 1s ease-in-out infinite' }} />
        </div>
        <div style={{ font: `600 15px ${FONT}`, color: theme.color.ink }}>
          {stitching ? 'Stitching images...' : 'Capturing scrolling content...'}
        </div>
        {progress && (
          <div style={{ fontSize: theme.font.body, color: theme.color.secondaryText }}>
            {progress.phase === 'capturing' ? `Frame ${progress.step} captured` : 'Assembling final image'}
          </div>
        )}
        {progress?.phase === 'capturing' && (
          <div style={{ width: 256, height: 6, borderRadius: 3, background: '#E5E7EB', overflow: 'hidden' }}>
            <div
              role="progressbar"
              style={{
                height: '100%',
                width: `${progressPercent(progress.step, progress.total_estimated)}%`,
                background: theme.color.accent,
                transition: 'width 200ms ease',
              }}
            />
          </div>
        )}
        {stitching && (
          <LoaderCircle
            size={20}
            color={theme.color.accent}
            style={{ animation: 'vantorel-spin 0.8s linear infinite' }}
          />
        )}
        {error && <div style={{ color: '#DC2626', fontSize: theme.font.body }}>{error}</div>}
        <button
          type="button"
          data-no-drag
          onClick={cancel}
          style={{
            marginTop: 8,
            height: 34,
            padding: '0 18px',
            borderRadius: theme.radius.large,
            border: '1px solid #E5E7EB',
            background: '#FFFFFF',
            font: `500 13px ${FONT}`,
            cursor: 'pointer',
          }}
        >
          Cancel
        </button>
      </div>
    );
  }

  return (
    <div
      data-testid="scrolling-capture"
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        flexDirection: 'column',
        boxSizing: 'border-box',
        borderRadius: 14,
        border: '1px solid rgba(0, 0, 0, 0.08)',
        boxShadow: '0 8px 32px rgba(0, 0, 0, 0.12)',
        background: theme.color.panel,
        overflow: 'hidden',
        fontFamily: FONT,
      }}
    >
      <style>{SPIN}</style>
      <div
        data-drag-region
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '12px 12px 12px 16px',
          borderBottom: '1px solid #EFEFEF',
        }}
      >
        <AppWindow size={18} color={theme.color.accent} />
        <span style={{ flex: 1, font: `600 14px ${FONT}`, color: theme.color.ink }}>Select Window</span>
        <IconButton title="Refresh window list" onClick={() => void load()}>
          <RefreshCw size={15} style={loading ? { animation: 'vantorel-spin 0.8s linear infinite' } : undefined} />
        </IconButton>
        <IconButton title="Cancel" onClick={cancel}>
          <X size={16} />
        </IconButton>
      </div>
      <div style={{ flex: 1, overflowY: 'auto', padding: 8 }}>
        {error && (
          <div role="alert" style={{ padding: '6px 8px 10px', color: '#DC2626', fontSize: theme.font.small }}>
            {error}
          </div>
        )}
        {loading ? (
          <div style={{ display: 'grid', placeItems: 'center', height: '100%' }}>
            <LoaderCircle
              size={24}
              color={theme.color.accent}
              style={{ animation: 'vantorel-spin 0.8s linear infinite' }}
            />
          </div>
        ) : listError ? (
          <div style={{ padding: 16, textAlign: 'center', fontSize: theme.font.body }}>
            <div style={{ color: '#DC2626' }}>{listError}</div>
            <button
              type="button"
              onClick={() => void load()}
              style={{ marginTop: 8, border: 'none', background: 'none', color: theme.color.accent, cursor: 'pointer' }}
            >
              Try again
            </button>
          </div>
        ) : windows.length === 0 ? (
          <div
            style={{ padding: 16, textAlign: 'center', fontSize: theme.font.body, color: theme.color.secondaryText }}
          >
            No application windows found
          </div>
        ) : (
          windows.map((w) => {
            const app = classifyWindowApp(w.process_name);
            const Icon = ICONS[app.icon];
            return (
              <button
                key={`${w.hwnd}:${w.tab_index ?? ''}`}
                type="button"
                data-window-row
                onClick={() => void pick(w.hwnd, w.tab_index)}
                style={{
                  width: '100%',
                  display: 'flex',
                  alignItems: 'center',
                  gap: 10,
                  padding: 8,
                  border: 'none',
                  borderRadius: theme.radius.large,
                  background: 'transparent',
                  cursor: 'pointer',
                  textAlign: 'left',
                }}
                onMouseEnter={(e) => (e.currentTarget.style.background = '#F3F4F6')}
                onMouseLeave={(e) => (e.currentTarget.style.background = 'transparent')}
              >
                <span
                  style={{
                    width: 32,
                    height: 32,
                    flexShrink: 0,
                    borderRadius: theme.radius.medium,
                    display: 'grid',
                    placeItems: 'center',
                    background: `${app.color}18`,
                    color: app.color,
                  }}
                >
                  <Icon size={16} />
                </span>
                <span style={{ flex: 1, minWidth: 0 }}>
                  <span
                    style={{
                      display: 'block',
                      font: `500 13px ${FONT}`,
                      color: theme.color.ink,
                      whiteSpace: 'nowrap',
                      overflow: 'hidden',
                      textOverflow: 'ellipsis',
                    }}
                  >
                    {cleanWindowTitle(w.title)}
                  </span>
                  <span style={{ display: 'block', fontSize: 11, color: theme.color.secondaryText }}>
                    {`${app.label} · ${w.width}×${w.height}`}
                  </span>
                </span>
                <ArrowDown size={14} color="#9CA3AF" />
              </button>
            );
          })
        )}
      </div>
      <div
        style={{ padding: '10px 16px', borderTop: '1px solid #EFEFEF', fontSize: 11, color: theme.color.secondaryText }}
      >
        Select an application window to capture its full scrollable content
      </div>
    </div>
  );
}

export default ScrollingCaptureOverlay;
