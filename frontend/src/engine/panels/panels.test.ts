import { describe, expect, it } from 'vitest';
import { applyDragOffset, clampDragMovement } from './dragGrip';
import { getResizeCursor, getToolCursor } from './cursors';
import { computePlacement, placeWithinBoundary } from './placement';

const viewport = { width: 1000, height: 800 };
const panel = { width: 300, height: 200 };

describe('computePlacement', () => {
  it.each([
    ['fits below', { x: 100, y: 100, width: 50, height: 20 }, 'bottom', { side: 'bottom', x: 100, y: 128, fits: true }],
    [
      'flips to the top near the bottom edge',
      { x: 100, y: 700, width: 50, height: 20 },
      'bottom',
      { side: 'top', x: 100, y: 492, fits: true },
    ],
    [
      'pushed left to keep 12 from the right edge',
      { x: 980, y: 100, width: 10, height: 20 },
      'bottom',
      { side: 'bottom', x: 688, y: 128 },
    ],
    [
      'tries the opposite, then the cross sides',
      { x: 10, y: 300, width: 20, height: 20 },
      'left',
      { side: 'right', x: 38, y: 300 },
    ],
  ])('%s', (_name, anchor, side, expected) => {
    expect(computePlacement(anchor, panel, viewport, side as 'bottom' | 'left')).toMatchObject(expected);
  });

  it('goes to the roomiest side and shrinks to it when it fits nowhere', () => {
    const tall = { width: 300, height: 700 };
    const p = computePlacement({ x: 400, y: 300, width: 100, height: 100 }, tall, viewport, 'bottom');
    // Too tall above and below, so the first cross side that holds it.
    expect(p).toMatchObject({ side: 'right', fits: true, maxWidth: 300, maxHeight: 700, x: 508, y: 88 });
    const short = computePlacement({ x: 0, y: 350, width: 1000, height: 100 }, tall, viewport, 'bottom');
    expect(short).toMatchObject({ side: 'bottom', fits: false, maxHeight: 330, y: 458 });
  });

  it('aligns centre and end across the axis', () => {
    const anchor = { x: 400, y: 100, width: 100, height: 20 };
    expect(computePlacement(anchor, panel, viewport, 'bottom', 'center').x).toBe(300);
    expect(computePlacement(anchor, panel, viewport, 'bottom', 'end').x).toBe(200);
  });
});

describe('placeWithinBoundary', () => {
  const anchor = { x: 100, y: 300, width: 50, height: 20 };
  it('moves to the top when an avoid box covers the space below', () => {
    const p = placeWithinBoundary({
      anchor,
      size: panel,
      window: viewport,
      avoidRects: [{ x: 0, y: 320, width: 1000, height: 480 }],
    });
    expect(p.side).toBe('top');
  });

  it('ignores overlaps of 4 pixels or less and keeps the preferred side when all sides overlap', () => {
    const slight = placeWithinBoundary({
      anchor,
      size: panel,
      window: viewport,
      avoidRects: [{ x: 0, y: 524, width: 1000, height: 100 }],
    });
    expect(slight.side).toBe('bottom');
    const everywhere = placeWithinBoundary({
      anchor,
      size: panel,
      window: viewport,
      avoidRects: [{ x: 0, y: 0, width: 1000, height: 800 }],
    });
    expect(everywhere.side).toBe('bottom');
  });

  it('keeps inside the boundary and answers in window coordinates', () => {
    const p = placeWithinBoundary({
      anchor: { x: 600, y: 100, width: 10, height: 10 },
      size: panel,
      window: viewport,
      boundary: { x: 200, y: 50, width: 500, height: 700 },
    });
    expect(p).toMatchObject({ side: 'bottom', x: 200 + 500 - 12 - 300, y: 118 });
  });
});

describe('drag grip', () => {
  const rect = { left: 100, top: 100, right: 400, bottom: 300 };
  it('keeps a dragged panel 8 pixels inside the window', () => {
    expect(clampDragMovement({ dx: -500, dy: -500 }, rect, viewport)).toEqual({ dx: -92, dy: -92 });
    expect(clampDragMovement({ dx: 900, dy: 900 }, rect, viewport)).toEqual({ dx: 592, dy: 492 });
    expect(clampDragMovement({ dx: 10, dy: -10 }, rect, viewport)).toEqual({ dx: 10, dy: -10 });
  });

  it('appends its translation to an existing transform', () => {
    expect(applyDragOffset({ transform: 'scale(2)' }, { dx: 3, dy: 4 })).toEqual({
      transform: 'scale(2) translate(3px, 4px)',
    });
    expect(applyDragOffset({ transform: 'none' }, { dx: 3, dy: 4 })).toEqual({ transform: 'translate(3px, 4px)' });
    const style = { color: 'red' };
    expect(applyDragOffset(style, null)).toBe(style);
  });
});

describe('cursors', () => {
  it.each([
    ['n', 0, 'ns-resize'],
    ['n', 90, 'ew-resize'],
    ['ne', 0, 'nesw-resize'],
    ['se', 0, 'nwse-resize'],
    ['w', -90, 'ns-resize'],
    ['n', 337.5, 'ns-resize'],
    ['n', 337.4, 'nwse-resize'],
    ['e', 337.5, 'ew-resize'],
    ['bogus', 0, 'default'],
  ])('%s turned %d -> %s', (handle, rotation, expected) => {
    expect(getResizeCursor(handle, rotation)).toBe(expected);
  });

  it('shows the marker above pen width 8 and hides the system cursor for drawing tools', () => {
    expect(getToolCursor('pen', 9).cursor).toContain(' 3 32,');
    expect(getToolCursor('pen', 8).cursor).toContain(' 3 20,');
    expect(getToolCursor('highlighter', 12).hideSystemCursor).toBe(true);
    expect(getToolCursor('select', 4)).toEqual({ cursor: 'default', hideSystemCursor: false });
    expect(getToolCursor('spotlight', 4).cursor).toMatch(/12 12, crosshair$/);
    expect(getToolCursor('rectangle', 4).cursor).toBe('crosshair');
  });
});
