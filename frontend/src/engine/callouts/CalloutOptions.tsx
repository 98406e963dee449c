// The callout options: mode, starting number and colour for numbers, variants for priority and
// status (click to choose, drag onto the canvas to place).
import { useEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { calloutIconColors, calloutVariantSets, findCalloutVariant } from '../geometry/callout';
import { drawCalloutGlyph } from '../render/callout';
import { BRAND_COLORS } from '../../theme/palette';
import { swatchPalette } from '../swatches';
import { useSmartPlacement, type GripHandlers } from '../panels';
import { isOverCalloutDropTarget, tryCalloutDrop } from './drop';
import {
  MODE_SEGMENTS,
  NUMBER_SWATCHES,
  STARTING_NUMBER_COLOURS,
  VARIANT_DRAG_THRESHOLD_PX,
  parseCustomNumber,
  startingButtonNumber,
  storeCustomNumber,
  type CalloutOptionsPatch,
  type CalloutOptionsValue,
} from './options';
import { theme } from '../../theme/tokens';

export interface CalloutOptionsProps {
  value: CalloutOptionsValue;
  onChange: (patch: CalloutOptionsPatch) => void;
  onResetNumbering?: () => void;
  onVariantDragActiveChange?: (active: boolean) => void;
  gripHandlers?: GripHandlers;
  colorPickerPlacement?: 'smart' | 'toolbar';
}

const TEAL = theme.color.accent;
const box: CSSProperties = {
  background: '#FFFFFF',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.medium,
  padding: 12,
  display: 'flex',
  flexDirection: 'column',
  gap: 10,
};

function VariantIcon({ id }: { id: string }) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  useEffect(() => {
    const ctx = ref.current?.getContext('2d');
    if (!ctx) return;
    ctx.clearRect(0, 0, 18, 18);
    drawCalloutGlyph(
      ctx,
      9,
      9,
      16,
      id,
      calloutIconColors[id] ?? findCalloutVariant('priority', id)?.color ?? theme.color.ink,
    );
  }, [id]);
  return <canvas ref={ref} width={18} height={18} aria-hidden="true" />;
}

function VariantButton({
  mode,
  id,
  label,
  onPick,
  onDragActive,
}: {
  mode: 'priority' | 'status';
  id: string;
  label: string;
  onPick: () => void;
  onDragActive?: (a: boolean) => void;
}) {
  const onPointerDown = (e: ReactPointerEvent<HTMLButtonElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const start = { x: e.clientX, y: e.clientY };
    const colour = findCalloutVariant(mode, id)?.color ?? theme.color.ink;
    let pill: HTMLDivElement | null = null;
    const previousCursor = document.body.style.cursor;
    const move = (ev: PointerEvent) => {
      if (!pill && Math.hypot(ev.clientX - start.x, ev.clientY - start.y) >= VARIANT_DRAG_THRESHOLD_PX) {
        onDragActive?.(true);
        pill = document.createElement('div');
        Object.assign(pill.style, {
          position: 'fixed',
          pointerEvents: 'none',
          zIndex: '99999',
          background: 'rgba(255,255,255,0.95)',
          border: `1.5px solid ${colour}`,
          color: colour,
          borderRadius: '20px',
          padding: '5px 10px 5px 6px',
          font: '600 12px Inter, sans-serif',
          boxShadow: '0 4px 12px rgba(0,0,0,0.15)',
          transform: 'translate(-50%, -50%)',
          display: 'flex',
          alignItems: 'center',
          gap: '6px',
        });
        const dot = document.createElement('span');
        Object.assign(dot.style, { width: '12px', height: '12px', borderRadius: '6px', background: colour });
        pill.append(dot, document.createTextNode(label));
        document.body.appendChild(pill);
      }
      if (pill) {
        pill.style.left = `${ev.clientX}px`;
        pill.style.top = `${ev.clientY}px`;
        document.body.style.cursor = isOverCalloutDropTarget(ev.clientX, ev.clientY) ? 'copy' : 'not-allowed';
      }
    };
    const end = (ev: PointerEvent) => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
      if (!pill) {
        if (ev.type === 'pointerup') onPick();
        return;
      }
      pill.remove();
      document.body.style.cursor = previousCursor;
      onDragActive?.(false);
      if (tryCalloutDrop({ mode, variant: id, color: colour }, ev.clientX, ev.clientY)) onPick();
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
  };
  return (
    <button
      type="button"
      title={`${label} — click to select, drag to place on canvas`}
      onPointerDown={onPointerDown}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 6,
        padding: '6px 8px',
        border: `1px solid ${theme.color.line}`,
        borderRadius: theme.radius.medium,
        background: '#FFFFFF',
        fontSize: theme.font.body,
        fontWeight: 500,
        cursor: 'pointer',
      }}
    >
      <VariantIcon id={id} />
      {label}
    </button>
  );
}

function ColourPopover({
  anchor,
  current,
  placement,
  onPick,
  onClose,
}: {
  anchor: HTMLElement | null;
  current?: string;
  placement: 'smart' | 'toolbar';
  onPick: (c: string | undefined, close: boolean) => void;
  onClose: () => void;
}) {
  const ref = useRef<HTMLDivElement | null>(null);
  const place = useSmartPlacement({
    isOpen: true,
    getAnchorRect: () => {
      const r = anchor?.getBoundingClientRect();
      return r ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
    },
    preferredSide: placement === 'toolbar' ? 'right' : 'bottom',
    preferredAlign: placement === 'toolbar' ? 'center' : 'start',
    gap: 8,
    margin: 12,
  });
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const t = e.target as Node;
      if (!ref.current?.contains(t) && !anchor?.contains(t)) onClose();
    };
    const timer = setTimeout(() => document.addEventListener('mousedown', onPress), 0);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('mousedown', onPress);
    };
  }, [anchor, onClose]);
  const square = (c: string | null, border?: string) => (
    <button
      key={c ?? 'none'}
      type="button"
      aria-label={c ?? 'No color'}
      onClick={() => onPick(c ?? undefined, true)}
      style={{
        width: 20,
        height: 20,
        borderRadius: 4,
        padding: 0,
        cursor: 'pointer',
        background: c ?? '#FFFFFF',
        border:
          c && c === current ? `2px solid ${TEAL}` : border ? `1.5px solid ${border}` : `1px solid ${theme.color.line}`,
        position: 'relative',
        overflow: 'hidden',
      }}
    >
      {c === null && (
        <span
          style={{
            position: 'absolute',
            left: -3,
            top: 9,
            width: 26,
            height: 1.5,
            background: '#E51837',
            transform: 'rotate(-45deg)',
          }}
        />
      )}
    </button>
  );
  return createPortal(
    <div
      ref={(el) => {
        ref.current = el;
        place.floatingRef(el);
      }}
      data-callout-colour-popover=""
      style={{
        ...place.style,
        zIndex: 99999,
        background: '#FFFFFF',
        border: `1px solid ${theme.color.line}`,
        borderRadius: theme.radius.medium,
        padding: 10,
        display: 'flex',
        flexDirection: 'column',
        gap: 6,
      }}
    >
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(5, 20px)', gap: 5 }}>
        {swatchPalette.flat().map((cell) => square(cell.color, cell.border))}
      </div>
      <div style={{ display: 'flex', gap: 5 }}>{BRAND_COLORS.map((c) => square(c))}</div>
      <label style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: theme.font.small }}>
        Custom
        <input
          type="color"
          value={current ?? '#0062FF'}
          onChange={(e) => onPick(e.target.value.toUpperCase(), false)}
        />
      </label>
    </div>,
    document.body,
  );
}

export function CalloutOptions({
  value,
  onChange,
  onResetNumbering,
  onVariantDragActiveChange,
  gripHandlers,
  colorPickerPlacement = 'smart',
}: CalloutOptionsProps) {
  const [slots, setSlots] = useState<{ slots: (number | null)[]; next: number }>({ slots: [], next: 0 });
  const [typing, setTyping] = useState<string | null>(null);
  const [colourOpen, setColourOpen] = useState(false);
  const addColourRef = useRef<HTMLButtonElement | null>(null);
  const mode = value.mode === 'priority' || value.mode === 'status' ? value.mode : 'number';
  const current = value.color ?? STARTING_NUMBER_COLOURS[0];
  const starting = value.startingNumber ?? 1;

  const commitTyped = () => {
    const n = typing === null ? null : parseCustomNumber(typing);
    setTyping(null);
    if (n === null) return;
    setSlots((s) => storeCustomNumber(s.slots, s.next, n));
    onChange({ startingNumber: n });
  };

  return (
    <div
      style={{
        display: 'flex',
        flexDirection: 'column',
        gap: 10,
        fontFamily: 'Inter, sans-serif',
        fontSize: theme.font.small,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
        {gripHandlers && (
          <div
            {...gripHandlers}
            aria-label="Drag to move"
            style={{
              width: 20,
              height: 32,
              cursor: 'grab',
              color: '#C8C8CC',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
            }}
          >
            ⋮⋮
          </div>
        )}
        <div
          role="tablist"
          style={{
            flex: 1,
            display: 'flex',
            height: 32,
            background: theme.color.surface,
            borderRadius: theme.radius.medium,
            padding: 2,
          }}
        >
          {MODE_SEGMENTS.map((m) => (
            <button
              key={m.mode}
              type="button"
              role="tab"
              aria-selected={mode === m.mode}
              onClick={() => onChange({ mode: m.mode, variant: m.variant, color: undefined })}
              style={{
                flex: 1,
                border: 'none',
                borderRadius: theme.radius.small,
                cursor: 'pointer',
                background: mode === m.mode ? '#FFFFFF' : 'transparent',
                boxShadow: mode === m.mode ? '0 1px 2px rgba(0,0,0,0.08)' : undefined,
              }}
            >
              {m.label}
            </button>
          ))}
        </div>
      </div>
      {mode === 'number' ? (
        <>
          <div style={box}>
            <div style={{ display: 'flex', gap: 6, flexWrap: 'wrap', alignItems: 'center' }}>
              {STARTING_NUMBER_COLOURS.map((colour, k) => {
                const n = startingButtonNumber(k, slots.slots);
                return (
                  <button
                    key={k}
                    type="button"
                    onClick={() => onChange({ startingNumber: n, color: colour })}
                    style={{
                      width: 24,
                      height: 24,
                      borderRadius: theme.radius.card,
                      border: `2px dashed ${colour}`,
                      color: colour,
                      fontWeight: 700,
                      fontSize: 11,
                      background: '#FFFFFF',
                      padding: 0,
                      cursor: 'pointer',
                      transform: starting === n ? 'scale(1.08)' : undefined,
                    }}
                  >
                    {n}
                  </button>
                );
              })}
              {typing === null ? (
                <button
                  type="button"
                  aria-label="Add custom starting number"
                  onClick={() => setTyping('')}
                  style={{
                    width: 24,
                    height: 24,
                    borderRadius: theme.radius.card,
                    border: `1px dashed ${theme.color.faint}`,
                    background: '#FFFFFF',
                    cursor: 'pointer',
                  }}
                >
                  +
                </button>
              ) : (
                <input
                  autoFocus
                  value={typing}
                  maxLength={2}
                  onChange={(e) => setTyping(e.target.value.replace(/\D/g, ''))}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') commitTyped();
                    if (e.key === 'Escape') setTyping(null);
                  }}
                  onBlur={commitTyped}
                  style={{
                    width: 32,
                    height: 24,
                    border: `1px solid ${current}`,
                    borderRadius: theme.radius.small,
                    textAlign: 'center',
                  }}
                />
              )}
            </div>
            <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
              {NUMBER_SWATCHES.map((c) => {
                const on = c.toLowerCase() === current.toLowerCase();
                return (
                  <button
                    key={c}
                    type="button"
                    aria-label={`Color ${c}`}
                    onClick={() => onChange({ color: c })}
                    style={{
                      width: 24,
                      height: 24,
                      borderRadius: theme.radius.card,
                      background: c,
                      border: on ? `2px solid ${TEAL}` : 'none',
                      transform: on ? 'scale(1.08)' : undefined,
                      cursor: 'pointer',
                    }}
                  />
                );
              })}
              <button
                ref={addColourRef}
                type="button"
                aria-label="Add custom color"
                onClick={() => setColourOpen((o) => !o)}
                style={{
                  width: 24,
                  height: 24,
                  borderRadius: theme.radius.card,
                  background: '#72C0A6',
                  border: `1px solid ${TEAL}`,
                  color: '#FFFFFF',
                  cursor: 'pointer',
                }}
              >
                +
              </button>
            </div>
            {onResetNumbering && (
              <button
                type="button"
                onClick={onResetNumbering}
                style={{
                  border: 'none',
                  background: 'transparent',
                  color: TEAL,
                  fontSize: theme.font.large,
                  fontWeight: 500,
                  textDecoration: 'underline',
                  cursor: 'pointer',
                  textAlign: 'left',
                  padding: 0,
                }}
              >
                Reset All Changes
              </button>
            )}
          </div>
          {colourOpen && (
            <ColourPopover
              anchor={addColourRef.current}
              current={value.color}
              placement={colorPickerPlacement}
              onPick={(c, close) => {
                onChange({ color: c });
                if (close) setColourOpen(false);
              }}
              onClose={() => setColourOpen(false)}
            />
          )}
        </>
      ) : (
        <div style={{ ...box, display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 6 }}>
          {calloutVariantSets[mode].map((v, i, all) => (
            <div
              key={v.id}
              style={{ gridColumn: all.length % 2 === 1 && i === all.length - 1 ? '1 / span 2' : undefined }}
            >
              <VariantButton
                mode={mode}
                id={v.id}
                label={v.label}
                onPick={() => onChange({ variant: v.id, color: undefined })}
                onDragActive={onVariantDragActiveChange}
              />
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
