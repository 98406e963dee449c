import { describe, expect, it } from 'vitest';
import { afterFrames, createShapeReporter, FRAME_WAIT_MS, opaqueRects, type ShapeRect } from './overlayShape';

/** An RGBA image from rows of '#' (opaque), '+' (a faint antialiased fringe) and '.' (clear). */
function image(rows: string[]) {
  const width = rows[0].length;
  const data = new Uint8ClampedArray(width * rows.length * 4);
  rows.forEach((row, y) =>
    [...row].forEach((c, x) => (data[(y * width + x) * 4 + 3] = c === '#' ? 255 : c === '+' ? 40 : 0)),
  );
  return { data, width, height: rows.length };
}

const sorted = (rects: ShapeRect[]) => [...rects].sort((a, b) => a[1] - b[1] || a[0] - b[0]);

describe('opaqueRects', () => {
  it.each<[string, string[], number, ShapeRect[]]>([
    ['nothing drawn gives no rectangle at all', ['....', '....'], 1, []],
    ['a filled block is one rectangle', ['.##.', '.##.', '.##.'], 1, [[1, 0, 2, 3]]],
    ['faint fringes are left out', ['+##+', '+##+'], 1, [[1, 0, 2, 2]]],
    [
      'a diagonal keeps to its pixels, not its box',
      ['#...', '.#..', '..#.'],
      1,
      [
        [0, 0, 1, 1],
        [1, 1, 1, 1],
        [2, 2, 1, 1],
      ],
    ],
    [
      'a hollow frame is its edges, the middle stays out',
      ['####', '#..#', '####'],
      1,
      [
        [0, 0, 4, 1],
        [0, 1, 1, 1],
        [3, 1, 1, 1],
        [0, 2, 4, 1],
      ],
    ],
    ['device pixels come back as CSS pixels, rounded outwards', ['..##', '..##'], 2, [[1, 0, 1, 1]]],
  ])('%s', (_, rows, scale, want) => {
    const { data, width, height } = image(rows);
    expect(sorted(opaqueRects(data, width, height, scale))).toEqual(sorted(want));
  });
});

describe('createShapeReporter', () => {
  const setup = (answers: boolean[]) => {
    const sent: ShapeRect[][] = [];
    const holds: boolean[] = [];
    let boxes: ShapeRect[] = [];
    let hold = false;
    const queued: (() => void)[] = [];
    const reporter = createShapeReporter({
      canvases: () => [],
      controls: () => boxes,
      holds: () => hold,
      send: (rects, h) => {
        sent.push(rects);
        holds.push(h);
        return Promise.resolve(answers.shift() ?? true);
      },
      schedule: (run) => queued.push(run),
    });
    // Runs everything scheduled, and what that schedules in turn (the looks again once settled).
    const flush = async () => {
      for (let i = 0; i < 20 && queued.length > 0; i++) {
        queued.shift()!();
        await Promise.resolve();
        await Promise.resolve();
      }
    };
    return {
      reporter,
      sent,
      holds,
      setBoxes: (b: ShapeRect[]) => (boxes = b),
      setHold: (h: boolean) => (hold = h),
      flush,
    };
  };

  it('sends a change once, and nothing when what shows is the same', async () => {
    const { reporter, sent, setBoxes, flush } = setup([true, true, true]);
    reporter.changed();
    await flush();
    expect(sent).toEqual([[]]);
    setBoxes([[10, 10, 40, 20]]);
    reporter.changed();
    reporter.changed();
    await flush();
    reporter.changed();
    await flush();
    expect(sent).toEqual([[], [[10, 10, 40, 20]]]);
  });

  it('sends the same drawing again when the window comes to hold the pointer', async () => {
    const { reporter, sent, holds, setBoxes, setHold, flush } = setup([true, true, true]);
    setBoxes([[10, 10, 40, 20]]);
    reporter.changed();
    await flush();
    setHold(true);
    reporter.changed();
    await flush();
    reporter.changed();
    await flush();
    expect(sent).toEqual([[[10, 10, 40, 20]], [[10, 10, 40, 20]]]);
    expect(holds).toEqual([false, true]);
  });

  it('stops reading the page once the window needs no cut (a compositor blends it)', async () => {
    const { reporter, sent, setBoxes, flush } = setup([false]);
    reporter.changed();
    await flush();
    expect(reporter.needed).toBe(false);
    setBoxes([[0, 0, 5, 5]]);
    reporter.changed();
    await flush();
    expect(sent).toHaveLength(1);
  });
});

describe('afterFrames', () => {
  // A manual clock: timers by due time, frames only when the case gives them.
  const clock = () => {
    let now = 0;
    let timers: { at: number; run: () => void }[] = [];
    let frames: (() => void)[] = [];
    return {
      setTimeout: (run: () => void, ms: number) => timers.push({ at: now + ms, run }),
      requestAnimationFrame: (run: () => void) => frames.push(run),
      advance(ms: number) {
        now += ms;
        const due = timers.filter((t) => t.at <= now);
        timers = timers.filter((t) => t.at > now);
        due.forEach((t) => t.run());
      },
      frame() {
        const f = frames;
        frames = [];
        f.forEach((run) => run());
      },
    };
  };

  it.each([
    ['two frames come', 2, 50, 'run'],
    ['one frame only', 1, 50 + FRAME_WAIT_MS, 'late run'],
    ['no frame at all', 0, 50 + FRAME_WAIT_MS, 'late run'],
  ])('runs once, after the frames or without them: %s', (_name, frames, waited, want) => {
    const c = clock();
    const seen: string[] = [];
    afterFrames(
      () => seen.push('run'),
      50,
      c,
      () => seen.push('late'),
    );
    c.advance(49);
    expect(seen).toEqual([]);
    c.advance(1);
    for (let i = 0; i < frames; i++) c.frame();
    c.advance(waited - 50);
    c.advance(FRAME_WAIT_MS);
    c.frame();
    c.frame();
    expect(seen.join(' ')).toBe(want);
  });
});
