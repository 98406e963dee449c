// The option bar of a selected shape: kind, corner radius, border and fill, delete.
import { Circle, Hexagon, Minus, Plus, Square, Trash2, Triangle } from 'lucide-react';
import { useState } from 'react';
import type { Fill } from '../model';
import type { StoreKind } from '../store/state';
import { canClearBorder, canClearFill, changeShapeType, NEEDS_FILL_OR_BORDER, stepBorderWidth } from './itemOptions';
import { barPosition, BarButton, BAR_STYLE, Divider, inBody, PANEL_STYLE, Swatch } from './OptionBar';
import { CORNER_RADIUS_MAX, LINE_STYLES, SHAPE_BRAND_COLOURS, SHAPE_PALETTE_COLUMNS, SHAPE_TYPES } from './palettes';
import { useStoreState } from './useStoreState';

const TYPE_ICONS = { rectangle: Square, circle: Circle, triangle: Triangle, polygon: Hexagon } as const;
type Panel = 'type' | 'radius' | 'border' | 'fill' | null;

export interface ShapeOptionsPopoverProps {
  shapeId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  kind?: StoreKind;
}

export function ShapeOptionsPopover({ shapeId, position, onDelete, kind = 'whiteboard' }: ShapeOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const shape = state.shapes.find((s) => s.id === shapeId);
  if (!shape || shape.type === 'callout') return null;
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  const border = shape.border;
  const fillColour = shape.fill.type === 'transparent' ? 'transparent' : shape.fill.color;
  const borderColour = border.fill.type === 'transparent' ? 'transparent' : border.fill.color;
  const TypeIcon = TYPE_ICONS[shape.type as keyof typeof TYPE_ICONS] ?? Square;
  const setBorder = (patch: Partial<typeof border>) => {
    store.updateShape(shape.id, { border: { ...border, ...patch } }, 'record');
    store.updateDefaultBorder(patch);
  };
  const palette = (current: string, pick: (c: string) => void, clearAllowed: boolean) => (
    <div
      style={{
        display: 'grid',
        gridTemplateColumns: 'repeat(5, 24px)',
        gridAutoFlow: 'column',
        gridTemplateRows: 'repeat(9, 24px)',
        gap: 6,
      }}
    >
      {SHAPE_PALETTE_COLUMNS.flat().map((c) => (
        <Swatch
          key={c}
          colour={c}
          selected={c === current}
          onPick={() => pick(c)}
          disabled={c === 'transparent' && !clearAllowed}
          title={c === 'transparent' ? (clearAllowed ? 'No fill' : NEEDS_FILL_OR_BORDER) : c}
        />
      ))}
    </div>
  );
  const solidOrNone = (c: string): Fill =>
    c === 'transparent' ? { type: 'transparent', color: 'transparent' } : { type: 'solid', color: c };

  return inBody(
    <div role="toolbar" aria-label="Shape options" style={{ ...BAR_STYLE, ...barPosition(position, 64) }}>
      <BarButton label="Shape type" onClick={() => toggle('type')}>
        <TypeIcon size={18} />
      </BarButton>
      <BarButton label="Corner radius" disabled={shape.type === 'circle'} onClick={() => toggle('radius')}>
        <Square size={18} style={{ borderRadius: 6 }} />
      </BarButton>
      <BarButton label="Border Property" onClick={() => toggle('border')}>
        <span
          style={{
            width: 22,
            height: 22,
            borderRadius: '50%',
            border: `4px solid ${borderColour}`,
            boxSizing: 'border-box',
          }}
        />
      </BarButton>
      <BarButton label="Fill color" onClick={() => toggle('fill')}>
        <span
          style={{
            width: 22,
            height: 22,
            borderRadius: '50%',
            background: fillColour,
            opacity: shape.opacity / 100,
            border: '1px solid #E9E9E9',
          }}
        />
      </BarButton>
      <Divider />
      <BarButton
        label="Delete"
        onClick={() => {
          store.deleteShape(shape.id);
          onDelete?.();
        }}
      >
        <Trash2 size={18} />
      </BarButton>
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
        <label style={{ ...PANEL_STYLE, left: 32, width: 200, display: 'grid', gap: 4, fontSize: 12 }}>
          <span>
            Corner radius <b>{border.roundness ?? 0}</b>
          </span>
          <input
            type="range"
            min={0}
            max={CORNER_RADIUS_MAX}
            value={border.roundness ?? 0}
            onChange={(e) => setBorder({ roundness: Number(e.target.value) })}
          />
        </label>
      )}
      {panel === 'border' && (
        <div style={{ ...PANEL_STYLE, width: 176, display: 'grid', gap: 8 }}>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
            <BarButton
              label="Decrease border width"
              size={28}
              onClick={() => setBorder({ width: stepBorderWidth(border.width, -1) })}
            >
              <Minus size={14} />
            </BarButton>
            <span>{border.width}</span>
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
          {palette(
            borderColour,
            (c) => {
              store.updateShape(shape.id, { border: { ...border, fill: solidOrNone(c) } }, 'record');
              store.updateDefaultBorderFill(solidOrNone(c));
            },
            canClearBorder(shape),
          )}
        </div>
      )}
      {panel === 'fill' && (
        <div style={{ ...PANEL_STYLE, left: 32, width: 176, display: 'grid', gap: 8 }}>
          <label style={{ display: 'grid', fontSize: 12 }}>
            <span>
              Opacity <b>{shape.opacity}</b>
            </span>
            <input
              type="range"
              min={0}
              max={100}
              value={shape.opacity}
              onChange={(e) => store.updateShape(shape.id, { opacity: Number(e.target.value) }, 'record')}
            />
          </label>
          {palette(
            fillColour,
            (c) => {
              store.updateShape(shape.id, { fill: solidOrNone(c) }, 'record');
              store.updateDefaultFill(solidOrNone(c));
            },
            canClearFill(shape),
          )}
          <div style={{ display: 'flex', gap: 6, alignItems: 'center', fontSize: 12 }}>
            <button
              type="button"
              title="Add brand color"
              aria-label="Add brand color"
              style={{ width: 24, height: 24, borderRadius: 8, border: '1px dashed #B3B3B3', background: 'none' }}
            >
              +
            </button>
            {SHAPE_BRAND_COLOURS.map((c) => (
              <Swatch
                key={c}
                colour={c}
                selected={c === fillColour}
                onPick={() => store.updateShape(shape.id, { fill: solidOrNone(c) }, 'record')}
              />
            ))}
          </div>
        </div>
      )}
    </div>,
  );
}
