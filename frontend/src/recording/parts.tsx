// The pieces every recorder bar is built of.
import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { formatRecordingTime } from './format';
import { RECORDER_BAR_SIZE } from './sequences';
import { theme } from '../theme/tokens';

const FONT = '500 13px Inter, system-ui, sans-serif';
const ANIMATIONS = `
@keyframes vantorel-rec-spin{to{transform:rotate(360deg)}}
@keyframes vantorel-rec-level{from{transform:scaleY(.5)}to{transform:scaleY(1.15)}}`;

/** Fades in over 200 ms, starting 10 ms after it mounts. */
export function useFadeIn(): CSSProperties {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setShown(true), 10);
    return () => clearTimeout(timer);
  }, []);
  return { opacity: shown ? 1 : 0, transition: 'opacity 200ms ease-out' };
}

export function Bar({
  children,
  width = RECORDER_BAR_SIZE.width,
  style,
  testId,
}: {
  children: ReactNode;
  width?: number;
  style?: CSSProperties;
  testId?: string;
}) {
  return (
    <div
      data-drag-region
      data-testid={testId}
      style={{
        width,
        height: RECORDER_BAR_SIZE.height,
        boxSizing: 'border-box',
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '0 14px',
        borderRadius: 16,
        background: theme.color.panel,
        border: `1px solid ${theme.color.line}`,
        boxShadow: '0 4px 16px rgba(0,0,0,0.12)',
        font: FONT,
        color: theme.color.ink,
        userSelect: 'none',
        ...style,
      }}
    >
      <style>{ANIMATIONS}</style>
      {children}
    </div>
  );
}

export const DragHandle = () => (
  <span aria-hidden style={{ color: '#B0B0B0', cursor: 'grab', letterSpacing: -2 }}>
    ⋮⋮
  </span>
);

// Controls keep their presses from reaching the drag region.
const stop = (e: { stopPropagation(): void }) => e.stopPropagation();

export function Button({
  children,
  onClick,
  disabled,
  title,
  primary,
  testId,
  width,
}: {
  children: ReactNode;
  onClick(): void;
  disabled?: boolean;
  title?: string;
  primary?: boolean;
  testId?: string;
  /** A fixed width, for a button whose text changes. */
  width?: number;
}) {
  return (
    <button
      type="button"
      data-no-drag
      data-testid={testId}
      title={title}
      aria-label={title}
      disabled={disabled}
      onMouseDown={stop}
      onPointerDown={stop}
      onClick={onClick}
      style={{
        height: 34,
        padding: '0 14px',
        ...(width !== undefined ? { width, boxSizing: 'border-box' as const, flexShrink: 0 } : {}),
        borderRadius: theme.radius.large,
        border: 'none',
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.5 : 1,
        background: primary ? theme.color.danger : theme.color.surface,
        color: primary ? '#FFFFFF' : theme.color.ink,
        font: FONT,
        whiteSpace: 'nowrap',
      }}
    >
      {children}
    </button>
  );
}

export function Select<T extends string | number>({
  value,
  options,
  onChange,
  title,
  testId,
  disabled,
}: {
  value: T;
  options: readonly { value: T; label: string }[];
  onChange(value: NoInfer<T>): void;
  title?: string;
  testId?: string;
  disabled?: boolean;
}) {
  return (
    <select
      data-no-drag
      data-testid={testId}
      title={title}
      value={String(value)}
      disabled={disabled}
      onMouseDown={stop}
      onPointerDown={stop}
      onChange={(e) => {
        const picked = options.find((o) => String(o.value) === e.target.value);
        if (picked) onChange(picked.value);
      }}
      style={{
        height: 34,
        borderRadius: theme.radius.large,
        border: `1px solid ${theme.color.surfaceHover}`,
        background: '#FFF',
        font: FONT,
        maxWidth: 180,
      }}
    >
      {options.map((o) => (
        <option key={String(o.value)} value={String(o.value)}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

export function Title({ children }: { children: ReactNode }) {
  return <span style={{ fontWeight: 600, marginRight: 4 }}>{children}</span>;
}

export const Spacer = () => <span style={{ flex: 1 }} />;

export function Spinner() {
  return (
    <span
      style={{
        width: 18,
        height: 18,
        boxSizing: 'border-box',
        borderRadius: '50%',
        border: '2px solid #E5E7EB',
        borderTopColor: theme.color.accent,
        animation: 'vantorel-rec-spin 0.8s linear infinite',
        display: 'inline-block',
      }}
    />
  );
}

const DOT_PERIOD_MS = 1200;

/**
 * The running dot's opacity `ms` into the recording: 1, down to 0.35 and back every 1.2 s. It
 * follows the recording time the bar already draws ten times a second; an animation of its own
 * would repaint the bar at every display frame for the whole recording.
 */
export function dotOpacity(ms: number): number {
  const phase = (Math.max(0, ms) % DOT_PERIOD_MS) / DOT_PERIOD_MS;
  return Math.round((0.35 + 0.65 * ((1 + Math.cos(2 * Math.PI * phase)) / 2)) * 100) / 100;
}

/** Yellow while paused, red and pulsing with the recording time otherwise. */
export function RecordingDot({ paused, ms }: { paused: boolean; ms: number }) {
  return (
    <span
      data-testid="recording-dot"
      style={{
        width: 10,
        height: 10,
        borderRadius: '50%',
        background: paused ? '#FACC15' : theme.color.danger,
        opacity: paused ? 1 : dotOpacity(ms),
      }}
    />
  );
}

export function Elapsed({ ms }: { ms: number }) {
  return (
    <span data-testid="recording-time" style={{ fontVariantNumeric: 'tabular-nums', minWidth: 64 }}>
      {formatRecordingTime(ms)}
    </span>
  );
}

const LEVEL_HEIGHTS = [20, 12, 20, 12, 18, 12, 12];

/** The voice bar's seven level bars: the first three teal, grey and still while paused. */
export function LevelBars({ paused }: { paused: boolean }) {
  return (
    <span style={{ display: 'inline-flex', alignItems: 'center', gap: 3, height: 24 }}>
      {LEVEL_HEIGHTS.map((h, i) => (
        <span
          key={i}
          style={{
            width: 3,
            height: h,
            borderRadius: 2,
            background: paused ? '#D4D4D4' : i < 3 ? theme.color.accent : '#FFFFFF',
            boxShadow: paused || i < 3 ? undefined : 'inset 0 0 0 1px #D4D4D4',
            animation: paused ? undefined : `vantorel-rec-level 0.8s ease-in-out ${i * 0.1}s infinite alternate`,
          }}
        />
      ))}
    </span>
  );
}

export function ErrorBar({ text, onClose, width }: { text: string; onClose(): void; width?: number }) {
  return (
    <Bar width={width} testId="recorder-error">
      <span style={{ color: '#B91C1C', flex: 1, overflow: 'hidden', textOverflow: 'ellipsis' }} title={text}>
        {text}
      </span>
      <Button onClick={onClose}>Close</Button>
    </Bar>
  );
}

/** Enter and Escape for the bar, read through refs so the handler sees the current view. */
export function useBarKeys(onKey: (key: 'Enter' | 'Escape') => void) {
  useEffect(() => {
    const handler = (e: KeyboardEvent) => {
      if (e.key === 'Enter' || e.key === 'Escape') onKey(e.key);
    };
    window.addEventListener('keydown', handler);
    return () => window.removeEventListener('keydown', handler);
  }, [onKey]);
}
