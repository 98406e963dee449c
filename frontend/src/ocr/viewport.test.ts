import { describe, expect, it } from 'vitest';
import { panZoomViewportRect, scrollViewportRect, visibleSourceRect } from './viewport';

describe('the visible part of an image', () => {
  it.each([
    ['scrolled at scale 0.5', [100, 50, 800, 600, 0.5], { x: 200, y: 100, width: 1600, height: 1200 }],
    ['no scale', [0, 0, 800, 600, 0], null],
    ['no client width', [0, 0, 0, 600, 1], null],
  ] as const)('scroll area, %s', (_, args, expected) => {
    expect(scrollViewportRect(...(args as unknown as Parameters<typeof scrollViewportRect>))).toEqual(expected);
  });

  it.each([
    ['panned and zoomed', [1000, 500, 2, -200, 100], { x: 100, y: -50, width: 500, height: 250 }],
    ['zoom 0', [1000, 500, 0, 0, 0], null],
    ['no view height', [1000, 0, 1, 0, 0], null],
  ] as const)('board, %s', (_, args, expected) => {
    expect(panZoomViewportRect(...(args as unknown as Parameters<typeof panZoomViewportRect>))).toEqual(expected);
  });

  const view = { x: 0, y: 0, width: 1000, height: 1000 };
  it.each([
    [
      'an image half outside covers its visible half in source pixels',
      [500, 100, 1000, 200, 2000, 400, view],
      { x: 0, y: 0, width: 1000, height: 400 },
    ],
    ['an image entirely outside', [1200, 100, 100, 100, 200, 200, view], null],
    ['an image touching only at an edge', [1000, 0, 100, 100, 200, 200, view], null],
    [
      'no source size: the placed size stands in',
      [-50, -50, 100, 100, 0, 0, view],
      { x: 50, y: 50, width: 50, height: 50 },
    ],
    ['a placed size of 0', [0, 0, 0, 100, 10, 10, view], null],
    ['no viewport', [0, 0, 10, 10, 10, 10, null], null],
  ] as const)('%s', (_, args, expected) => {
    expect(visibleSourceRect(...(args as unknown as Parameters<typeof visibleSourceRect>))).toEqual(expected);
  });
});
