// The fields laid over the canvas to edit text in place: a text item's, and a shape's.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import type { ShapeItem, TextItem } from '../model';
import { defaultShapeTextSize, shapeTextEditorBox, shapeTextTopPadding, textItemEditorBox } from './textEditing';
import { theme } from '../../theme/tokens';

/** Focus moving into these keeps the edit open. */
const KEEPS_TEXT_FOCUS = '.floating-text-editor, .inline-text-toolbar';
const TAKES_FOCUS_BACK = '.inline-text-toolbar, .color-picker-dialog, [data-color-picker]';
const KEEPS_SHAPE_FOCUS =
  '.inline-text-toolbar, .text-color-picker-dialog, .color-picker-dialog, [data-color-picker], .floating-shape-text-editor';
const SHAPE_TAKES_FOCUS_BACK =
  '.inline-text-toolbar, .text-color-picker-dialog, .color-picker-dialog, [data-color-picker]';
const BLUR_GRACE_MS = 150;
const FOCUS_DELAY_MS = 10;

const inside = (el: Element | null, selector: string) => Boolean(el?.closest?.(selector));

export interface TextItemEditorProps {
  item: TextItem;
  /** Screen pixels per item unit, and where the item's baseline start is on screen. */
  scale: number;
  baselineOnScreen: { x: number; y: number };
  /** Typed so far; the host keeps it. */
  value: string;
  onInput: (value: string) => void;
  /** A commit request; `leaveTool` after Escape. */
  onCommit: (leaveTool: boolean) => void;
  selectAll?: boolean;
}

export function TextItemEditor({
  item,
  scale,
  baselineOnScreen,
  value,
  onInput,
  onCommit,
  selectAll,
}: TextItemEditorProps) {
  const ref = useRef<HTMLTextAreaElement | null>(null);
  const commitRef = useRef(onCommit);
  commitRef.current = onCommit;
  useEffect(() => {
    const timer = setTimeout(() => {
      ref.current?.focus();
      if (selectAll) ref.current?.select();
    }, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [item.id, selectAll]);
  const box = textItemEditorBox(value, item.fontSize, scale, baselineOnScreen);
  const style: CSSProperties = {
    position: 'absolute',
    left: box.left,
    top: box.top,
    width: box.width,
    height: box.height,
    font: `${item.italic ? 'italic ' : ''}${item.bold ? 'bold ' : ''}${box.fontPx}px ${item.fontFamily}`,
    lineHeight: 1.2,
    textDecoration:
      [item.underline && 'underline', item.strikethrough && 'line-through'].filter(Boolean).join(' ') || 'none',
    textAlign: item.textAlign ?? 'left',
    color: item.color,
    background: 'transparent',
    padding: 0,
    border: 'none',
    margin: 0,
    outline: 'none',
    resize: 'none',
    overflow: 'hidden',
    caretColor: '#5BB598',
    zIndex: 10001,
  };
  return (
    <textarea
      ref={ref}
      className="floating-text-editor"
      value={value}
      placeholder="Type something..."
      spellCheck={false}
      autoComplete="off"
      autoCorrect="off"
      style={style}
      onChange={(e) => onInput(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && !e.shiftKey) {
          e.preventDefault();
          onCommit(false);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          onCommit(true);
        }
      }}
      onBlur={(e) => {
        if (inside(e.relatedTarget as Element | null, KEEPS_TEXT_FOCUS)) return;
        setTimeout(() => {
          const el = ref.current;
          if (!el || document.activeElement === el) return;
          if (inside(document.activeElement, TAKES_FOCUS_BACK)) el.focus();
          else commitRef.current(false);
        }, BLUR_GRACE_MS);
      }}
    />
  );
}

export interface ShapeTextEditorProps {
  shape: ShapeItem;
  /** The shape's box on screen and the view scale. */
  screenBox: { x: number; y: number; width: number; height: number };
  scale: number;
  onCommit: (buffer: string) => void;
  variant?: 'editor' | 'whiteboard';
}

export function ShapeTextEditor({ shape, screenBox, scale, onCommit, variant = 'editor' }: ShapeTextEditorProps) {
  const [buffer, setBuffer] = useState(shape.text ?? '');
  const ref = useRef<HTMLTextAreaElement | null>(null);
  const committed = useRef(false);
  const commit = () => {
    if (committed.current) return;
    committed.current = true;
    onCommit(buffer);
  };
  const commitRef = useRef(commit);
  commitRef.current = commit;
  useEffect(() => {
    const timer = setTimeout(() => {
      const el = ref.current;
      if (!el) return;
      el.focus();
      el.setSelectionRange(el.value.length, el.value.length);
    }, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [shape.id]);
  const field = shapeTextEditorBox(shape.type, screenBox.width, screenBox.height);
  const a = (shape.textFontSize ?? defaultShapeTextSize(shape)) * scale;
  const top = shapeTextTopPadding(buffer, field.width, field.height, a);
  const style: CSSProperties = {
    position: 'absolute',
    left: screenBox.x + field.left,
    top: screenBox.y + field.top,
    width: field.width,
    height: field.height,
    paddingTop: top,
    boxSizing: 'border-box',
    font: `${shape.textItalic ? 'italic ' : ''}${shape.textBold ? 700 : 500} ${a}px ${shape.textFontFamily ?? 'Inter, sans-serif'}`,
    lineHeight: 1.25,
    textDecoration:
      [shape.textUnderline && 'underline', shape.textStrikethrough && 'line-through'].filter(Boolean).join(' ') ||
      'none',
    textAlign: shape.textAlign ?? 'center',
    color: shape.textColor ?? '#000000',
    background: 'transparent',
    caretColor: variant === 'whiteboard' ? '#10B981' : theme.color.accent,
    border: 'none',
    outline: 'none',
    overflow: 'hidden',
    resize: 'none',
  };
  return (
    <>
      {shape.textBackgroundColor && (
        <div
          aria-hidden="true"
          style={{
            ...style,
            color: 'transparent',
            pointerEvents: 'none',
            whiteSpace: 'pre-wrap',
            overflowWrap: 'anywhere',
          }}
        >
          <span
            style={{
              background: shape.textBackgroundColor,
              boxDecorationBreak: 'clone',
              WebkitBoxDecorationBreak: 'clone',
            }}
          >
            {buffer}
          </span>
        </div>
      )}
      <textarea
        ref={ref}
        className="floating-shape-text-editor"
        value={buffer}
        spellCheck={false}
        style={style}
        onChange={(e) => setBuffer(e.target.value)}
        onKeyDown={(e) => {
          if ((e.key === 'Enter' && !e.shiftKey) || e.key === 'Escape') {
            e.preventDefault();
            commit();
          }
        }}
        onBlur={(e) => {
          if (inside(e.relatedTarget as Element | null, KEEPS_SHAPE_FOCUS)) return;
          setTimeout(() => {
            const el = ref.current;
            if (!el || document.activeElement === el) return;
            const dialogOpen = Boolean(document.querySelector('.text-color-picker-dialog, .color-picker-dialog'));
            if (dialogOpen || inside(document.activeElement, SHAPE_TAKES_FOCUS_BACK)) el.focus();
            else commitRef.current();
          }, BLUR_GRACE_MS);
        }}
      />
    </>
  );
}
