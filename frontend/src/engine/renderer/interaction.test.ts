import { describe, expect, it } from 'vitest';
import { shapeAt } from '../model/testing';
import { shapesShowingPorts } from './interaction';

describe('shapes that show their ports while a connector is drawn', () => {
  const visible = { x: -200, y: -200, width: 1200, height: 1000 };
  it.each([
    ['inside the view', { x: 100, y: 100 }, true],
    ['far to the right', { x: 5000, y: 100 }, false],
    ['far above', { x: 100, y: -3000 }, false],
    // The box starts past the area, but turned by 45 degrees its corner reaches back in.
    ['turned, reaching back in', { x: 1010, y: 100, width: 20, height: 400, rotation: 45 }, true],
    ['a callout inside the view', { x: 100, y: 100, type: 'callout' as const }, false],
  ])('%s', (_, over, shown) => {
    expect(shapesShowingPorts([shapeAt('s', 1, over)], visible)).toHaveLength(shown ? 1 : 0);
  });

  it('shows every shape but callouts without a camera', () => {
    const shapes = [shapeAt('a', 1, { x: 1e6 }), shapeAt('b', 2, { type: 'callout' })];
    expect(shapesShowingPorts(shapes, null).map((s) => s.id)).toEqual(['a']);
  });
});
