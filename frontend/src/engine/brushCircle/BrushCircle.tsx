import type { CSSProperties } from 'react';
import { crossHalfSide, type BrushCircleLook } from './brushCircle';

/** Centred on the pointer (x, y in the surface's CSS pixels), above the canvas, never taking input. */
export function BrushCircle({ look, x, y }: { look: BrushCircleLook; x: number; y: number }) {
  const d = look.diameter;
  const style: CSSProperties = {
    position: 'absolute',
    left: x - d / 2,
    top: y - d / 2,
    width: d,
    height: d,
    boxSizing: 'border-box',
    borderRadius: '50%',
    border: look.border,
    background: look.fill === 'none' ? 'transparent' : look.fill,
    pointerEvents: 'none',
    zIndex: 9999,
  };
  const h = crossHalfSide(d);
  return (
    <div style={style} aria-hidden="true">
      {look.cross && (
        <svg width={d} height={d} style={{ position: 'absolute', left: -1, top: -1, overflow: 'visible' }}>
          <path
            d={`M${d / 2 - h} ${d / 2 - h}L${d / 2 + h} ${d / 2 + h}M${d / 2 + h} ${d / 2 - h}L${d / 2 - h} ${d / 2 + h}`}
            stroke="#ef4444"
            strokeWidth={1.5}
            strokeLinecap="round"
          />
        </svg>
      )}
    </div>
  );
}
