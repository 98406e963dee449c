// The card that shows how far text extraction has come, over the canvas.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useOcr } from './ocrContext';
import { theme } from '../theme/tokens';
import { dispatchWindowEvent, onWindowEvent, type OcrProgressPlacement } from '../core/events';

type OcrProgressSlot = 'top-right' | 'above-toolbar';
const OCR_PLACEMENT_KEY = 'ocr-progress-placement';

const asPlacement = (value: unknown): OcrProgressPlacement =>
  value === 'above-toolbar' || value === 'both' || value === 'top-right' ? value : 'top-right';

function storedPlacement(): OcrProgressPlacement {
  try {
    return asPlacement(localStorage.getItem(OCR_PLACEMENT_KEY));
  } catch {
    return 'top-right';
  }
}

function useOcrProgressPlacement(): [OcrProgressPlacement, (placement: OcrProgressPlacement) => void] {
  const [placement, setPlacementState] = useState<OcrProgressPlacement>(storedPlacement);
  useEffect(
    () =>
      onWindowEvent('ocr-progress-placement-changed', (detail) =>
        setPlacementState(detail ? asPlacement(detail) : storedPlacement()),
      ),
    [],
  );
  const setPlacement = useCallback((next: OcrProgressPlacement) => {
    try {
      localStorage.setItem(OCR_PLACEMENT_KEY, next);
    } catch {
      // Storage refused: the choice still holds for this page.
    }
    dispatchWindowEvent('ocr-progress-placement-changed', next);
  }, []);
  return [placement, setPlacement];
}

const shownPercent = (percent: number): number =>
  Math.min(100, Math.max(0, Math.round(Number.isFinite(percent) ? percent : 0)));

const barWidthPercent = (shown: number, preparing: boolean): number => Math.max(shown, preparing ? 6 : 2);

const MOVE_MS = 300;

/** The ease-out curve cubic-bezier(0, 0, 0.2, 1) at time fraction u. */
function easeOut(u: number): number {
  const x = (t: number) => 0.6 * (1 - t) * t * t + t * t * t;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 24; i++) {
    const mid = (lo + hi) / 2;
    if (x(mid) < u) lo = mid;
    else hi = mid;
  }
  const t = (lo + hi) / 2;
  return 3 * (1 - t) * t * t + t * t * t;
}

/**
 * The value the card shows while it moves to `target`, frame by frame. The number and the bar
 * both read it, so they agree on every frame: a CSS width transition runs on its own clock and
 * stalls on a busy page, leaving the number at its end while the bar still sits near its start.
 */
function useMovingPercent(target: number): number {
  const [shown, setShown] = useState(target);
  const current = useRef(target);
  current.current = shown;
  useEffect(() => {
    const from = current.current;
    if (from === target) return;
    const start = performance.now();
    let frame = 0;
    const step = (now: number) => {
      const u = Math.min(1, Math.max(0, (now - start) / MOVE_MS));
      setShown(u >= 1 ? target : from + (target - from) * easeOut(u));
      if (u < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [target]);
  return shown;
}

interface OcrProgressCardProps {
  percent: number;
  preparing?: boolean;
  imageCount?: number;
  slot: OcrProgressSlot;
  compareMode?: boolean;
}

export function OcrProgressCard({ percent, preparing = false, slot, compareMode = false }: OcrProgressCardProps) {
  const p = shownPercent(percent);
  const moving = useMovingPercent(p);
  const label = 'Extracting text locally…';
  const placement: React.CSSProperties =
    slot === 'top-right'
      ? { top: 12, right: 12, alignItems: 'flex-end' }
      : { bottom: 82, left: 0, right: 0, margin: '0 auto', padding: '0 16px', alignItems: 'center' };
  return (
    <div
      data-ocr-progress={slot}
      style={{
        position: 'absolute',
        zIndex: 40,
        width: '100%',
        maxWidth: 320,
        boxSizing: 'border-box',
        display: 'flex',
        flexDirection: 'column',
        gap: 4,
        pointerEvents: 'none',
        ...placement,
      }}
    >
      {compareMode && (
        <div
          style={{
            font: '500 10px Inter, system-ui, sans-serif',
            textTransform: 'uppercase',
            letterSpacing: '0.025em',
            color: '#9CA3AF',
          }}
        >
          {slot === 'top-right' ? 'Canvas top right' : 'Above toolbar'}
        </div>
      )}
      <div
        role="status"
        aria-live="polite"
        aria-label={`${label} ${p}%`}
        style={{
          width: '100%',
          boxSizing: 'border-box',
          borderRadius: 16,
          border: '1px solid #D7D9E0',
          background: 'rgba(255, 255, 255, 0.95)',
          backdropFilter: 'blur(8px)',
          WebkitBackdropFilter: 'blur(8px)',
          padding: '12px 16px',
          boxShadow: '0 20px 25px -5px rgba(0, 0, 0, 0.1), 0 8px 10px -6px rgba(0, 0, 0, 0.1)',
        }}
      >
        <div style={{ display: 'flex', justifyContent: 'space-between', gap: 12, alignItems: 'baseline' }}>
          <span style={{ font: '500 12px Inter, system-ui, sans-serif', color: theme.color.ink }}>{label}</span>
          <span
            data-ocr-percent=""
            style={{
              font: '600 12px Inter, system-ui, sans-serif',
              fontVariantNumeric: 'tabular-nums',
              color: theme.color.accent,
            }}
          >
            {Math.round(moving)}%
          </span>
        </div>
        <div style={{ marginTop: 8, height: 6, borderRadius: 9999, background: '#EEEEF4', overflow: 'hidden' }}>
          <div
            data-ocr-bar=""
            style={{
              height: '100%',
              borderRadius: 9999,
              background: theme.color.accent,
              width: `${barWidthPercent(moving, preparing)}%`,
            }}
          />
        </div>
      </div>
    </div>
  );
}

export function OcrCanvasProgressOverlay() {
  const { readingProgress } = useOcr();
  const [placement] = useOcrProgressPlacement();
  if (!readingProgress) return null;
  const both = placement === 'both';
  const common = {
    percent: readingProgress.percent,
    preparing: readingProgress.preparing,
    imageCount: readingProgress.imageCount,
    compareMode: both,
  };
  return (
    <>
      {(placement === 'top-right' || both) && <OcrProgressCard {...common} slot="top-right" />}
      {(placement === 'above-toolbar' || both) && <OcrProgressCard {...common} slot="above-toolbar" />}
    </>
  );
}
