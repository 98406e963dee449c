// The bar over a selected image attachment: its size in pixels, its opacity and its removal. It
// stands left-aligned above the image and can be dragged away by its grip; a new selection mounts
// a new bar, back in its place.
import { Trash2 } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { BAR_STYLE, BarButton, BarGrip, Divider, HistorySlider, inBody, useItemBar } from '../../engine/options';
import type { ScreenshotImage } from '../../engine/model';
import type { ItemStore } from '../../engine/store';
import { attachmentSide, digitsOnly } from './bars';
import { theme } from '../../theme/tokens';

/** The bar's top stands this far above the image's top, and never nearer the window's top than 8. */
const RISE = 52;

function SideField({
  label,
  tooltip,
  value,
  onApply,
}: {
  label: string;
  tooltip: string;
  value: number;
  onApply(side: number): void;
}) {
  const shown = String(Math.round(value));
  const [text, setText] = useState<string | null>(null);
  const apply = () => {
    if (text === null) return;
    const side = attachmentSide(text);
    setText(null);
    if (side !== null && side !== Math.round(value)) onApply(side);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      apply();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      setText(null);
    }
  };
  return (
    <label
      title={tooltip}
      style={{ display: 'flex', alignItems: 'center', gap: 4, font: '500 12px Inter, sans-serif' }}
    >
      {label}
      <input
        aria-label={tooltip}
        inputMode="numeric"
        value={text ?? shown}
        onChange={(e) => setText(digitsOnly(e.target.value))}
        onBlur={apply}
        onKeyDown={onKeyDown}
        style={{
          width: 52,
          height: 28,
          boxSizing: 'border-box',
          border: `1px solid ${theme.color.line}`,
          borderRadius: theme.radius.medium,
          padding: '0 6px',
          font: 'inherit',
        }}
      />
    </label>
  );
}

export function ImageAttachmentToolbar({
  store,
  image,
  position,
}: {
  store: ItemStore;
  image: ScreenshotImage;
  /** The image's top-left corner on screen. */
  position: { x: number; y: number };
}) {
  const bar = useItemBar('editor', position, RISE, 'left');
  const update = (changes: Partial<ScreenshotImage>, history: 'record' | 'skip') =>
    store.updateScreenshotImage(image.id, changes, history);
  return inBody(
    <div
      ref={bar.ref}
      data-testid="image-attachment-toolbar"
      style={{ ...BAR_STYLE, ...bar.style, gap: 8 }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <BarGrip grip={bar.grip} width={20} dots={theme.color.faint} cursor="grab" />
      <SideField label="W" tooltip="Width (px)" value={image.width} onApply={(width) => update({ width }, 'record')} />
      <SideField
        label="H"
        tooltip="Height (px)"
        value={image.height}
        onApply={(height) => update({ height }, 'record')}
      />
      <Divider />
      <span style={{ font: '500 12px Inter, sans-serif' }}>Opacity</span>
      <HistorySlider
        label="Opacity"
        min={0}
        max={100}
        width={80}
        value={image.opacity}
        onSlide={(opacity) => update({ opacity }, 'skip')}
        onCommit={() => store.saveSnapshot()}
      />
      <span style={{ font: '500 12px Inter, sans-serif', minWidth: 36 }}>{Math.round(image.opacity)}%</span>
      <Divider />
      <BarButton label="Delete" onClick={() => store.deleteScreenshotImage(image.id)}>
        <Trash2 size={18} />
      </BarButton>
    </div>,
  );
}
