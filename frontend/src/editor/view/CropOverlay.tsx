// The crop tool over the image box, in display pixels: draw, move or resize the frame, then apply.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import {
  cropBarTop,
  handleAt,
  handlePoints,
  inside,
  MIN_CROP,
  movedFrame,
  normalised,
  resizedFrame,
  type CropHandle,
  type CropMode,
  type Frame,
} from './crop';
import { isEditableTarget } from '../../engine/keys';
import { theme } from '../../theme/tokens';

type Gesture =
  | { kind: 'draw'; start: { x: number; y: number } }
  | { kind: 'move'; last: { x: number; y: number } }
  | { kind: 'resize'; handle: CropHandle }
  | null;

const TEAL = theme.color.accent;
const CURSORS: Record<CropHandle, string> = {
  nw: 'nwse-resize',
  se: 'nwse-resize',
  ne: 'nesw-resize',
  sw: 'nesw-resize',
  n: 'ns-resize',
  s: 'ns-resize',
  w: 'ew-resize',
  e: 'ew-resize',
};

interface CropOverlayProps {
  width: number;
  height: number;
  mode: CropMode;
  onModeChange(mode: CropMode): void;
  /** The frame in display pixels; resolves when the crop is done or has failed. */
  onApply(frame: Frame, mode: CropMode): Promise<void>;
  onCancel(): void;
}

export function CropOverlay({ width, height, mode, onModeChange, onApply, onCancel }: CropOverlayProps) {
  const [frame, setFrame] = useState<Frame | null>(null);
  const [gesture, setGesture] = useState<Gesture>(null);
  const [cursor, setCursor] = useState('crosshair');
  const [working, setWorking] = useState(false);
  const box = { width, height };
  const ref = useRef<HTMLDivElement>(null);

  const local = (e: PointerEvent) => {
    const r = ref.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const ready = frame && !gesture && Math.abs(frame.width) >= MIN_CROP && Math.abs(frame.height) >= MIN_CROP;

  const apply = async () => {
    if (!frame || working) return;
    const n = normalised(frame);
    if (n.width < MIN_CROP || n.height < MIN_CROP) return onCancel();
    setWorking(true);
    try {
      await onApply(n, mode);
    } finally {
      setWorking(false);
    }
  };
  const latest = useRef({ apply, onCancel, ready });
  latest.current = { apply, onCancel, ready };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isEditableTarget(e.target)) return;
      if (e.key === 'Enter' && latest.current.ready) {
        e.preventDefault();
        void latest.current.apply();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        latest.current.onCancel();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const end = () => {
    if (!gesture) return;
    setGesture(null);
    if (frame) setFrame(normalised(frame));
  };

  const barTop = frame ? cropBarTop(normalised(frame), height) : 0;
  const n = frame ? normalised(frame) : null;
  const circle = mode === 'circle';
  const handles = ready && frame ? handlePoints(frame) : null;
  const shown: CropHandle[] = circle ? ['n', 's', 'w', 'e'] : ['nw', 'ne', 'sw', 'se', 'n', 's', 'w', 'e'];

  return (
    <div
      ref={ref}
      data-testid="crop-overlay"
      style={{ position: 'absolute', left: 0, top: 0, width, height, cursor, zIndex: 20, touchAction: 'none' }}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        const p = local(e);
        e.currentTarget.setPointerCapture?.(e.pointerId);
        const handle = frame && ready ? handleAt(normalised(frame), p) : null;
        if (frame && handle) setGesture({ kind: 'resize', handle });
        else if (frame && inside(normalised(frame), p)) setGesture({ kind: 'move', last: p });
        else {
          setFrame({ x: p.x, y: p.y, width: 0, height: 0 });
          setGesture({ kind: 'draw', start: p });
        }
      }}
      onPointerMove={(e) => {
        const p = local(e);
        if (!gesture) {
          const h = frame && ready ? handleAt(normalised(frame), p) : null;
          setCursor(h ? CURSORS[h] : frame && inside(normalised(frame), p) ? 'move' : 'crosshair');
          return;
        }
        if (gesture.kind === 'draw') {
          const x = Math.max(0, Math.min(width, p.x));
          const y = Math.max(0, Math.min(height, p.y));
          setFrame({ x: gesture.start.x, y: gesture.start.y, width: x - gesture.start.x, height: y - gesture.start.y });
        } else if (gesture.kind === 'move' && frame) {
          setFrame(movedFrame(normalised(frame), p.x - gesture.last.x, p.y - gesture.last.y, box));
          setGesture({ kind: 'move', last: p });
        } else if (gesture.kind === 'resize' && frame)
          setFrame(resizedFrame(normalised(frame), gesture.handle, p, box));
      }}
      onPointerUp={end}
      onPointerLeave={end}
    >
      <svg width={width} height={height} style={{ position: 'absolute', inset: 0, pointerEvents: 'none' }}>
        <defs>
          <mask id="crop-hole">
            <rect width={width} height={height} fill="white" />
            {n &&
              (circle ? (
                <ellipse
                  cx={n.x + n.width / 2}
                  cy={n.y + n.height / 2}
                  rx={n.width / 2}
                  ry={n.height / 2}
                  fill="black"
                />
              ) : (
                <rect x={n.x} y={n.y} width={n.width} height={n.height} fill="black" />
              ))}
          </mask>
        </defs>
        {n && <rect width={width} height={height} fill="rgba(0,0,0,0.5)" mask="url(#crop-hole)" />}
        {n &&
          (circle ? (
            <ellipse
              cx={n.x + n.width / 2}
              cy={n.y + n.height / 2}
              rx={n.width / 2}
              ry={n.height / 2}
              fill="none"
              stroke={TEAL}
              strokeWidth={2}
            />
          ) : (
            <rect x={n.x} y={n.y} width={n.width} height={n.height} fill="none" stroke={TEAL} strokeWidth={2} />
          ))}
        {handles &&
          shown.map((h) =>
            circle ? (
              <circle key={h} cx={handles[h].x} cy={handles[h].y} r={6} fill="#FFFFFF" stroke={TEAL} strokeWidth={2} />
            ) : (
              <rect
                key={h}
                x={handles[h].x - 6}
                y={handles[h].y - 6}
                width={12}
                height={12}
                fill="#FFFFFF"
                stroke={TEAL}
                strokeWidth={2}
              />
            ),
          )}
      </svg>
      {n && !gesture && (
        <div
          data-testid="crop-bar"
          onPointerDown={(e) => e.stopPropagation()}
          style={{
            position: 'absolute',
            top: barTop,
            left: '50%',
            transform: 'translateX(-50%)',
            display: 'flex',
            gap: 8,
            alignItems: 'center',
            padding: 8,
            background: '#FFFFFF',
            borderRadius: theme.radius.card,
            boxShadow: '0 8px 24px rgba(0,0,0,0.12)',
            font: '500 13px Inter, sans-serif',
            cursor: 'default',
          }}
        >
          {(['rectangle', 'circle'] as const).map((m) => (
            <button
              key={m}
              type="button"
              aria-pressed={mode === m}
              onClick={() => onModeChange(m)}
              style={{
                border: 'none',
                borderRadius: theme.radius.medium,
                padding: '6px 10px',
                background: mode === m ? theme.color.line : 'transparent',
              }}
            >
              {m === 'rectangle' ? 'Rectangle' : 'Circle'}
            </button>
          ))}
          <button
            type="button"
            onClick={onCancel}
            style={{ border: 'none', borderRadius: theme.radius.medium, padding: '6px 10px' }}
          >
            Cancel
          </button>
          <button
            type="button"
            disabled={working}
            onClick={() => void apply()}
            style={{
              border: 'none',
              borderRadius: theme.radius.medium,
              padding: '6px 10px',
              background: TEAL,
              color: '#FFFFFF',
            }}
          >
            {working ? 'Processing...' : 'Apply Crop'}
          </button>
        </div>
      )}
    </div>
  );
}
