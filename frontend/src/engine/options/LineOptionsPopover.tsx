// The option bar of a selected line: caps, flip, colour and opacity, style, thickness, delete.
import { ArrowLeftRight, Trash2 } from 'lucide-react';
import { useState } from 'react';
import type { LineCap, LineStyle } from '../model';
import type { StoreKind } from '../store/state';
import { flippedLineCaps } from './itemOptions';
import { barPosition, BarButton, BAR_STYLE, Divider, inBody, PANEL_STYLE, StyleRow, Swatch } from './OptionBar';
import { LINE_CAPS, LINE_PALETTE, THICKNESS_RANGE } from './palettes';
import { useStoreState } from './useStoreState';

type Panel = 'start' | 'end' | 'colour' | 'style' | 'thickness' | null;
const PRESETS = [1, 2, 4, 6, 10, 16] as const;

export interface LineOptionsPopoverProps {
  lineId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  kind?: StoreKind;
}

export function LineOptionsPopover({ lineId, position, onDelete, kind = 'whiteboard' }: LineOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const line = state.lineStrokes.find((l) => l.id === lineId);
  if (!line) return null;
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  const apply = (patch: {
    startCap?: LineCap;
    endCap?: LineCap;
    style?: LineStyle;
    width?: number;
    color?: string;
    opacity?: number;
    gradient?: undefined;
  }) => {
    store.updateLineStroke(line.id, patch, 'record');
    store.updateLineDefaults(patch as never);
  };
  const capMenu = (which: 'startCap' | 'endCap', title: string) => (
    <div role="menu" style={{ ...PANEL_STYLE, minWidth: 160, padding: 4 }}>
      <div style={{ fontSize: 10, textTransform: 'uppercase', color: '#919191', padding: '2px 6px' }}>{title}</div>
      {LINE_CAPS.map((c) => {
        const current = (line[which] ?? 'none') === c.value;
        return (
          <div
            key={c.value}
            role="menuitemradio"
            aria-checked={current}
            onClick={() => {
              apply({ [which]: c.value });
              setPanel(null);
            }}
            style={{
              padding: '4px 8px',
              borderRadius: 6,
              cursor: 'pointer',
              fontSize: 13,
              color: current ? '#10B981' : '#1F1F20',
            }}
          >
            {current ? '✓ ' : ''}
            {c.label}
          </div>
        );
      })}
    </div>
  );
  const opacity = line.opacity ?? 100;
  return inBody(
    <div role="toolbar" aria-label="Line options" style={{ ...BAR_STYLE, ...barPosition(position, 48) }}>
      <BarButton label="Start cap" onClick={() => toggle('start')}>
        <span style={{ transform: 'scaleX(-1)' }}>
          {LINE_CAPS.find((c) => c.value === (line.startCap ?? 'none'))!.label.slice(0, 1)}
        </span>
      </BarButton>
      <BarButton
        label="Flip direction"
        onClick={() => store.updateLineStroke(line.id, flippedLineCaps(line), 'record')}
      >
        <ArrowLeftRight size={18} />
      </BarButton>
      <BarButton label="End cap" onClick={() => toggle('end')}>
        <span>{LINE_CAPS.find((c) => c.value === (line.endCap ?? 'none'))!.label.slice(0, 1)}</span>
      </BarButton>
      <Divider />
      <BarButton label="Color" onClick={() => toggle('colour')}>
        <span style={{ position: 'relative', width: 22, height: 22, borderRadius: '50%', background: line.color }}>
          {opacity < 100 && (
            <span
              style={{
                position: 'absolute',
                right: -2,
                bottom: -2,
                width: 6,
                height: 6,
                borderRadius: '50%',
                background: '#1F1F20',
              }}
            />
          )}
        </span>
      </BarButton>
      <BarButton label="Line style" onClick={() => toggle('style')}>
        <span style={{ width: 20, borderTop: `2px ${line.style} currentColor` }} />
      </BarButton>
      <BarButton label="Thickness" onClick={() => toggle('thickness')}>
        <span style={{ width: 20, height: Math.min(line.width, 8), background: 'currentColor', borderRadius: 2 }} />
      </BarButton>
      <Divider />
      <BarButton
        label="Delete"
        onClick={() => {
          store.deleteLineStroke(line.id);
          onDelete?.();
        }}
      >
        <Trash2 size={18} />
      </BarButton>
      {panel === 'start' && capMenu('startCap', 'Start cap')}
      {panel === 'end' && capMenu('endCap', 'End cap')}
      {panel === 'colour' && (
        <div style={{ ...PANEL_STYLE, width: 240, display: 'grid', gap: 8 }}>
          <label style={{ display: 'grid', fontSize: 12 }}>
            <span>
              Opacity <b>{opacity}%</b>
            </span>
            <input
              type="range"
              min={0}
              max={100}
              value={opacity}
              onChange={(e) => apply({ opacity: Number(e.target.value) })}
            />
          </label>
          <div style={{ display: 'grid', gridTemplateColumns: 'repeat(10, 20px)', gap: 4 }}>
            {LINE_PALETTE.map((c) => (
              <Swatch
                key={c}
                colour={c}
                selected={c === line.color}
                onPick={() => apply({ color: c, gradient: undefined })}
              />
            ))}
          </div>
        </div>
      )}
      {panel === 'style' && (
        <StyleRow
          current={line.style}
          activeColour="#10B981"
          onPick={(style) => {
            apply({ style });
            setPanel(null);
          }}
        />
      )}
      {panel === 'thickness' && (
        <div style={{ ...PANEL_STYLE, width: 200, display: 'grid', gap: 6, fontSize: 12 }}>
          <span>
            Thickness <b>{line.width}px</b>
          </span>
          <input
            type="range"
            min={THICKNESS_RANGE[0]}
            max={THICKNESS_RANGE[1]}
            value={line.width}
            onChange={(e) => apply({ width: Number(e.target.value) })}
          />
          <div style={{ display: 'flex', gap: 4 }}>
            {PRESETS.map((w) => (
              <button
                key={w}
                type="button"
                onClick={() => apply({ width: w })}
                style={{
                  flex: 1,
                  display: 'grid',
                  gap: 2,
                  justifyItems: 'center',
                  background: 'none',
                  border: 'none',
                  cursor: 'pointer',
                }}
              >
                <span
                  style={{
                    width: 20,
                    height: Math.min(w, 8),
                    background: line.width === w ? '#10B981' : '#9CA3AF',
                    borderRadius: 2,
                  }}
                />
                <span>{w}</span>
              </button>
            ))}
          </div>
        </div>
      )}
    </div>,
  );
}
