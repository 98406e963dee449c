// Layout rules of the tool popups (effects, shapes, spotlight) that need no DOM.
import { isApple } from '../../core';
import type { PlacementRect, Side } from '../panels';

/** The two key badges of an effect row: the modifier, then the tool's letter. */
export function effectKeyBadges(key: string, platform: string): [string, string] {
  return [isApple(platform) ? '⌘' : 'SHIFT', key];
}

const intersects = (a: PlacementRect, b: PlacementRect): boolean =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/**
 * What a tool popup is placed against. A host that knows where the tool's subject sits passes it
 * as `anchorRect`; when that overlaps the area the popup must keep clear of (a selection, a
 * toolbar), the anchor grows vertically over that area too, so that placing the popup above or
 * below the anchor also clears the area. Without a rectangle the popup hangs on the tool button.
 */
export function toolPopupAnchor(
  anchorRect: PlacementRect | null | undefined,
  avoidRect: PlacementRect | null | undefined,
  buttonRect: PlacementRect | null | undefined,
): PlacementRect | null {
  if (!anchorRect) return buttonRect ?? null;
  if (!avoidRect || !intersects(anchorRect, avoidRect)) return anchorRect;
  const top = Math.min(anchorRect.y, avoidRect.y);
  const bottom = Math.max(anchorRect.y + anchorRect.height, avoidRect.y + avoidRect.height);
  return { x: anchorRect.x, y: top, width: anchorRect.width, height: bottom - top };
}

/** The share of a slider's track left of its thumb, 0..1 even for values out of range. */
export function sliderFill(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.max(0, Math.min(1, (value - min) / (max - min)));
}

/**
 * The edge carrying the notch. Popups beside a vertical tool strip open to its right and point
 * left; every other host opens them above the button.
 */
export const notchEdge = (preferredSide: Side): 'left' | 'bottom' => (preferredSide === 'right' ? 'left' : 'bottom');
