// The selection screen over the frozen primary monitor: rectangle, circle or lasso for a
// screenshot, or (region-picking mode) the region of a GIF or video recording.
import { useCallback, useEffect, useState, type CSSProperties } from 'react';
import { call } from '../../core';
import { dispatchWindowEvent } from '../../core/events';
import { bigEnough, clampRect, lassoSelection, normalise, pickedRegion, type Rect } from './geometry';
import {
  cancelSelection,
  CROSSHAIR_CURSOR,
  heardPoints,
  PLUS_CURSOR,
  useFrozenSelection,
  usePageBlack,
} from './useFrozenSelection';
import { theme } from '../../theme/tokens';

export interface SelectionOverlayProps {
  screenshotData: string;
  width: number;
  height: number;
  mode: 'rectangle' | 'circle' | 'lasso';
  onComplete(): void;
  onCancel(): void;
  /** Region-picking mode for recordings. */
  isVideoMode?: boolean;
  aspectRatio?: string;
  onRegionChange?(region: Rect | null): void;
}

export const SHOWN_AFTER_LOAD_MS = 50;
export const HINT_TEXT = 'Click and Drag to select. Press esc to cancel.';

export const layerStyle: CSSProperties = {
  position: 'fixed',
  inset: 0,
  zIndex: 9999,
  background: '#000',
  overflow: 'hidden',
};

export const canvasStyle: CSSProperties = { display: 'block', width: '100%', height: '100%' };

export function HintPill({ shown, delayMs, durationMs }: { shown: boolean; delayMs: number; durationMs: number }) {
  return (
    <div
      role="status"
      style={{
        position: 'fixed',
        bottom: 40,
        left: '50%',
        transform: `translate(-50%, ${shown ? 0 : 12}px)`,
        opacity: shown ? 1 : 0,
        transition: `opacity ${durationMs}ms ease ${delayMs}ms, transform ${durationMs}ms ease ${delayMs}ms`,
        color: '#fff',
        fontSize: theme.font.large,
        fontFamily: 'Inter, system-ui, sans-serif',
        background: 'rgba(0, 0, 0, 0.85)',
        padding: '12px 24px',
        borderRadius: theme.radius.large,
        backdropFilter: 'blur(8px)',
        pointerEvents: 'none',
        whiteSpace: 'nowrap',
        zIndex: 10000,
      }}
    >
      {HINT_TEXT}
    </div>
  );
}

export function SelectionOverlay({
  screenshotData,
  width,
  height,
  mode,
  onComplete,
  onCancel,
  isVideoMode = false,
  aspectRatio = 'custom',
  onRegionChange,
}: SelectionOverlayProps) {
  usePageBlack();
  const picking = isVideoMode;
  const cancel = useCallback(() => void cancelSelection(picking, onCancel), [picking, onCancel]);
  const sel = useFrozenSelection({
    screenshotData,
    width,
    height,
    mode,
    picking,
    cornerSquares: true,
    aspectRatio,
    onLoadFailed: cancel,
  });
  const { selection, completeOnce } = sel;
  const [shown, setShown] = useState(false);

  useEffect(() => {
    if (!sel.loaded) return;
    const t = setTimeout(() => setShown(true), SHOWN_AFTER_LOAD_MS);
    return () => clearTimeout(t);
  }, [sel.loaded]);

  const sendRect = useCallback(
    (r: Rect, how: 'release' | 'enter') =>
      completeOnce(async () => {
        dispatchWindowEvent('region-selection-offset', { x: r.x, y: r.y });
        try {
          await call('complete_region_capture', { ...r, isCircle: mode === 'circle' });
          onComplete();
        } catch (error) {
          console.error(
            how === 'enter' ? 'Failed to complete capture via Enter:' : 'Failed to complete capture:',
            error,
          );
          onCancel();
        }
      }),
    [completeOnce, mode, onComplete, onCancel],
  );

  const finish = useCallback(() => {
    if (sel.isCompleted()) return;
    const s = selection.current;
    if (mode === 'lasso') {
      const lasso = lassoSelection(s.path, { width, height });
      if (!lasso) return completeOnce(cancel);
      completeOnce(async () => {
        dispatchWindowEvent('region-selection-offset', { x: lasso.box.x, y: lasso.box.y });
        try {
          await call('complete_region_capture', { ...lasso.box, isCircle: false, lassoPath: lasso.path });
          onComplete();
        } catch (error) {
          console.error('Failed to complete lasso capture:', error);
          onCancel();
        }
      });
      return;
    }
    if (!s.rect) return;
    const r = clampRect(normalise(s.rect), { width, height });
    if (!bigEnough(r)) return completeOnce(cancel);
    if (picking) return;
    sendRect(r, 'release');
  }, [sel, selection, mode, picking, width, height, completeOnce, cancel, sendRect, onComplete, onCancel]);

  const report = useCallback(() => {
    if (picking) onRegionChange?.(pickedRegion(selection.current.rect, { width, height }));
  }, [picking, onRegionChange, selection, width, height]);

  useEffect(() => {
    // A ratio change reshapes the rectangle; the tool bar hears the new region.
    report();
  }, [aspectRatio, report]);

  // Moves and the release are followed anywhere in the document.
  useEffect(() => {
    const onMove = (e: PointerEvent) => {
      let moved = false;
      for (const p of heardPoints(e)) moved = sel.move(sel.toCanvas(p.x, p.y)) || moved;
      if (moved) report();
    };
    const onUp = () => {
      if (!sel.stop()) return;
      report();
      finish();
    };
    document.addEventListener('pointermove', onMove);
    document.addEventListener('mouseup', onUp);
    return () => {
      document.removeEventListener('pointermove', onMove);
      document.removeEventListener('mouseup', onUp);
    };
  }, [sel, report, finish]);

  useEffect(() => {
    // Ahead of the editor's keys below the overlay, which would take Escape for their own popups.
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopImmediatePropagation();
        if (!sel.isCompleted()) completeOnce(cancel);
        return;
      }
      if (e.key !== 'Enter' || picking || mode === 'lasso') return;
      const s = selection.current;
      if (s.dragging || !s.rect) return;
      const r = clampRect(normalise(s.rect), { width, height });
      if (bigEnough(r)) sendRect(r, 'enter');
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [sel, selection, picking, mode, width, height, completeOnce, cancel, sendRect]);

  const onMouseDown = (e: React.MouseEvent) => {
    if (e.button !== 0 || sel.isCompleted()) return;
    e.preventDefault();
    sel.start(sel.toCanvas(e.clientX, e.clientY));
    report();
  };

  return (
    <div
      data-testid="selection-overlay"
      style={{
        ...layerStyle,
        cursor: picking ? PLUS_CURSOR : CROSSHAIR_CURSOR,
        ...(picking ? { opacity: shown ? 1 : 0, transition: 'opacity 300ms ease' } : {}),
      }}
    >
      <canvas ref={sel.canvasRef} width={width} height={height} style={canvasStyle} onMouseDown={onMouseDown} />
      {!picking && <HintPill shown={shown && !sel.dragging} delayMs={150} durationMs={350} />}
    </div>
  );
}

export default SelectionOverlay;
