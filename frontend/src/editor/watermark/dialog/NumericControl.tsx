// A track with a filled bar and a knob, and a small field with its unit and step buttons.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { commitTyped, fractionOf, stepBy, typedCharacters, valueAtFraction, type NumericRange } from './numeric';
import { theme } from '../../../theme/tokens';

const TEAL = theme.color.accent;
const TRACK = theme.color.line;

export interface NumericControlProps extends NumericRange {
  label: string;
  unit: string;
  value: number;
  onChange: (value: number) => void;
}

export function NumericControl({ label, unit, value, onChange, ...range }: NumericControlProps) {
  const track = useRef<HTMLDivElement>(null);
  const [text, setText] = useState(String(value));
  const [editing, setEditing] = useState(false);
  useEffect(() => {
    if (!editing) setText(String(value));
  }, [value, editing]);

  const fromPointer = (e: PointerEvent<HTMLDivElement>) => {
    const box = track.current?.getBoundingClientRect();
    if (box && box.width > 0) onChange(valueAtFraction((e.clientX - box.left) / box.width, range));
  };
  const commit = () => {
    const next = commitTyped(text, value, range);
    setEditing(false);
    setText(String(next));
    if (next !== value) onChange(next);
  };
  const keys = (e: KeyboardEvent<HTMLElement>) => {
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      onChange(stepBy(value, e.key === 'ArrowUp' ? 1 : -1, range));
    } else if (e.key === 'Enter') commit();
  };
  const fill = `${fractionOf(value, range) * 100}%`;

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6, flex: 1, minWidth: 0 }}>
      <span style={{ fontSize: theme.font.body, color: theme.color.label }}>{label}</span>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <div
          ref={track}
          role="slider"
          tabIndex={0}
          aria-label={label}
          aria-valuemin={range.min}
          aria-valuemax={range.max}
          aria-valuenow={value}
          onKeyDown={keys}
          onPointerDown={(e) => {
            e.currentTarget.setPointerCapture(e.pointerId);
            fromPointer(e);
          }}
          onPointerMove={(e) => {
            if (e.currentTarget.hasPointerCapture(e.pointerId)) fromPointer(e);
          }}
          style={{ position: 'relative', flex: 1, height: 18, cursor: 'pointer' }}
        >
          <div
            style={{ position: 'absolute', left: 0, right: 0, top: 7, height: 4, borderRadius: 2, background: TRACK }}
          />
          <div
            style={{ position: 'absolute', left: 0, width: fill, top: 7, height: 4, borderRadius: 2, background: TEAL }}
          />
          <div
            style={{
              position: 'absolute',
              left: `calc(${fill} - 9px)`,
              top: 3,
              width: 18,
              height: 12,
              borderRadius: theme.radius.small,
              background: theme.color.white,
              border: `2px solid ${TEAL}`,
              boxSizing: 'border-box',
            }}
          />
        </div>
        <div
          style={{
            display: 'flex',
            alignItems: 'center',
            border: `1px solid ${theme.color.line}`,
            borderRadius: theme.radius.medium,
            padding: '2px 4px',
            gap: 2,
          }}
        >
          <input
            aria-label={`${label} value`}
            value={text}
            onFocus={() => setEditing(true)}
            onChange={(e) => setText(typedCharacters(e.target.value))}
            onBlur={commit}
            onKeyDown={keys}
            style={{ width: 38, border: 'none', outline: 'none', textAlign: 'right', fontSize: theme.font.body }}
          />
          <span style={{ fontSize: theme.font.small, color: theme.color.muted }}>{unit}</span>
          <div style={{ display: 'flex', flexDirection: 'column' }}>
            <button
              type="button"
              aria-label={`Increase ${label}`}
              onClick={() => onChange(stepBy(value, 1, range))}
              style={STEP_BUTTON}
            >
              ▲
            </button>
            <button
              type="button"
              aria-label={`Decrease ${label}`}
              onClick={() => onChange(stepBy(value, -1, range))}
              style={STEP_BUTTON}
            >
              ▼
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}

const STEP_BUTTON = {
  border: 'none',
  background: 'none',
  padding: 0,
  fontSize: 7,
  lineHeight: '8px',
  cursor: 'pointer',
  color: theme.color.muted,
} as const;
