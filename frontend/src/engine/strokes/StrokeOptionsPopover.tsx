// The pen and highlighter options bar: colour, opacity and thickness of the active tool's
// defaults (drawing mode) or of the selected stroke (selected mode).
import { useEffect, useRef, useState, type CSSProperties, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { BRAND_COLORS } from '../../theme/palette';
import { DragGrip, useDragGrip, useSmartPlacement, type PlacementRect } from '../panels';
import { useShapesOf } from '../store/ShapeContext';
import { useToolOf } from '../tools/ToolContext';
import { BRUSH_PRESET, BRUSH_WIDTH_ABOVE, PEN_PRESET, thicknessRange } from './capture';
import { STROKE_SWATCHES, strokeBarAnchor, subPanelSide } from './popoverLayout';
import { theme } from '../../theme/tokens';
import { Brush, Highlighter, Pen, Trash2 } from 'lucide-react';

export interface StrokeOptionsPopoverProps {
  mode: 'drawing' | 'selected';
  position?: { x: number; y: number } | null;
  onDelete?: () => void;
  anchorRef?: RefObject<HTMLElement | null>;
  anchorRect?: PlacementRect | null;
  /**
   * False when the anchor only moves through `anchorRect`: the panel is then placed when it
   * renders instead of measuring its anchor at every display frame, which keeps an idle page idle.
   */
  followAnchor?: boolean;
  avoidRect?: PlacementRect | null;
  onClose?: () => void;
  /** The whiteboard's copy: fixed placement, no presets, "Edge style", 36 px buttons. */
  variant?: 'editor' | 'whiteboard';
}

type Panel = 'color' | 'thickness' | null;

const BAR: CSSProperties = {
  position: 'fixed',
  display: 'flex',
  gap: 4,
  padding: 4,
  background: '#FFFFFF',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.card,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  zIndex: 10200,
};

const rectOf = (el: HTMLElement | null | undefined): PlacementRect | null => {
  const r = el?.getBoundingClientRect();
  return r ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
};

export function StrokeOptionsPopover(props: StrokeOptionsPopoverProps) {
  const {
    mode,
    position,
    onDelete,
    anchorRef,
    anchorRect,
    avoidRect,
    onClose,
    variant = 'editor',
    followAnchor,
  } = props;
  const tool = useToolOf(variant);
  const store = useShapesOf(variant);
  const [panel, setPanel] = useState<Panel>(null);
  const barRef = useRef<HTMLDivElement | null>(null);
  const subRef = useRef<HTMLDivElement | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  // A selected stroke's bar edits that stroke whatever the tool (the select tool shows it too).
  const kind =
    tool.selectedTool === 'highlighter' || (mode === 'selected' && store.getSelectedHighlighterStroke())
      ? 'highlighter'
      : 'pen';
  const selected = kind === 'highlighter' ? store.getSelectedHighlighterStroke() : store.getSelectedPenStroke();
  const defaults = kind === 'highlighter' ? store.highlighterDefaults : store.penDefaults;
  const current = selected ?? defaults;
  const button = variant === 'whiteboard' ? 36 : 28;

  const apply = (patch: { color?: string; opacity?: number; width?: number }) => {
    if (kind === 'highlighter') {
      if (selected) store.updateHighlighterStroke(selected.id, patch, 'record');
      store.updateHighlighterDefaults(patch);
    } else {
      if (selected) store.updatePenStroke(selected.id, patch, 'record');
      store.updatePenDefaults(patch);
    }
  };

  const placement = useSmartPlacement({
    isOpen: variant === 'editor',
    getAnchorRect: () =>
      mode === 'selected' && position
        ? { x: position.x, y: position.y, width: 0, height: 0 }
        : strokeBarAnchor(anchorRect, avoidRect, rectOf(anchorRef?.current), {
            width: window.innerWidth,
            height: window.innerHeight,
          }),
    preferredSide: 'top',
    preferredAlign: 'center',
    gap: mode === 'drawing' ? 12 : 20,
    margin: 12,
    avoidRects: avoidRect ? [avoidRect] : [],
    followAnchor,
  });

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node;
      if (barRef.current?.contains(target) || subRef.current?.contains(target) || anchorRef?.current?.contains(target))
        return;
      if (panel) setPanel(null);
      else if (variant === 'editor') closeRef.current?.();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [panel, variant, anchorRef]);

  const fixedStyle: CSSProperties =
    variant === 'whiteboard'
      ? mode === 'drawing'
        ? { left: '50%', bottom: 130, transform: 'translateX(-50%)' }
        : { left: position?.x ?? 0, top: (position?.y ?? 0) - 64 }
      : placement.style;

  const barRect = rectOf(barRef.current);
  const side =
    panel && barRect ? subPanelSide(panel, barRect.y, window.innerHeight - barRect.y - barRect.height) : 'above';
  const toggle = (p: Exclude<Panel, null>) => setPanel((open) => (open === p ? null : p));
  const btn = (active: boolean): CSSProperties => ({
    width: button,
    height: button,
    border: 'none',
    borderRadius: theme.radius.medium,
    cursor: 'pointer',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    background: active ? theme.color.surface : 'transparent',
  });
  const [min, max] = variant === 'whiteboard' && kind === 'pen' ? [1, 16] : thicknessRange(kind, current.width);

  const bar = (
    <div
      ref={(el) => {
        barRef.current = el;
        // Without the placement's own hold on the bar it is never measured, so never shown.
        placement.floatingRef(el);
      }}
      style={{ ...BAR, ...fixedStyle }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {mode === 'drawing' && (
        <>
          <button
            type="button"
            title="Pen (P)"
            aria-label="Pen (P)"
            style={btn(
              variant === 'whiteboard'
                ? tool.selectedTool === 'pen'
                : tool.selectedTool === 'pen' && store.penDefaults.width <= BRUSH_WIDTH_ABOVE,
            )}
            onClick={() => {
              if (variant === 'editor') store.updatePenDefaults(PEN_PRESET);
              tool.setSelectedTool('pen');
            }}
          >
            <Pen size={18} />
          </button>
          <button
            type="button"
            title="Brush (B)"
            aria-label="Brush (B)"
            style={btn(
              variant === 'whiteboard'
                ? tool.selectedTool === 'highlighter'
                : tool.selectedTool === 'pen' && store.penDefaults.width > BRUSH_WIDTH_ABOVE,
            )}
            onClick={() => {
              if (variant === 'editor') {
                store.updatePenDefaults(BRUSH_PRESET);
                tool.setSelectedTool('pen');
              } else tool.setSelectedTool('highlighter');
            }}
          >
            {variant === 'whiteboard' ? <Highlighter size={18} /> : <Brush size={18} />}
          </button>
        </>
      )}
      <button
        type="button"
        title="Color"
        aria-label="Color"
        style={btn(panel === 'color')}
        onClick={() => toggle('color')}
      >
        <span
          style={{
            width: 22,
            height: 22,
            borderRadius: 11,
            background: current.color,
            border: `1px solid ${theme.color.line}`,
          }}
        />
      </button>
      <button
        type="button"
        title={variant === 'whiteboard' ? 'Edge style' : 'Thickness'}
        aria-label={variant === 'whiteboard' ? 'Edge style' : 'Thickness'}
        style={btn(panel === 'thickness')}
        onClick={() => toggle('thickness')}
      >
        ≡
      </button>
      {mode === 'selected' && (
        <button
          type="button"
          title="Delete"
          aria-label="Delete"
          style={btn(false)}
          onClick={() => {
            const highlighter = store.getSelectedHighlighterStroke();
            const pen = store.getSelectedPenStroke();
            if (highlighter) store.deleteHighlighterStroke(highlighter.id);
            else if (pen) store.deletePenStroke(pen.id);
            onDelete?.();
          }}
        >
          <Trash2 size={18} />
        </button>
      )}
      {panel && (
        <div
          ref={subRef}
          style={{
            position: 'absolute',
            [side === 'above' ? 'bottom' : 'top']: 'calc(100% + 8px)',
            [panel === 'color' ? 'left' : 'right']: 0,
            width: panel === 'color' ? 304 : 176,
            background: '#FFFFFF',
            border: `1px solid ${theme.color.line}`,
            borderRadius: theme.radius.card,
            boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
            padding: 12,
            fontFamily: 'Inter, sans-serif',
            fontSize: theme.font.small,
          }}
        >
          {panel === 'color' ? <ColorPanel color={current.color} opacity={current.opacity} onChange={apply} /> : null}
          {panel === 'thickness' ? (
            <label style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
              <span style={{ display: 'flex', justifyContent: 'space-between' }}>
                <span>{mode === 'drawing' ? 'Line thickness' : 'Thickness'}</span>
                <span>{current.width}</span>
              </span>
              <input
                type="range"
                min={min}
                max={max}
                value={Math.min(max, Math.max(min, current.width))}
                onChange={(e) => apply({ width: Number(e.target.value) })}
              />
            </label>
          ) : null}
        </div>
      )}
    </div>
  );
  return typeof document === 'undefined' ? null : createPortal(bar, document.body);
}

function ColorPanel({
  color,
  opacity,
  onChange,
}: {
  color: string;
  opacity: number;
  onChange: (p: { color?: string; opacity?: number }) => void;
}) {
  const panelRef = useRef<HTMLDivElement | null>(null);
  const grip = useDragGrip({ panelRef });
  const swatch = (c: string, border?: string) => (
    <button
      key={c}
      type="button"
      aria-label={`Color ${c}`}
      onClick={() => onChange({ color: c })}
      style={{
        width: 24,
        height: 24,
        borderRadius: theme.radius.medium,
        background: c,
        border: border ? `1.5px solid ${border}` : 'none',
        cursor: 'pointer',
        color: '#FFFFFF',
        fontSize: theme.font.small,
        padding: 0,
      }}
    >
      {c.toUpperCase() === color.toUpperCase() ? '✓' : ''}
    </button>
  );
  return (
    <div ref={panelRef} style={grip.applyTo({ display: 'flex', flexDirection: 'column', gap: 8 })}>
      <DragGrip handlers={grip.gripHandlers} />
      <label style={{ display: 'flex', justifyContent: 'space-between' }}>
        <span>Opacity</span>
        <span>{opacity}%</span>
      </label>
      <input
        type="range"
        min={0}
        max={100}
        value={opacity}
        aria-label="Opacity"
        onChange={(e) => onChange({ opacity: Number(e.target.value) })}
      />
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(9, 24px)', gap: 6 }}>
        {STROKE_SWATCHES.flat().map((s) => swatch(s.color, s.border))}
      </div>
      <div>Brand color</div>
      <div style={{ display: 'flex', gap: 6 }}>
        <button
          type="button"
          aria-label="Add brand color"
          style={{
            width: 24,
            height: 24,
            borderRadius: theme.radius.medium,
            border: `1px dashed ${theme.color.faint}`,
            background: '#FFFFFF',
          }}
        >
          +
        </button>
        {BRAND_COLORS.map((c) => swatch(c))}
      </div>
    </div>
  );
}
