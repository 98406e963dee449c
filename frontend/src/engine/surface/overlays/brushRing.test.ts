import { describe, expect, it } from 'vitest';
import { testStore } from '../../store/testing';
import { ringFor } from './brushRing';

describe('brush ring', () => {
  const store = testStore('whiteboard');
  store.addWhiteboardImage({
    type: 'image',
    x: 0,
    y: 0,
    width: 100,
    height: 100,
    rotation: 0,
    opacity: 100,
    dataUrl: 'data:,',
  } as never);
  const state = store.getState();

  it.each([
    ['blur', { x: 50, y: 50 }, 'rgba(59, 130, 246, 0.5)', false],
    ['blur', { x: 500, y: 50 }, '#ef4444', true],
    ['redact', { x: 10, y: 10 }, 'rgba(0, 0, 0, 0.5)', false],
  ])('%s at %j has a %s border (cross %s)', (tool, p, colour, cross) => {
    const ring = ringFor(tool, 'full', 20, state, p, 2)!;
    expect(ring.border).toContain(colour);
    expect(ring.cross).toBe(cross);
    expect(ring.diameter).toBe(state.effectDefaults.strokeWidth * 2);
  });

  it('without a free camera an effect draws anywhere, so its ring keeps its colour outside images', () => {
    const ring = ringFor('pixelate', 'full', 20, state, { x: 500, y: 50 }, 0.5, false)!;
    expect(ring).toMatchObject({ border: '1px solid rgba(168, 85, 247, 0.5)', cross: false });
    expect(ring.diameter).toBe(state.effectDefaults.strokeWidth * 0.5);
  });

  it('pen rings scale with the zoom; the partial eraser ring keeps its screen size; select shows none', () => {
    expect(ringFor('pen', 'full', 20, state, { x: 0, y: 0 }, 3)!.diameter).toBe(state.penDefaults.width * 3);
    expect(ringFor('eraser', 'partial', 20, state, { x: 0, y: 0 }, 3)!.diameter).toBe(40);
    expect(ringFor('eraser', 'full', 20, state, { x: 0, y: 0 }, 3)).toBeNull();
    expect(ringFor('select', 'full', 20, state, { x: 0, y: 0 }, 3)).toBeNull();
  });
});
