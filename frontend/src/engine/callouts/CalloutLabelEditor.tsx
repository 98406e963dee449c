import { useEffect, useRef, useState } from 'react';
import type { ShapeItem } from '../model';
import { calloutLabelFieldBox } from './labelEditing';
import { CALLOUT_FONT_FAMILY } from '../geometry/callout';
import { theme } from '../../theme/tokens';

const KEEPS_FOCUS = '.inline-text-toolbar, .text-color-picker-dialog, .color-picker-dialog, [data-color-picker]';
const BLUR_GRACE_MS = 150;

export interface CalloutLabelEditorProps {
  callout: ShapeItem;
  /** The callout's top-left on screen and the view scale. */
  at: { x: number; y: number };
  scale: number;
  /** Every keystroke (the host stores it without an undo step). */
  onInput: (buffer: string) => void;
  onEnd: (buffer: string) => void;
}

/** A single-line field over a callout's label. */
export function CalloutLabelEditor({ callout, at, scale, onInput, onEnd }: CalloutLabelEditorProps) {
  const [buffer, setBuffer] = useState(callout.text ?? '');
  const ref = useRef<HTMLInputElement | null>(null);
  const ended = useRef(false);
  const end = () => {
    if (ended.current) return;
    ended.current = true;
    onEnd(buffer);
  };
  const endRef = useRef(end);
  endRef.current = end;
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, [callout.id]);
  const box = calloutLabelFieldBox(callout, scale);
  const height = callout.height * scale;
  return (
    <input
      ref={ref}
      value={buffer}
      spellCheck={false}
      onChange={(e) => {
        setBuffer(e.target.value);
        onInput(e.target.value);
      }}
      onKeyDown={(e) => {
        if ((e.key === 'Enter' && !e.shiftKey) || e.key === 'Escape') {
          e.preventDefault();
          end();
        }
      }}
      onBlur={() =>
        setTimeout(() => {
          if (document.activeElement === ref.current) return;
          if (document.activeElement?.closest?.(KEEPS_FOCUS)) return;
          endRef.current();
        }, BLUR_GRACE_MS)
      }
      style={{
        position: 'absolute',
        left: at.x + box.left,
        top: at.y + (height - box.height) / 2,
        width: box.width,
        height: box.height,
        font: `500 ${box.fontPx}px ${CALLOUT_FONT_FAMILY}`,
        color: callout.calloutMode === 'status' ? '#FFFFFF' : (callout.textColor ?? theme.color.ink),
        background: 'transparent',
        border: 'none',
        outline: 'none',
        padding: 0,
        textAlign: 'left',
        whiteSpace: 'nowrap',
        zIndex: 10001,
      }}
    />
  );
}
