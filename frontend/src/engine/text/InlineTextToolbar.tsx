// The toolbar over edited or selected text: font, size, styles, alignment, colours, delete.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { DragGrip, useDragGrip, useSmartPlacement } from '../panels';
import { useShapesOf } from '../store/ShapeContext';
import { SwatchColorDialog } from '../swatches';
import {
  defaultShapeTextSize,
  parseToolbarSize,
  shapeTextPatch,
  stepTextSize,
  TOOLBAR_FONTS,
  type TextStylePatch,
} from './textEditing';
import { measureCallout } from '../geometry/callout';
import { theme } from '../../theme/tokens';
import { Trash2 } from 'lucide-react';

export interface InlineTextToolbarProps {
  textId?: string;
  shapeId?: string;
  textBounds: { x: number; y: number; width: number; height: number };
  onClose: () => void;
  variant?: 'editor' | 'whiteboard';
}

const DEFAULT_BACKGROUND = '#FEF08A';

const btn = (active = false): CSSProperties => ({
  minWidth: 28,
  height: 28,
  border: 'none',
  borderRadius: theme.radius.small,
  background: active ? theme.color.surface : 'transparent',
  cursor: 'pointer',
  fontFamily: 'Inter, sans-serif',
});

export function InlineTextToolbar({
  textId,
  shapeId,
  textBounds,
  onClose,
  variant = 'editor',
}: InlineTextToolbarProps) {
  const store = useShapesOf(variant);
  const ref = useRef<HTMLDivElement | null>(null);
  const colourRef = useRef<HTMLButtonElement | null>(null);
  const backgroundRef = useRef<HTMLButtonElement | null>(null);
  const [open, setOpen] = useState<'font' | 'align' | 'color' | 'background' | null>(null);
  const [search, setSearch] = useState('');
  const [sizeText, setSizeText] = useState<string | null>(null);
  const place = useSmartPlacement({
    isOpen: variant === 'editor',
    getAnchorRect: () => textBounds,
    preferredSide: 'top',
    preferredAlign: 'start',
    gap: 12,
    margin: 12,
  });
  const grip = useDragGrip({ panelRef: ref });
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node) && (open === 'font' || open === 'align')) setOpen(null);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const item = textId ? store.textItems.find((t) => t.id === textId) : undefined;
  const shape = shapeId ? store.shapes.find((s) => s.id === shapeId) : undefined;
  if (!item && !shape) return null;

  const values = item
    ? {
        fontFamily: item.fontFamily,
        fontSize: item.fontSize,
        color: item.color,
        backgroundColor: item.backgroundColor,
        bold: item.bold,
        italic: item.italic,
        underline: item.underline,
        strikethrough: item.strikethrough,
        textAlign: item.textAlign ?? 'left',
      }
    : {
        fontFamily: shape!.textFontFamily ?? 'Inter',
        fontSize: shape!.textFontSize ?? defaultShapeTextSize(shape!),
        color: shape!.textColor ?? '#000000',
        backgroundColor: shape!.textBackgroundColor,
        bold: shape!.textBold,
        italic: shape!.textItalic,
        underline: shape!.textUnderline,
        strikethrough: shape!.textStrikethrough,
        textAlign: shape!.textAlign ?? 'left',
      };

  const apply = (patch: TextStylePatch & { gradient?: undefined }) => {
    if (item) {
      store.updateTextItem(item.id, patch, 'record');
      store.updateTextDefaults(patch);
      return;
    }
    const s = shape!;
    let shapePatch = shapeTextPatch(patch);
    if (s.type === 'callout' && patch.fontSize !== undefined) {
      const m = measureCallout(s.calloutMode, s.text, patch.fontSize);
      shapePatch = { ...shapePatch, width: m.width, height: m.height };
    }
    store.updateShape(s.id, shapePatch, 'record');
    if (variant === 'editor') store.updateTextDefaults(patch);
  };

  const placed: CSSProperties =
    variant === 'whiteboard'
      ? { position: 'fixed', left: textBounds.x, top: Math.max(8, textBounds.y - 52) }
      : place.style;
  const fonts = TOOLBAR_FONTS.filter((f) => f.label.toLowerCase().includes(search.toLowerCase()));
  const alignLabel = `Align ${values.textAlign}`;
  const activeFill = variant === 'whiteboard' ? '#10B981' : theme.color.accent;

  return createPortal(
    <div
      ref={(el) => {
        ref.current = el;
        place.floatingRef(el);
      }}
      className="inline-text-toolbar"
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => {
        e.stopPropagation();
        if ((e.target as HTMLElement).tagName !== 'INPUT') e.preventDefault();
      }}
      style={{
        ...grip.applyTo(placed),
        zIndex: 10300,
        display: 'flex',
        alignItems: 'center',
        gap: 2,
        padding: 4,
        background: '#FFFFFF',
        border: `1px solid ${theme.color.line}`,
        borderRadius: theme.radius.large,
        boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
        animation: variant === 'editor' ? 'vantorel-fade 150ms ease-out' : undefined,
      }}
    >
      <style>{'@keyframes vantorel-fade{from{opacity:0}}'}</style>
      <DragGrip
        handlers={grip.gripHandlers}
        variant="rail"
        style={{ background: theme.color.well, color: theme.color.muted }}
      />
      <div style={{ position: 'relative' }}>
        <button
          type="button"
          style={{ ...btn(open === 'font'), padding: '0 8px' }}
          onClick={() => setOpen(open === 'font' ? null : 'font')}
        >
          {TOOLBAR_FONTS.find((f) => f.family === values.fontFamily)?.label ?? values.fontFamily}
        </button>
        {open === 'font' && (
          <div
            style={{
              position: 'absolute',
              top: 32,
              left: 0,
              width: 200,
              background: '#FFFFFF',
              border: `1px solid ${theme.color.line}`,
              borderRadius: theme.radius.medium,
              padding: 6,
              maxHeight: variant === 'whiteboard' ? 236 : undefined,
              overflowY: 'auto',
            }}
          >
            <input
              autoFocus={variant === 'whiteboard'}
              placeholder="Search fonts"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              onKeyDown={(e) => {
                if (variant === 'whiteboard' && e.key === 'Escape') {
                  if (search) setSearch('');
                  else setOpen(null);
                }
              }}
              style={{ width: '100%', boxSizing: 'border-box' }}
            />
            {variant === 'whiteboard' && search && (
              <button type="button" aria-label="Clear search" onClick={() => setSearch('')}>
                ✕
              </button>
            )}
            {fonts.map((f) => (
              <button
                key={f.family}
                type="button"
                style={{
                  display: 'block',
                  width: '100%',
                  textAlign: 'left',
                  border: 'none',
                  background: 'transparent',
                  padding: '4px 6px',
                  fontFamily: f.family,
                  cursor: 'pointer',
                }}
                onClick={() => {
                  apply({ fontFamily: f.family });
                  setOpen(null);
                }}
              >
                {f.label}
              </button>
            ))}
            {variant === 'whiteboard' && fonts.length === 0 && <div>No fonts found</div>}
          </div>
        )}
      </div>
      <button
        type="button"
        aria-label="Decrease size"
        style={btn()}
        onClick={() => apply({ fontSize: stepTextSize(values.fontSize, -1) })}
      >
        −
      </button>
      {variant === 'whiteboard' ? (
        <input
          value={sizeText ?? String(values.fontSize)}
          onFocus={(e) => e.target.select()}
          onChange={(e) => setSizeText(e.target.value.replace(/\D/g, ''))}
          onKeyDown={(e) => e.key === 'Enter' && (e.target as HTMLInputElement).blur()}
          onBlur={() => {
            const n = sizeText === null ? null : parseToolbarSize(sizeText);
            if (n !== null) apply({ fontSize: n });
            setSizeText(null);
          }}
          style={{ width: 36, textAlign: 'center' }}
        />
      ) : (
        <span style={{ minWidth: 24, textAlign: 'center' }}>{values.fontSize}</span>
      )}
      <button
        type="button"
        aria-label="Increase size"
        style={btn()}
        onClick={() => apply({ fontSize: stepTextSize(values.fontSize, 1) })}
      >
        +
      </button>
      <button
        type="button"
        aria-label="Bold"
        style={{ ...btn(values.bold), fontWeight: 700 }}
        onClick={() => apply({ bold: !values.bold })}
      >
        B
      </button>
      <button
        type="button"
        aria-label="Underline"
        style={{ ...btn(values.underline), textDecoration: 'underline' }}
        onClick={() => apply({ underline: !values.underline })}
      >
        U
      </button>
      <button
        type="button"
        aria-label="Italic"
        style={{ ...btn(values.italic), fontStyle: 'italic' }}
        onClick={() => apply({ italic: !values.italic })}
      >
        I
      </button>
      <button
        type="button"
        aria-label="Strikethrough"
        style={{ ...btn(values.strikethrough), textDecoration: 'line-through' }}
        onClick={() => apply({ strikethrough: !values.strikethrough })}
      >
        S
      </button>
      <div style={{ position: 'relative' }}>
        <button
          type="button"
          aria-label={alignLabel}
          title={alignLabel}
          style={btn(open === 'align')}
          onClick={() => setOpen(open === 'align' ? null : 'align')}
        >
          ≡
        </button>
        {open === 'align' && (
          <div
            style={{
              position: 'absolute',
              top: 32,
              left: 0,
              display: 'flex',
              gap: 2,
              background: '#FFFFFF',
              border: `1px solid ${theme.color.line}`,
              borderRadius: theme.radius.medium,
              padding: 4,
            }}
          >
            {(['left', 'center', 'right'] as const).map((a) => (
              <button
                key={a}
                type="button"
                aria-label={`Align ${a}`}
                style={{
                  ...btn(),
                  background: values.textAlign === a ? activeFill : 'transparent',
                  color: values.textAlign === a ? '#FFFFFF' : theme.color.ink,
                }}
                onClick={() => {
                  apply({ textAlign: a });
                  setOpen(null);
                }}
              >
                {a[0].toUpperCase()}
              </button>
            ))}
          </div>
        )}
      </div>
      <button
        ref={colourRef}
        type="button"
        aria-label="Text Color"
        title="Text Color"
        style={btn(open === 'color')}
        onClick={() => setOpen(open === 'color' ? null : 'color')}
      >
        <span style={{ borderBottom: `3px solid ${values.color}` }}>A</span>
      </button>
      <button
        ref={backgroundRef}
        type="button"
        aria-label="Text Background Color"
        title="Text Background Color"
        style={btn(open === 'background')}
        onClick={() => {
          if (open === 'background') return setOpen(null);
          // In the editor a background appears at once; the whiteboard waits for a choice.
          if (variant === 'editor' && !values.backgroundColor)
            apply({ backgroundColor: store.textDefaults.backgroundColor ?? DEFAULT_BACKGROUND });
          setOpen('background');
        }}
      >
        <span
          style={{
            display: 'inline-block',
            width: 16,
            borderBottom: `3px dashed ${values.backgroundColor ?? theme.color.muted}`,
          }}
        />
      </button>
      <button
        type="button"
        aria-label="Delete"
        style={btn()}
        onClick={() => {
          if (item) store.deleteTextItem(item.id);
          else {
            store.updateShape(shape!.id, { text: undefined }, 'record');
            store.setIsEditingShapeText(false);
          }
          onClose();
        }}
      >
        <Trash2 size={18} />
      </button>
      {variant === 'whiteboard' && (
        <button type="button" aria-label="More options" style={btn()}>
          ⋯
        </button>
      )}
      <SwatchColorDialog
        isOpen={open === 'color'}
        initialColor={values.color}
        anchor={colourRef}
        variant={variant}
        onClose={() => setOpen(null)}
        onColorChange={(c, source) => {
          apply(variant === 'whiteboard' && item ? { color: c, gradient: undefined } : { color: c });
          if (source === 'swatch') setOpen(null);
        }}
      />
      <SwatchColorDialog
        isOpen={open === 'background'}
        initialColor={values.backgroundColor ?? '#FFFFFF'}
        anchor={backgroundRef}
        variant={variant}
        allowNoColor
        onNoColor={() => {
          apply({ backgroundColor: undefined });
          setOpen(null);
        }}
        onClose={() => setOpen(null)}
        onColorChange={(c, source) => {
          apply({ backgroundColor: c });
          if (source === 'swatch') setOpen(null);
        }}
      />
    </div>,
    document.body,
  );
}
