import { describe, expect, it } from 'vitest';
import { createHoverTracker, hitTestBoxes } from './hover';
import { regionBoxes } from './canvasBoxes';
import { admittedEntry } from './entries';

const box = (regionId: string, left: number, top: number, width = 10, height = 10) => ({
  sourceKey: 's',
  regionId,
  left,
  top,
  width,
  height,
});

function manualFrames() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  return {
    request: (cb: () => void) => {
      waiting.set(next, cb);
      return next++;
    },
    cancel: (h: number) => void waiting.delete(h),
    flush: () => {
      const due = [...waiting.values()];
      waiting.clear();
      due.forEach((cb) => cb());
    },
    get pending() {
      return waiting.size;
    },
  };
}

describe('hit testing and hover', () => {
  it('the later of two overlapping boxes wins, edges included', () => {
    const boxes = [box('a', 0, 0), box('b', 5, 5)];
    expect(hitTestBoxes(boxes, 7, 7)?.regionId).toBe('b');
    expect(hitTestBoxes(boxes, 2, 2)?.regionId).toBe('a');
    expect(hitTestBoxes(boxes, 10, 0)?.regionId).toBe('a');
    expect(hitTestBoxes(boxes, 16, 16)).toBeNull();
  });

  it('tests once per frame with the latest point; leave cancels and reports null; dispose reports nothing', () => {
    const frames = manualFrames();
    const tested: number[][] = [];
    const seen: (string | null)[] = [];
    const boxes = [box('a', 0, 0)];
    const tracker = createHoverTracker(
      (x, y) => {
        tested.push([x, y]);
        return hitTestBoxes(boxes, x, y);
      },
      (b) => seen.push(b?.regionId ?? null),
      frames,
    );
    tracker.move(1, 1);
    tracker.move(50, 50);
    tracker.move(3, 3);
    expect(frames.pending).toBe(1);
    frames.flush();
    expect(tested).toEqual([[3, 3]]);
    expect(seen).toEqual(['a']);
    tracker.move(60, 60);
    tracker.leave();
    frames.flush();
    expect(seen).toEqual(['a', null]);
    tracker.move(1, 1);
    tracker.dispose();
    frames.flush();
    expect(seen).toEqual(['a', null]);
  });
});

describe('boxes of an entry', () => {
  const entry = {
    ...admittedEntry('s', 'f', { imageWidth: 200, imageHeight: 100 }, undefined, false),
    regions: [{ id: 'r', text: 'x', confidence: 1, rect: { x: 10, y: 20, width: 3, height: 5 }, points: [] }],
  };
  it('a 3 x 5 region at scale 1 is an 8 x 8 box at its corner', () => {
    expect(regionBoxes(entry, { left: 0, top: 0, width: 200, height: 100 })).toEqual([box('r', 10, 20, 8, 8)]);
  });
  it('placed images scale by display over source size and shift by their position', () => {
    const [b] = regionBoxes(entry, {
      left: 100,
      top: 50,
      width: 400,
      height: 200,
      sourceWidth: 200,
      sourceHeight: 100,
    });
    expect(b).toMatchObject({ left: 120, top: 90, width: 8, height: 10 });
  });
  it('an image of unknown size adds no boxes', () => {
    expect(regionBoxes({ ...entry, imageWidth: 0 }, { left: 0, top: 0, width: 10, height: 10 })).toEqual([]);
  });
});
