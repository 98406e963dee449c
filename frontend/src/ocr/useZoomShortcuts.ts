// Ctrl with +, - or 0 zooms the canvas instead of the page.
import { useEffect, useRef } from 'react';
import { getZoomKeyAction, isEditableTarget } from '../engine/keys';

interface ZoomShortcutOptions {
  onZoomIn(): void;
  onZoomOut(): void;
  onZoomReset(): void;
  enabled?: boolean;
  /** True lets the key pass, e.g. while a shape's text is being edited. */
  shouldSkip?(e: KeyboardEvent): boolean;
}

/** Handles one key; true when it was a zoom key and is used up. */
function handleZoomKey(e: KeyboardEvent, o: ZoomShortcutOptions): boolean {
  if (o.shouldSkip?.(e) || isEditableTarget(e.target)) return false;
  const action = getZoomKeyAction(e);
  if (!action) return false;
  e.preventDefault();
  e.stopPropagation();
  if (action === 'in') o.onZoomIn();
  else if (action === 'out') o.onZoomOut();
  else o.onZoomReset();
  return true;
}

export function useZoomShortcuts(options: ZoomShortcutOptions): void {
  const ref = useRef(options);
  ref.current = options;
  const enabled = options.enabled ?? true;
  useEffect(() => {
    if (!enabled) return;
    const onKey = (e: KeyboardEvent) => void handleZoomKey(e, ref.current);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [enabled]);
}
