// The option bar of a selected line: caps, direction, colour and opacity, style, thickness, delete.
// The whiteboard's copy swaps the line's ends instead of its caps and has no thickness presets.
import { ArrowLeftRight } from 'lucide-react';
import { useRef, useState, type CSSProperties } from 'react';
import type { LineCap, LineStroke, LineStyle } from '../model';
import { DragGrip, useDragGrip } from '../panels';
import type { StoreKind } from '../store/state';
import { flippedLineCaps, swappedLineEnds } from './itemOptions';
import { inBody, useCloseOnOutsidePress, useItemBar } from './barPlacement';
import {
  BarButton,
  BarGrip,
  BAR_STYLE,
  BrandRow,
  Divider,
  DeleteBarButton,
  HistorySlider,
  PANEL_STYLE,
  StyleRow,
  Swatch,
} from './barWidgets';
import { LINE_BRAND_COLOURS, LINE_CAPS, LINE_PALETTE, LINE_THICKNESS_PRESETS, THICKNESS_RANGE } from './palettes';
import { useStoreState } from './useStoreState';
import { theme } from '../../theme/tokens';

type Panel = 'start' | 'end' | 'colour' | 'style' | 'thickness' | null;
type LinePatch = Partial<
  Pick<LineStroke, 'startCap' | 'endCap' | 'style' | 'width' | 'color' | 'opacity' | 'gradient'>
>;

const GREEN = '#10B981';

export interface LineOptionsPopoverProps {
  lineId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  /** Whose store the line is in; the whiteboard's bar is that copy of the bar. */
  kind?: StoreKind;
}

/** A short stroke ending in the cap at its right; mirrored for the start cap. */
function CapIcon({ cap, mirrored }: { cap: LineCap; mirrored?: boolean }) {
  const end =
    cap === 'arrow' ? (
      <polyline points="12,5 17,10 12,15" fill="none" stroke="currentColor" strokeWidth={1.5} />
    ) : cap === 'filled' ? (
      <polygon points="11,5 18,10 11,15" fill="currentColor" />
    ) : cap === 'dot' ? (
      <circle cx={15} cy={10} r={3} fill="currentColor" />
    ) : cap === 'square' ? (
      <rect x={12} y={7} width={6} height={6} fill="currentColor" />
    ) : null;
  return (
    <svg
      width={20}
      height={20}
      viewBox="0 0 20 20"
      aria-hidden
      style={mirrored ? { transform: 'scaleX(-1)' } : undefined}
    >
      <line x1={2} y1={10} x2={cap === 'none' ? 18 : 14} y2={10} stroke="currentColor" strokeWidth={1.5} />
      {end}
    </svg>
  );
}

function ColourPanel({
  line,
  opacity,
  whiteboard,
  apply,
  commit,
}: {
  line: LineStroke;
  opacity: number;
  whiteboard: boolean;
  apply(patch: LinePatch, recording?: 'record' | 'skip'): void;
  commit(): void;
}) {
  const panelRef = useRef<HTMLDivElement | null>(null);
  const grip = useDragGrip({ panelRef });
  const pick = (color: string) => apply({ color, gradient: undefined });
  const style: CSSProperties = { ...PANEL_STYLE, width: 240, padding: 0, overflow: 'hidden' };
  return (
    <div ref={panelRef} style={whiteboard ? style : grip.applyTo(style)}>
      {!whiteboard && <DragGrip handlers={grip.gripHandlers} />}
      <div style={{ padding: 8, display: 'grid', gap: 8, fontSize: theme.font.small }}>
        <label style={{ display: 'grid' }}>
          <span style={{ display: 'flex', justifyContent: 'space-between' }}>
            <span>Opacity</span>
            <b>{opacity}%</b>
          </span>
          <HistorySlider
            label="Opacity"
            min={0}
            max={100}
            value={opacity}
            onSlide={(value) => apply({ opacity: value }, 'skip')}
            onCommit={commit}
          />
        </label>
        <div style={{ display: 'grid', gridTemplateColumns: 'repeat(10, 20px)', gap: 2 }}>
          {LINE_PALETTE.map((c) => (
            <Swatch
              key={c}
              colour={c}
              size={20}
              radius="50%"
              selected={c.toUpperCase() === line.color.toUpperCase()}
              onPick={() => pick(c)}
            />
          ))}
        </div>
        <BrandRow
          colours={LINE_BRAND_COLOURS}
          current={line.color}
          onPick={pick}
          addLabel="Add brand color"
          size={20}
          radius="50%"
        />
      </div>
    </div>
  );
}

export function LineOptionsPopover({ lineId, position, onDelete, kind = 'editor' }: LineOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const bar = useItemBar(kind, position, 48);
  useCloseOnOutsidePress(bar.barRef, panel !== null, () => setPanel(null));
  const line = state.lineStrokes.find((l) => l.id === lineId);
  if (!line) return null;
  const whiteboard = kind === 'whiteboard';
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  // Each choice applies to the line and becomes the default for the next one.
  const apply = (patch: LinePatch, recording: 'record' | 'skip' = 'record') => {
    store.updateLineStroke(line.id, patch, recording);
    store.updateLineDefaults(patch);
  };
  const capMenu = (which: 'startCap' | 'endCap', title: string) => (
    <div role="menu" aria-label={title} style={{ ...PANEL_STYLE, minWidth: 160, padding: 4 }}>
      <div
        style={{
          fontSize: 10,
          fontWeight: 600,
          letterSpacing: 0.4,
          textTransform: 'uppercase',
          color: theme.color.muted,
          padding: '2px 6px',
        }}
      >
        {title}
      </div>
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
              display: 'flex',
              alignItems: 'center',
              gap: 8,
              padding: '4px 8px',
              borderRadius: theme.radius.small,
              cursor: 'pointer',
              fontSize: theme.font.body,
              color: current ? GREEN : theme.color.ink,
              background: current ? 'rgba(16, 185, 129, 0.08)' : 'transparent',
            }}
          >
            <CapIcon cap={c.value} mirrored={which === 'startCap'} />
            <span style={{ flex: 1 }}>{c.label}</span>
            {current ? '✓' : null}
          </div>
        );
      })}
    </div>
  );
  const opacity = line.opacity ?? 100;
  const barStyle: CSSProperties = whiteboard
    ? { background: 'rgba(255, 255, 255, 0.97)', border: '1px solid rgba(0, 0, 0, 0.06)' }
    : { height: 42, boxSizing: 'border-box' };
  return inBody(
    <div
      ref={bar.ref}
      role="toolbar"
      aria-label="Line options"
      style={{ ...BAR_STYLE, ...barStyle, ...bar.style }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {whiteboard ? (
        <>
          <BarButton label="Start style" onClick={() => toggle('start')}>
            <CapIcon cap={line.startCap ?? 'none'} mirrored />
          </BarButton>
          <BarButton
            label="Swap line sides"
            onClick={() => store.updateLineStroke(line.id, swappedLineEnds(line), 'record')}
          >
            <ArrowLeftRight size={18} />
          </BarButton>
        </>
      ) : (
        <>
          <BarGrip grip={bar.grip} width={32} dots={theme.color.faint} cursor="move" />
          <BarButton label="Start cap" onClick={() => toggle('start')}>
            <CapIcon cap={line.startCap ?? 'none'} mirrored />
          </BarButton>
          <BarButton
            label="Flip direction"
            onClick={() => store.updateLineStroke(line.id, flippedLineCaps(line), 'record')}
          >
            <ArrowLeftRight size={18} />
          </BarButton>
        </>
      )}
      <BarButton label="End cap" onClick={() => toggle('end')}>
        <CapIcon cap={line.endCap ?? 'none'} />
      </BarButton>
      <Divider />
      <BarButton label={whiteboard ? 'Color' : 'Color & opacity'} name="Color" onClick={() => toggle('colour')}>
        <span
          style={{
            position: 'relative',
            width: 22,
            height: 22,
            borderRadius: '50%',
            background: line.color,
            border: '1px solid #E9E9E9',
            boxSizing: 'border-box',
          }}
        >
          {opacity < 100 && (
            <span
              data-opacity-badge
              style={{
                position: 'absolute',
                right: -3,
                bottom: -3,
                width: 7,
                height: 7,
                borderRadius: '50%',
                background: theme.color.ink,
                border: '1px solid #FFFFFF',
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
      <DeleteBarButton remove={() => store.deleteLineStroke(line.id)} onDelete={onDelete} />
      {panel === 'start' && capMenu('startCap', 'Start cap')}
      {panel === 'end' && capMenu('endCap', 'End cap')}
      {panel === 'colour' && (
        <ColourPanel
          line={line}
          opacity={opacity}
          whiteboard={whiteboard}
          apply={apply}
          commit={() => store.saveSnapshot()}
        />
      )}
      {panel === 'style' && (
        <StyleRow
          current={line.style}
          activeColour={GREEN}
          height={32}
          onPick={(style: LineStyle) => {
            apply({ style });
            setPanel(null);
          }}
        />
      )}
      {panel === 'thickness' && (
        <div style={{ ...PANEL_STYLE, width: 200, display: 'grid', gap: 6, fontSize: theme.font.small }}>
          <span style={{ display: 'flex', justifyContent: 'space-between' }}>
            <span>Thickness</span>
            <b>{line.width}px</b>
          </span>
          <HistorySlider
            label="Thickness"
            min={THICKNESS_RANGE[0]}
            max={THICKNESS_RANGE[1]}
            value={line.width}
            onSlide={(width) => apply({ width }, 'skip')}
            onCommit={() => store.saveSnapshot()}
          />
          {!whiteboard && (
            <div style={{ display: 'flex', gap: 4 }}>
              {LINE_THICKNESS_PRESETS.map((w) => (
                <button
                  key={w}
                  type="button"
                  aria-label={`${w}px`}
                  aria-pressed={line.width === w}
                  onClick={() => apply({ width: w })}
                  style={{
                    flex: 1,
                    display: 'grid',
                    gap: 2,
                    justifyItems: 'center',
                    alignContent: 'end',
                    background: 'none',
                    border: 'none',
                    cursor: 'pointer',
                    padding: '2px 0',
                  }}
                >
                  <span
                    style={{
                      width: 20,
                      height: Math.min(w, 8),
                      background: line.width === w ? GREEN : '#9CA3AF',
                      borderRadius: 2,
                    }}
                  />
                  <span>{w}</span>
                </button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>,
  );
}
