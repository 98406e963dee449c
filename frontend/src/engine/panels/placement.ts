/** Window CSS pixels. */
export interface PlacementRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type Side = 'top' | 'bottom' | 'left' | 'right';
export type Align = 'start' | 'center' | 'end';

export interface Placement {
  x: number;
  y: number;
  side: Side;
  align: Align;
  maxWidth: number;
  maxHeight: number;
  fits: boolean;
}

export const DEFAULT_GAP = 8;
export const DEFAULT_MARGIN = 12;
/** Boxes overlapping by no more than this on an axis do not count as overlapping. */
export const AVOID_OVERLAP_SLACK = 4;

const OPPOSITE: Readonly<Record<Side, Side>> = { top: 'bottom', bottom: 'top', left: 'right', right: 'left' };
const CROSS: Readonly<Record<Side, readonly Side[]>> = {
  top: ['right', 'left'],
  bottom: ['right', 'left'],
  left: ['bottom', 'top'],
  right: ['bottom', 'top'],
};
export const SIDE_ORDER: readonly Side[] = ['top', 'bottom', 'left', 'right'];

const vertical = (side: Side) => side === 'top' || side === 'bottom';

function clamp(value: number, margin: number, extent: number, size: number): number {
  return Math.max(margin, Math.min(value, Math.max(margin, extent - margin - size)));
}

/** Puts a panel of `size` next to `anchor` inside a viewport of `viewport` size. */
export function computePlacement(
  anchor: PlacementRect,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
  preferredSide: Side = 'bottom',
  preferredAlign: Align = 'start',
  gap: number = DEFAULT_GAP,
  margin: number = DEFAULT_MARGIN,
  flipOrder?: readonly Side[],
): Placement {
  const sides = [
    preferredSide,
    ...(flipOrder ?? [OPPOSITE[preferredSide], ...CROSS[preferredSide]]).filter((s) => s !== preferredSide),
  ];
  const anchorRight = anchor.x + anchor.width;
  const anchorBottom = anchor.y + anchor.height;
  const space = (side: Side): number => {
    switch (side) {
      case 'top':
        return Math.max(0, anchor.y - gap - margin);
      case 'bottom':
        return Math.max(0, viewport.height - anchorBottom - gap - margin);
      case 'left':
        return Math.max(0, anchor.x - gap - margin);
      case 'right':
        return Math.max(0, viewport.width - anchorRight - gap - margin);
    }
  };
  const crossSpace = (side: Side) => Math.max(0, (vertical(side) ? viewport.width : viewport.height) - 2 * margin);

  let side: Side | null = null;
  for (const candidate of sides) {
    const along = vertical(candidate) ? size.height : size.width;
    const across = vertical(candidate) ? size.width : size.height;
    if (space(candidate) >= along && crossSpace(candidate) >= across) {
      side = candidate;
      break;
    }
  }
  const fits = side !== null;
  if (!side) {
    side = sides[0];
    for (const candidate of sides) if (space(candidate) > space(side)) side = candidate;
  }

  const maxWidth = vertical(side) ? Math.min(size.width, crossSpace(side)) : Math.min(size.width, space(side));
  const maxHeight = vertical(side) ? Math.min(size.height, space(side)) : Math.min(size.height, crossSpace(side));
  const width = maxWidth;
  const height = maxHeight;

  let x: number;
  let y: number;
  if (vertical(side)) {
    y = side === 'top' ? anchor.y - gap - height : anchorBottom + gap;
    y = clamp(y, margin, viewport.height, height);
    x =
      preferredAlign === 'start'
        ? anchor.x
        : preferredAlign === 'center'
          ? anchor.x + anchor.width / 2 - width / 2
          : anchorRight - width;
    x = clamp(x, margin, viewport.width, width);
  } else {
    x = side === 'left' ? anchor.x - gap - width : anchorRight + gap;
    x = clamp(x, margin, viewport.width, width);
    y =
      preferredAlign === 'start'
        ? anchor.y
        : preferredAlign === 'center'
          ? anchor.y + anchor.height / 2 - height / 2
          : anchorBottom - height;
    y = clamp(y, margin, viewport.height, height);
  }
  return { x, y, side, align: preferredAlign, maxWidth, maxHeight, fits };
}

/** Whether two boxes overlap by more than the slack on both axes. */
export function overlapsAvoided(p: PlacementRect, avoid: PlacementRect): boolean {
  return (
    p.x < avoid.x + avoid.width - AVOID_OVERLAP_SLACK &&
    p.x + p.width > avoid.x + AVOID_OVERLAP_SLACK &&
    p.y < avoid.y + avoid.height - AVOID_OVERLAP_SLACK &&
    p.y + p.height > avoid.y + AVOID_OVERLAP_SLACK
  );
}

export interface BoundedPlacementInput {
  anchor: PlacementRect;
  size: { width: number; height: number };
  window: { width: number; height: number };
  /** Defaults to the window. */
  boundary?: PlacementRect;
  avoidRects?: readonly PlacementRect[];
  preferredSide?: Side;
  preferredAlign?: Align;
  gap?: number;
  offset?: number;
  margin?: number;
}

/**
 * The full placement used by the editor's panels: inside the boundary cut to the window, trying
 * the preferred side and then every other side for one that keeps clear of the avoid boxes.
 * Coordinates in and out are window coordinates.
 */
export function placeWithinBoundary(input: BoundedPlacementInput): Placement {
  const win = input.window;
  const b = input.boundary ?? { x: 0, y: 0, width: win.width, height: win.height };
  const left = Math.max(0, b.x);
  const top = Math.max(0, b.y);
  const right = Math.min(win.width, b.x + b.width);
  const bottom = Math.min(win.height, b.y + b.height);
  const viewport = { width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
  const anchor = { ...input.anchor, x: input.anchor.x - left, y: input.anchor.y - top };
  const gap = (input.gap ?? DEFAULT_GAP) + (input.offset ?? 0);
  const margin = input.margin ?? DEFAULT_MARGIN;
  const preferred = input.preferredSide ?? 'bottom';
  const align = input.preferredAlign ?? 'start';
  const avoid = (input.avoidRects ?? []).map((r) => ({ ...r, x: r.x - left, y: r.y - top }));
  const order = [preferred, ...SIDE_ORDER.filter((s) => s !== preferred)];
  let chosen: Placement | null = null;
  let first: Placement | null = null;
  for (const side of order) {
    const p = computePlacement(anchor, input.size, viewport, side, align, gap, margin);
    first ??= p;
    const box = { x: p.x, y: p.y, width: p.maxWidth, height: p.maxHeight };
    if (!avoid.some((r) => overlapsAvoided(box, r))) {
      chosen = p;
      break;
    }
  }
  const p = chosen ?? (first as Placement);
  return { ...p, x: p.x + left, y: p.y + top };
}

/** Whether a new full-form placement differs enough from the stored one to replace it. */
export function placementMovedEnough(prev: Placement | null, next: Placement, minUpdateDelta: number): boolean {
  if (!prev) return true;
  if (prev.side !== next.side) return true;
  const delta =
    Math.abs(next.x - prev.x) +
    Math.abs(next.y - prev.y) +
    Math.abs(next.maxWidth - prev.maxWidth) +
    Math.abs(next.maxHeight - prev.maxHeight);
  return delta >= minUpdateDelta;
}

/** Whether a simple-form placement differs in any field that moves the panel. */
export function placementDiffers(prev: Placement | null, next: Placement): boolean {
  return (
    !prev ||
    prev.x !== next.x ||
    prev.y !== next.y ||
    prev.side !== next.side ||
    prev.maxWidth !== next.maxWidth ||
    prev.maxHeight !== next.maxHeight
  );
}
