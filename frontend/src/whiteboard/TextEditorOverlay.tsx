// The in-place editor of a text item or of a shape's text, placed over the canvas at the item's
// screen position and sized with the zoom.
import { useEffect, useRef } from 'react';
import type { SurfaceController } from '../engine/surface';

export function TextEditorOverlay({ controller }: { controller: SurfaceController }) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const editing = controller.text.editing;
  useEffect(() => {
    if (editing) setTimeout(() => ref.current?.focus(), 10);
  }, [editing?.id, editing]);
  if (!editing) return null;
  const state = controller.store.getState();
  const item = editing.kind === 'text' ? state.textItems.find((t) => t.id === editing.id) : state.shapes.find((s) => s.id === editing.id);
  if (!item) return null;
  const s = controller.scale;
  const at = controller.toScreen({ x: item.x, y: item.y });
  const fontSize = (editing.kind === 'text' ? (item as { fontSize: number }).fontSize : ((item as { textFontSize?: number }).textFontSize ?? 16)) * s;
  const box = editing.kind === 'shape' ? { width: (item as { width: number }).width * s, height: (item as { height: number }).height * s } : { width: Math.max(40, editing.buffer.length * fontSize * 0.6 + fontSize), height: fontSize * 1.4 * Math.max(1, editing.buffer.split('\n').length) };
  return (
    <textarea
      ref={ref}
      value={editing.buffer}
      onChange={(e) => controller.text.type(e.target.value)}
      onBlur={() => controller.text.commit(true)}
      onKeyDown={(e) => {
        if (e.key === 'Escape') controller.text.commit(true);
      }}
      style={{
        position: 'absolute',
        left: at.x,
        top: at.y,
        ...box,
        fontSize,
        lineHeight: 1.2,
        padding: 0,
        margin: 0,
        border: '1px dashed #359E92',
        background: 'transparent',
        outline: 'none',
        resize: 'none',
        overflow: 'hidden',
        textAlign: editing.kind === 'shape' ? 'center' : 'left',
        zIndex: 20,
      }}
    />
  );
}
