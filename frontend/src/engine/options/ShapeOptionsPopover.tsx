// The option bar of a selected shape: kind, corner radius, border and fill, delete.
import { Circle, Ellipsis, Hexagon, Minus, Plus, Square, SquareDashed, Triangle } from 'lucide-react';
import { useRef, useState, type CSSProperties, type ReactNode } from 'react';
import type { Border } from '../model';
import { PORT_HIT_RADIUS_PX, PORT_INDICATOR_OFFSET_PX } from '../connectors';
import { DragGrip, useDragGrip } from '../panels';
import type { StoreKind } from '../store/state';
import {
  canClearBorder,
  canClearFill,
  changeShapeType,
  NEEDS_FILL_OR_BORDER,
  paletteFill,
  shapeOptionValues,
  stepBorderWidth,
  subPanelSide,
} from './itemOptions';
import { inBody, useCloseOnOutsidePress, useItemBar, useWindowHeight } from './barPlacement';
import {
  ABOVE,
  BarButton,
  BarGrip,
  BAR_STYLE,
  BrandRow,
  Divider,
  DeleteBarButton,
  HistorySlider,
  NO_COLOUR_BACKGROUND,
  PANEL_STYLE,
  Swatch,
  translucentBackground,
} from './barWidgets';
import { CORNER_RADIUS_MAX, LINE_STYLES, SHAPE_TYPES } from './palettes';
import { BRAND_COLORS, PALETTE_ROWS, paleSwatchBorder } from '../../theme/palette';
import { useStoreState } from './useStoreState';
import { theme } from '../../theme/tokens';

const TYPE_ICONS = { rectangle: Square, circle: Circle, triangle: Triangle, polygon: Hexagon } as const;
type Panel = 'type' | 'radius' | 'border' | 'fill' | null;

export interface ShapeOptionsPopoverProps {
  shapeId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  /** Whose store the shape is in; the whiteboard's bar is that copy of the bar. */
  kind?: StoreKind;
}

/** A sub-panel that the user can move away from the bar by its grip. */
function MovablePanel({ style, children }: { style: CSSProperties; children: ReactNode }) {
  const panelRef = useRef<HTMLDivElement | null>(null);
  const grip = useDragGrip({ panelRef });
  return (
    <div ref={panelRef} data-sub-panel style={grip.applyTo({ ...style, padding: 0, overflow: 'hidden' })}>
      <DragGrip handlers={grip.gripHandlers} />
      <div style={{ padding: 8, display: 'grid', gap: 8 }}>{children}</div>
    </div>
  );
}

/**
 * How far above the shape's top the whiteboard's bar stands: its 46-pixel height (36-pixel buttons,
 * 4 of padding and a 1-pixel border each side) above the reach of the top port's indicator, which
 * a person aims at to draw a connector.
 */
export const SHAPE_BAR_RISE = Math.ceil(46 + PORT_INDICATOR_OFFSET_PX + PORT_HIT_RADIUS_PX.whiteboard);

export function ShapeOptionsPopover({ shapeId, position, onDelete, kind = 'editor' }: ShapeOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const bar = useItemBar(kind, position, SHAPE_BAR_RISE);
  const windowHeight = useWindowHeight();
  useCloseOnOutsidePress(bar.barRef, panel !== null, () => setPanel(null));
  const shape = state.shapes.find((s) => s.id === shapeId);
  if (!shape || shape.type === 'callout') return null;

  const whiteboard = kind === 'whiteboard';
  const button = whiteboard ? 36 : 28;
  const { border, fill, opacity } = shapeOptionValues(shape, !whiteboard);
  const noFill = fill.type === 'transparent';
  const noBorder = border.fill.type === 'transparent';
  const fillColour = noFill ? 'transparent' : fill.color;
  const borderColour = noBorder ? 'transparent' : border.fill.color;
  const TypeIcon = TYPE_ICONS[shape.type as keyof typeof TYPE_ICONS] ?? Square;
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  const setBorder = (patch: Partial<Border>, recording: 'record' | 'skip' = 'record') => {
    store.updateShape(shape.id, { border: { ...border, ...patch } }, recording);
    store.updateDefaultBorder(patch);
  };
  const setBorderColour = (c: string) => {
    store.updateShape(shape.id, { border: { ...border, fill: paletteFill(c) } }, 'record');
    store.updateDefaultBorderFill(paletteFill(c));
  };
  const setFillColour = (c: string) => {
    store.updateShape(shape.id, { fill: paletteFill(c) }, 'record');
    store.updateDefaultFill(paletteFill(c));
  };
  // The sub-panel opens above the bar when there is room for it there.
  const barTop = bar.barRef.current?.getBoundingClientRect().top ?? 0;
  const sideOf = (p: 'radius' | 'border' | 'fill'): CSSProperties =>
    subPanelSide(p, barTop, windowHeight) === 'above' ? ABOVE : {};

  const palette = (current: string, pick: (c: string) => void, clearAllowed: boolean, clearTitle: string) => (
    <div
      style={{
        display: 'grid',
        gridTemplateColumns: 'repeat(5, 24px)',
        gridAutoFlow: 'column',
        gridTemplateRows: 'repeat(9, 24px)',
        gap: 6,
      }}
    >
      {PALETTE_ROWS.flat().map((c) => (
        <Swatch
          key={c}
          colour={c}
          border={paleSwatchBorder(c)}
          selected={c === 'transparent' ? current === c : c.toUpperCase() === current.toUpperCase()}
          onPick={() => pick(c)}
          disabled={c === 'transparent' && !clearAllowed}
          title={c === 'transparent' ? (clearAllowed ? clearTitle : NEEDS_FILL_OR_BORDER) : c}
        />
      ))}
    </div>
  );

  return inBody(
    <div
      ref={bar.ref}
      role="toolbar"
      aria-label="Shape options"
      style={{ ...BAR_STYLE, ...bar.style }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <BarGrip grip={bar.grip} width={28} background={theme.color.well} dots={theme.color.muted} cursor="grab" />
      <BarButton label="Shape type" size={button} onClick={() => toggle('type')}>
        <TypeIcon size={18} />
      </BarButton>
      <BarButton
        label="Corner radius"
        size={button}
        disabled={shape.type === 'circle'}
        onClick={() => toggle('radius')}
      >
        <SquareDashed size={18} />
      </BarButton>
      <BarButton label="Border Property" size={button} onClick={() => toggle('border')}>
        <span
          style={{
            width: 22,
            height: 22,
            borderRadius: '50%',
            boxSizing: 'border-box',
            ...(noBorder ? { background: NO_COLOUR_BACKGROUND, border: '1px solid #E9E9E9' } : {}),
            ...(noBorder ? {} : { border: `4px solid ${borderColour}` }),
          }}
        />
      </BarButton>
      <BarButton label="Fill color" size={button} onClick={() => toggle('fill')}>
        <span
          style={{
            width: 22,
            height: 22,
            borderRadius: '50%',
            boxSizing: 'border-box',
            border: '1px solid #E9E9E9',
            background: noFill
              ? NO_COLOUR_BACKGROUND
              : opacity < 100
                ? translucentBackground(fillColour, opacity / 100)
                : fillColour,
          }}
        />
      </BarButton>
      {whiteboard && (
        // "More options" has no action: the shape bar holds every option a shape has.
        <BarButton label="More options" size={button}>
          <Ellipsis size={18} />
        </BarButton>
      )}
      <Divider />
      <DeleteBarButton size={button} remove={() => store.deleteShape(shape.id)} onDelete={onDelete} />
      {panel === 'type' && (
        <div style={{ ...PANEL_STYLE, display: 'flex', gap: 4 }}>
          {SHAPE_TYPES.map((t) => {
            const Icon = TYPE_ICONS[t.value];
            return (
              <BarButton
                key={t.value}
                label={t.label}
                size={32}
                active={shape.type === t.value}
                onClick={() => {
                  changeShapeType(store, shape.id, t.value);
                  setPanel(null);
                }}
              >
                <Icon size={16} />
              </BarButton>
            );
          })}
        </div>
      )}
      {panel === 'radius' && (
        <label
          style={{
            ...PANEL_STYLE,
            ...sideOf('radius'),
            left: 32,
            width: 200,
            display: 'grid',
            gap: 4,
            fontSize: theme.font.small,
          }}
        >
          <span style={{ display: 'flex', justifyContent: 'space-between' }}>
            <span>Corner radius</span>
            <b>{border.roundness}</b>
          </span>
          <HistorySlider
            label="Corner radius"
            min={0}
            max={CORNER_RADIUS_MAX}
            value={border.roundness}
            onSlide={(roundness) => setBorder({ roundness }, 'skip')}
            onCommit={() => store.saveSnapshot()}
          />
        </label>
      )}
      {panel === 'border' && (
        <MovablePanel style={{ ...PANEL_STYLE, ...sideOf('border'), width: 176 }}>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
            <BarButton
              label="Decrease border width"
              size={28}
              onClick={() => setBorder({ width: stepBorderWidth(border.width, -1) })}
            >
              <Minus size={14} />
            </BarButton>
            <span data-border-width>{border.width}</span>
            <BarButton
              label="Increase border width"
              size={28}
              onClick={() => setBorder({ width: stepBorderWidth(border.width, 1) })}
            >
              <Plus size={14} />
            </BarButton>
          </div>
          <div style={{ display: 'flex', gap: 4 }}>
            {LINE_STYLES.map((st) => (
              <BarButton
                key={st.value}
                label={st.label}
                size={42}
                active={border.type === st.value}
                onClick={() => setBorder({ type: st.value })}
              >
                <span style={{ width: 24, borderTop: `2px ${st.value} currentColor` }} />
              </BarButton>
            ))}
          </div>
          {palette(borderColour, setBorderColour, canClearBorder({ fill }), 'No border')}
          <BrandRow colours={BRAND_COLORS} current={borderColour} onPick={setBorderColour} addLabel="Add brand color" />
        </MovablePanel>
      )}
      {panel === 'fill' && (
        <MovablePanel style={{ ...PANEL_STYLE, ...sideOf('fill'), left: 32, width: 176 }}>
          <label style={{ display: 'grid', fontSize: theme.font.small }}>
            <span style={{ display: 'flex', justifyContent: 'space-between' }}>
              <span>Opacity</span>
              <b>{opacity}</b>
            </span>
            {/* The opacity is this shape's own: the next shape keeps the default one. */}
            <HistorySlider
              label="Opacity"
              min={0}
              max={100}
              value={opacity}
              onSlide={(value) => store.updateShape(shape.id, { opacity: value }, 'skip')}
              onCommit={() => store.saveSnapshot()}
            />
          </label>
          {palette(fillColour, setFillColour, canClearFill({ border }), 'No fill')}
          <BrandRow colours={BRAND_COLORS} current={fillColour} onPick={setFillColour} addLabel="Add brand color" />
        </MovablePanel>
      )}
    </div>,
  );
}
