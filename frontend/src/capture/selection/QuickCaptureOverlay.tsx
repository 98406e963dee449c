// The quick-capture screen: the selection screen with its own shape bar and a full-screen button.
import { useCallback, useEffect, useState } from 'react';
import { call } from '../../core';
import { dispatchWindowEvent } from '../../core/events';

type CompleteRegionArgs = {
  x: number;
  y: number;
  width: number;
  height: number;
  isCircle: boolean;
  lassoPath?: { x: number; y: number }[];
};
import { bigEnough, clampRect, lassoSelection, normalise } from './geometry';
import { canvasStyle, HintPill, layerStyle } from './SelectionOverlay';
import { cancelSelection, CROSSHAIR_CURSOR, heardPoints, useFrozenSelection, usePageBlack } from './useFrozenSelection';
import { theme } from '../../theme/tokens';

export interface QuickCaptureOverlayProps {
  screenshotData: string;
  width: number;
  height: number;
  onComplete(): void;
  onCancel(): void;
}

type QuickMode = 'rectangle' | 'circle' | 'lasso' | 'fullscreen';

const SHAPES: { mode: QuickMode; label: string; icon: string }[] = [
  { mode: 'rectangle', label: 'Rectangle', icon: '/button_icons/square_button.svg' },
  { mode: 'circle', label: 'Circle', icon: '/button_icons/circle_button.svg' },
  { mode: 'lasso', label: 'Freeform', icon: '/button_icons/lasso_button.svg' },
];

const divider = <span style={{ width: 1, height: 24, background: 'rgba(255, 255, 255, 0.18)', margin: '0 4px' }} />;

function BarButton({
  label,
  icon,
  active,
  onClick,
}: {
  label: string;
  icon: string;
  active: boolean;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      style={{
        width: 36,
        height: 36,
        display: 'grid',
        placeItems: 'center',
        border: 'none',
        borderRadius: theme.radius.medium,
        cursor: 'pointer',
        background: active ? 'rgba(16, 185, 129, 0.9)' : 'transparent',
      }}
    >
      <img
        src={icon}
        alt=""
        width={24}
        height={24}
        draggable={false}
        style={{ filter: active ? 'brightness(0) invert(1)' : 'invert(0.85)' }}
      />
    </button>
  );
}

export function QuickCaptureOverlay({ screenshotData, width, height, onComplete, onCancel }: QuickCaptureOverlayProps) {
  usePageBlack();
  const [mode, setMode] = useState<QuickMode>('rectangle');
  const cancel = useCallback(() => void cancelSelection(false, onCancel), [onCancel]);
  const sel = useFrozenSelection({
    screenshotData,
    width,
    height,
    mode,
    picking: false,
    cornerSquares: false,
    onLoadFailed: cancel,
  });
  const { selection, completeOnce } = sel;
  const [shown, setShown] = useState(false);

  useEffect(() => {
    if (!sel.loaded) return;
    const f = requestAnimationFrame(() => setShown(true));
    return () => cancelAnimationFrame(f);
  }, [sel.loaded]);

  const send = useCallback(
    (args: CompleteRegionArgs, failure: string) =>
      completeOnce(async () => {
        dispatchWindowEvent('region-selection-offset', { x: args.x, y: args.y });
        try {
          await call('complete_region_capture', args);
          onComplete();
        } catch (error) {
          console.error(failure, error);
          onCancel();
        }
      }),
    [completeOnce, onComplete, onCancel],
  );

  const finish = useCallback(() => {
    if (sel.isCompleted()) return;
    const s = selection.current;
    if (mode === 'lasso') {
      const lasso = lassoSelection(s.path, { width, height });
      if (!lasso) return completeOnce(cancel);
      send({ ...lasso.box, isCircle: false, lassoPath: lasso.path }, 'Failed to complete lasso capture:');
      return;
    }
    if (!s.rect) return;
    const r = clampRect(normalise(s.rect), { width, height });
    if (!bigEnough(r)) return completeOnce(cancel);
    send({ ...r, isCircle: mode === 'circle' }, 'Failed to complete capture:');
  }, [sel, selection, mode, width, height, completeOnce, cancel, send]);

  const fullscreen = () => {
    setMode('fullscreen');
    send({ x: 0, y: 0, width, height, isCircle: false }, 'Failed to capture fullscreen:');
  };

  useEffect(() => {
    // Ahead of the editor's keys below the overlay, which would take Escape for their own popups.
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!sel.isCompleted()) completeOnce(cancel);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [sel, completeOnce, cancel]);

  const release = () => {
    if (sel.stop()) finish();
  };

  return (
    <div
      data-testid="quick-capture-overlay"
      style={{ ...layerStyle, cursor: mode === 'fullscreen' ? 'default' : CROSSHAIR_CURSOR }}
    >
      <canvas
        ref={sel.canvasRef}
        width={width}
        height={height}
        style={canvasStyle}
        onMouseDown={(e) => {
          if (e.button !== 0 || mode === 'fullscreen' || sel.isCompleted()) return;
          e.preventDefault();
          sel.start(sel.toCanvas(e.clientX, e.clientY));
        }}
        onPointerMove={(e) => {
          for (const p of heardPoints(e.nativeEvent)) sel.move(sel.toCanvas(p.x, p.y));
        }}
        onMouseUp={release}
        onMouseLeave={release}
      />
      {!sel.dragging && (
        <div
          role="toolbar"
          style={{
            position: 'fixed',
            top: 20,
            left: '50%',
            transform: `translate(-50%, ${shown ? 0 : -8}px)`,
            opacity: shown ? 1 : 0,
            transition: 'opacity 200ms ease, transform 200ms ease',
            display: 'flex',
            alignItems: 'center',
            gap: 4,
            padding: '8px 12px',
            borderRadius: theme.radius.card,
            background: 'rgba(30, 30, 30, 0.95)',
            zIndex: 10000,
            cursor: 'default',
          }}
        >
          {SHAPES.map((s) => (
            <BarButton
              key={s.mode}
              label={s.label}
              icon={s.icon}
              active={mode === s.mode}
              onClick={() => setMode(s.mode)}
            />
          ))}
          {divider}
          <BarButton
            label="Fullscreen"
            icon="/button_icons/camera_button.svg"
            active={mode === 'fullscreen'}
            onClick={fullscreen}
          />
          {divider}
          <button
            type="button"
            onClick={() => completeOnce(cancel)}
            style={{
              border: 'none',
              background: 'transparent',
              color: theme.color.danger,
              font: '600 13px Inter, system-ui, sans-serif',
              padding: '0 8px',
              height: 36,
              cursor: 'pointer',
            }}
          >
            Cancel
          </button>
        </div>
      )}
      <HintPill shown={shown && !sel.dragging} delayMs={50} durationMs={200} />
    </div>
  );
}

export default QuickCaptureOverlay;
