import { describe, expect, it } from 'vitest';
import { createShapeReporter, opaqueRects, type ShapeRect } from './overlayShape';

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
    let boxes: ShapeRect[] = [];
    const queued: (() => void)[] = [];
    const reporter = createShapeReporter({
      canvases: () => [],
      controls: () => boxes,
      send: (rects) => {
        sent.push(rects);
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
    return { reporter, sent, setBoxes: (b: ShapeRect[]) => (boxes = b), flush };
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
