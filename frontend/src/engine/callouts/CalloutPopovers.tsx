// The two hosts of the callout options: the tool strip's popover (defaults for new callouts) and
// the floating options of a selected callout.
import { useEffect, useRef, useState, type CSSProperties, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useDragGrip, useSmartPlacement, type Side } from '../panels';
import { useShapesOf } from '../store/ShapeContext';
import { useToolOf } from '../tools/ToolContext';
import { CalloutOptions } from './CalloutOptions';
import {
  CALLOUT_RESET_NOTICE,
  selectedCalloutPatch,
  type CalloutOptionsPatch,
  type CalloutOptionsValue,
} from './options';
import { theme } from '../../theme/tokens';

const FRAME: CSSProperties = {
  width: 280,
  padding: 12,
  background: '#FFFFFF',
  border: '1px solid #72C0A6',
  borderRadius: theme.radius.medium,
  boxShadow: '0px 1px 4px rgba(12, 12, 13, 0.1), 0px 1px 4px rgba(12, 12, 13, 0.05)',
};

export interface CalloutToolPopoverProps {
  anchorRef: RefObject<HTMLElement | null>;
  value: CalloutOptionsValue;
  onChange: (patch: CalloutOptionsPatch) => void;
  onResetNumbering?: () => void;
  onClose: () => void;
  preferredSide?: Side;
  /** The whiteboard moves it by the options' grip; the editor's tool strip by its background. */
  variant?: 'editor' | 'whiteboard';
}

export function CalloutToolPopover({
  anchorRef,
  value,
  onChange,
  onResetNumbering,
  onClose,
  preferredSide = 'top',
  variant = 'editor',
}: CalloutToolPopoverProps) {
  const ref = useRef<HTMLDivElement | null>(null);
  const dragging = useRef(false);
  const [moved, setMoved] = useState(false);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const place = useSmartPlacement({
    isOpen: true,
    getAnchorRect: () => {
      const r = anchorRef.current?.getBoundingClientRect();
      return r ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
    },
    preferredSide,
    preferredAlign: 'center',
    gap: 12,
    margin: 12,
  });
  const grip = useDragGrip({ panelRef: ref });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      closeRef.current();
    };
    const onPress = (e: MouseEvent) => {
      const t = e.target as Node;
      if (dragging.current || ref.current?.contains(t) || anchorRef.current?.contains(t)) return;
      // A colour popover of the options lives in its own layer.
      if ((t as HTMLElement).closest?.('[data-callout-colour-popover]')) return;
      closeRef.current();
    };
    window.addEventListener('keydown', onKey, true);
    const timer = setTimeout(() => document.addEventListener('mousedown', onPress), 0);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      clearTimeout(timer);
      document.removeEventListener('mousedown', onPress);
    };
  }, [anchorRef]);
  const notch = variant === 'editor' && moved;
  const backgroundDrag =
    variant === 'editor'
      ? {
          onPointerDown: (e: React.PointerEvent<HTMLElement>) => {
            if ((e.target as HTMLElement).closest('button, input')) return;
            setMoved(true);
            grip.gripHandlers.onPointerDown(e);
          },
          onPointerMove: grip.gripHandlers.onPointerMove,
          onPointerUp: grip.gripHandlers.onPointerUp,
        }
      : {};
  return createPortal(
    <div
      ref={(el) => {
        ref.current = el;
        place.floatingRef(el);
      }}
      {...backgroundDrag}
      style={{ ...FRAME, ...grip.applyTo(place.style), zIndex: 10300 }}
    >
      {notch && (
        <span
          style={{
            position: 'absolute',
            width: 10,
            height: 10,
            background: '#FFFFFF',
            borderRight: '1px solid #72C0A6',
            borderBottom: '1px solid #72C0A6',
            ...(preferredSide === 'right'
              ? { left: -6, top: '50%', transform: 'translateY(-50%) rotate(135deg)' }
              : { bottom: -6, left: '50%', transform: 'translateX(-50%) rotate(45deg)' }),
          }}
        />
      )}
      <CalloutOptions
        value={value}
        onChange={onChange}
        onResetNumbering={onResetNumbering}
        onVariantDragActiveChange={(active) => (dragging.current = active)}
        gripHandlers={variant === 'whiteboard' ? grip.gripHandlers : undefined}
        colorPickerPlacement="toolbar"
      />
    </div>,
    document.body,
  );
}

export interface SelectedCalloutPopoverProps {
  calloutId: string;
  position: { x: number; y: number };
  /** Shows the numbering-reset notice (the page's toasts). */
  notify?: (text: string) => void;
  variant?: 'editor' | 'whiteboard';
}

export function SelectedCalloutPopover({
  calloutId,
  position,
  notify,
  variant = 'whiteboard',
}: SelectedCalloutPopoverProps) {
  const store = useShapesOf(variant);
  const tool = useToolOf(variant);
  const ref = useRef<HTMLDivElement | null>(null);
  const place = useSmartPlacement({
    isOpen: true,
    getAnchorRect: () => ({ x: position.x, y: position.y, width: 0, height: 0 }),
    preferredSide: 'top',
    preferredAlign: 'center',
    gap: 20,
    margin: 12,
  });
  const callout = store.shapes.find((s) => s.id === calloutId);
  if (!callout) return null;
  const value: CalloutOptionsValue = {
    mode: callout.calloutMode ?? 'number',
    variant: callout.calloutVariant ?? 'number',
    color: callout.calloutColor,
    startingNumber: tool.calloutDefaults.startingNumber,
  };
  const onChange = (patch: CalloutOptionsPatch) => {
    if (patch.startingNumber !== undefined) tool.updateCalloutDefaults({ startingNumber: patch.startingNumber + 1 });
    store.updateShape(callout.id, selectedCalloutPatch(callout, patch), 'record');
  };
  const reset = () => {
    tool.updateCalloutDefaults({ startingNumber: 1 });
    store.resetCalloutNumbering(1);
    notify?.(CALLOUT_RESET_NOTICE);
  };
  return createPortal(
    <div
      ref={(el) => {
        ref.current = el;
        place.floatingRef(el);
      }}
      style={{ ...FRAME, ...place.style, zIndex: 10200 }}
    >
      <CalloutOptions value={value} onChange={onChange} onResetNumbering={reset} />
    </div>,
    document.body,
  );
}
