// The bar over a selected picture: its size in pixels, its opacity and its removal.
import { Trash2 } from 'lucide-react';
import { useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import type { WhiteboardImage } from '../../engine/model';
import { DragGrip, useDragGrip } from '../../engine/panels';
import { useItemStore } from '../../engine/store';
import { theme } from '../../theme/tokens';
import { WhiteboardTooltip } from '../WhiteboardTooltip';
import { opacityAt, parseImageSide, SLIDER_TRACK_PX } from './placement';

const RISE_PX = 52;
const TOP_MARGIN_PX = 8;

interface InlineImageToolbarProps {
  image: WhiteboardImage;
  /** The picture's box on screen (window pixels). */
  bounds: { left: number; top: number; width: number; height: number };
  onClose(): void;
}

/** Drags apply as they go without a history step; the release records the one step of the drag. */
function WhiteboardOpacitySlider({
  value,
  onChange,
  onCommit,
}: {
  value: number;
  onChange(value: number): void;
  onCommit(value: number): void;
}) {
  const track = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  const last = useRef(value);
  const apply = (e: ReactPointerEvent) => {
    const left = track.current?.getBoundingClientRect().left ?? 0;
    last.current = opacityAt(e.clientX, left);
    onChange(last.current);
  };
  const end = () => {
    if (!dragging.current) return;
    dragging.current = false;
    onCommit(last.current);
  };
  return (
    <div
      ref={track}
      role="slider"
      aria-label="Opacity"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={value}
      data-testid="image-opacity-slider"
      onPointerDown={(e) => {
        dragging.current = true;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        apply(e);
      }}
      onPointerMove={(e) => {
        if (dragging.current) apply(e);
      }}
      onPointerUp={end}
      onPointerLeave={end}
      style={{
        position: 'relative',
        width: SLIDER_TRACK_PX,
        height: 16,
        borderRadius: theme.radius.large,
        background: theme.color.line,
        cursor: 'pointer',
        touchAction: 'none',
      }}
    >
      <div
        style={{
          position: 'absolute',
          left: 0,
          top: 0,
          bottom: 0,
          width: (value / 100) * SLIDER_TRACK_PX,
          boxSizing: 'border-box',
          padding: 2,
          borderRadius: 20,
          background: theme.color.accent,
          display: 'flex',
          justifyContent: 'flex-end',
          alignItems: 'center',
        }}
      >
        <span
          style={{
            width: 18,
            height: 12,
            flexShrink: 0,
            borderRadius: 30,
            background: theme.color.white,
            boxShadow: '0px 2px 2px rgba(0, 0, 0, 0.05)',
          }}
        />
      </div>
    </div>
  );
}

function SideField({
  label,
  tooltip,
  ariaLabel,
  value,
  onCommit,
}: {
  label: string;
  tooltip: string;
  ariaLabel: string;
  value: number;
  onCommit(side: number): void;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  const cancelled = useRef(false);
  const leave = (text: string | null) => {
    setTyped(null);
    if (cancelled.current) {
      cancelled.current = false;
      return;
    }
    const side = text === null ? null : parseImageSide(text);
    if (side !== null) onCommit(side);
  };
  return (
    <WhiteboardTooltip text={tooltip}>
      <label style={fieldLabel}>
        {label}
        <input
          aria-label={ariaLabel}
          inputMode="numeric"
          value={typed ?? String(Math.round(value))}
          onFocus={(e) => {
            setTyped(String(Math.round(value)));
            e.currentTarget.select();
          }}
          onChange={(e) => setTyped(e.currentTarget.value.replace(/\D/g, ''))}
          onBlur={() => leave(typed)}
          onKeyDown={(e) => {
            e.stopPropagation();
            if (e.key === 'Enter') e.currentTarget.blur();
            if (e.key === 'Escape') {
              // Cleared first, so leaving the field changes nothing.
              cancelled.current = true;
              e.currentTarget.blur();
            }
          }}
          style={fieldInput}
        />
      </label>
    </WhiteboardTooltip>
  );
}

export function InlineImageToolbar({ image, bounds, onClose }: InlineImageToolbarProps) {
  const store = useItemStore('whiteboard');
  const panel = useRef<HTMLDivElement>(null);
  const grip = useDragGrip({ panelRef: panel, resetKey: image.id });
  const [opacity, setOpacity] = useState<number | null>(null);
  const shown = opacity ?? image.opacity;
  const update = (patch: Partial<WhiteboardImage>, record: boolean) =>
    store.updateWhiteboardImage(image.id, patch, record ? 'record' : 'skip');
  const place: CSSProperties = {
    position: 'fixed',
    left: bounds.left,
    top: Math.max(TOP_MARGIN_PX, bounds.top - RISE_PX),
    zIndex: 10200,
  };
  return (
    <div
      ref={panel}
      className="inline-image-toolbar"
      data-testid="inline-image-toolbar"
      data-no-drag
      onClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => {
        // Presses keep the focus where it was, except in the size fields.
        if ((e.target as HTMLElement).tagName !== 'INPUT') e.preventDefault();
      }}
      style={grip.applyTo({ ...place, ...frame })}
    >
      <DragGrip
        handlers={grip.gripHandlers}
        variant="rail"
        style={{ background: theme.color.well, color: theme.color.muted }}
      />
      <SideField
        label="W"
        tooltip="Width (px)"
        ariaLabel="Image width"
        value={image.width}
        onCommit={(width) => update({ width }, true)}
      />
      <SideField
        label="H"
        tooltip="Height (px)"
        ariaLabel="Image height"
        value={image.height}
        onCommit={(height) => update({ height }, true)}
      />
      <span style={divider} />
      <WhiteboardTooltip text={`Opacity ${shown}%`}>
        <span style={{ display: 'flex', alignItems: 'center', gap: 8, font: '500 13px Inter, system-ui, sans-serif' }}>
          Opacity
          <WhiteboardOpacitySlider
            value={shown}
            onChange={(value) => {
              setOpacity(value);
              update({ opacity: value }, false);
            }}
            onCommit={(value) => {
              setOpacity(null);
              update({ opacity: value }, true);
            }}
          />
          <span style={{ minWidth: 36 }}>{shown}%</span>
        </span>
      </WhiteboardTooltip>
      <span style={divider} />
      <WhiteboardTooltip text="Delete">
        <button
          type="button"
          aria-label="Delete image"
          onClick={() => {
            store.deleteWhiteboardImage(image.id);
            store.selectWhiteboardImage(null);
            onClose();
          }}
          style={deleteButton}
        >
          <Trash2 size={16} />
        </button>
      </WhiteboardTooltip>
    </div>
  );
}

const frame: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 8,
  padding: '4px 8px 4px 0',
  background: theme.color.white,
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.card,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  overflow: 'hidden',
};
const divider: CSSProperties = { width: 1, alignSelf: 'stretch', background: theme.color.line };
const fieldLabel: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 4,
  font: '500 13px Inter, system-ui, sans-serif',
  color: theme.color.muted,
};
const fieldInput: CSSProperties = {
  width: 52,
  height: 28,
  boxSizing: 'border-box',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.medium,
  padding: '0 6px',
  font: '500 13px Inter, system-ui, sans-serif',
  color: theme.color.ink,
};
const deleteButton: CSSProperties = {
  width: 32,
  height: 32,
  border: 'none',
  borderRadius: theme.radius.medium,
  background: 'transparent',
  display: 'grid',
  placeItems: 'center',
  cursor: 'pointer',
  color: theme.color.ink,
};
