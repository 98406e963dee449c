// Dropping a priority or status variant onto the canvas of the page: one target per page.
import { calloutVariantSets } from '../geometry/callout';
import type { CalloutMode } from '../model';

export interface CalloutDropPayload {
  mode: CalloutMode;
  variant: string;
  color?: string;
}

type Handler = (payload: CalloutDropPayload, clientX: number, clientY: number) => boolean;
type RectGetter = () => { left: number; top: number; right: number; bottom: number } | null;

let handler: Handler | null = null;
let getRect: RectGetter | null = null;

/** A canvas registers itself when it mounts and (null, null) when it unmounts; the last one wins. */
export function registerCalloutDropTarget(next: Handler | null, rect?: RectGetter | null): void {
  handler = next;
  if (rect !== undefined) getRect = rect;
}

export function isOverCalloutDropTarget(clientX: number, clientY: number): boolean {
  const r = getRect?.();
  return Boolean(r && clientX >= r.left && clientX <= r.right && clientY >= r.top && clientY <= r.bottom);
}

export function tryCalloutDrop(payload: CalloutDropPayload, clientX: number, clientY: number): boolean {
  if (!isOverCalloutDropTarget(clientX, clientY)) return false;
  return handler ? handler(payload, clientX, clientY) : false;
}

const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

/**
 * The payload of a native drop, or null. Drops come from any application, so only a known mode
 * with a variant of its set (number mode takes none or "number") and a "#RRGGBB" colour, if any,
 * are accepted.
 */
export function parseCalloutDrop(data: DataTransfer | { getData(type: string): string }): CalloutDropPayload | null {
  const text = data.getData('application/callout-variant') || data.getData('text/plain');
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!parsed || typeof parsed !== 'object') return null;
  const { mode, variant, color } = parsed as Record<string, unknown>;
  if (mode !== 'number' && mode !== 'priority' && mode !== 'status') return null;
  if (color !== undefined && color !== null && (typeof color !== 'string' || !HEX_COLOUR.test(color))) return null;
  if (mode === 'number') {
    if (variant !== undefined && typeof variant !== 'string') return null;
  } else if (typeof variant !== 'string' || !calloutVariantSets[mode].some((v) => v.id === variant)) {
    return null;
  }
  return {
    mode,
    variant: typeof variant === 'string' ? variant : 'number',
    ...(typeof color === 'string' ? { color } : {}),
  };
}
