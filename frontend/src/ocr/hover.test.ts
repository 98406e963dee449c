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

describe('boxes on a turned picture', () => {
  it('turn with the picture: a press lands on the text where it is drawn, not where it would be unturned', () => {
    const entry = {
      sourceKey: 'whiteboard-image:a',
      imageWidth: 200,
      imageHeight: 100,
      regions: [{ id: 'r1', text: 'hello', confidence: 1, rect: { x: 150, y: 0, width: 50, height: 20 } }],
    };
    // A 200 × 100 picture at (0, 0), turned 30° clockwise about its centre (100, 50).
    const [b] = regionBoxes(entry as never, { left: 0, top: 0, width: 200, height: 100, rotation: 30 });
    expect(b).toMatchObject({ rotation: 30, pivotX: 100, pivotY: 50 });
    const turn = (x: number, y: number) => {
      const a = (30 * Math.PI) / 180;
      return [
        100 + (x - 100) * Math.cos(a) - (y - 50) * Math.sin(a),
        50 + (x - 100) * Math.sin(a) + (y - 50) * Math.cos(a),
      ];
    };
    // The middle of the region, turned, is on the box.
    const [mx, my] = turn(175, 10);
    expect(hitTestBoxes([b], mx, my)).toBe(b);
    // Its unturned place, now outside the drawn text, is not.
    expect(hitTestBoxes([b], 195, 2)).toBeNull();
    // Unturned boxes are as before.
    const [flat] = regionBoxes(entry as never, { left: 0, top: 0, width: 200, height: 100 });
    expect(flat.rotation).toBeUndefined();
    expect(hitTestBoxes([flat], 175, 10)).toBe(flat);
  });
});
