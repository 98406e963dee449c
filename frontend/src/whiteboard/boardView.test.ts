import { describe, expect, it } from 'vitest';
import { boardView } from './boardView';
import { INITIAL_VIEW, worldToScreen } from './camera';

// A size measured by the canvas area: [width, height, behind the veil].
type Seen = [number, number, boolean];
const LEFT_AT = { width: 1920, height: 976 };
const PANNED = { zoom: 1, panX: 40, panY: 90 };

/** The board shown at the work area and panned, then left (the launcher's size, veiled). */
function boardLeftPanned(): void {
  boardView.load(INITIAL_VIEW);
  boardView.measured({ width: 640, height: 376 }, true);
  boardView.measured(LEFT_AT, false);
  boardView.set(PANNED);
  boardView.measured({ width: 630, height: 18 }, true);
}

describe('the board view across entries', () => {
  // However a slow window manager orders the sizes of the next entry, and whether the veil is
  // already down at a passing one, the board ends at the size it was left at: it must be back in
  // the view the person left.
  it.each<[string, Seen[]]>([
    [
      'veil down at the work area',
      [
        [640, 376, true],
        [1920, 976, true],
        [1920, 976, false],
      ],
    ],
    [
      'veil down while the window still had its minimum size',
      [
        [640, 376, true],
        [640, 376, false],
        [1920, 976, false],
      ],
    ],
    [
      'the minimum applied late, after the work area was shown',
      [
        [1920, 976, true],
        [1920, 976, false],
        [640, 376, false],
        [1920, 976, false],
      ],
    ],
    [
      'first shown at the launcher size and grown in two steps',
      [
        [630, 18, false],
        [1280, 700, false],
        [1920, 976, false],
      ],
    ],
  ])('%s', (_, sizes) => {
    boardLeftPanned();
    for (const [width, height, veiled] of sizes) boardView.measured({ width, height }, veiled);
    expect(boardView.get()).toEqual(PANNED);
  });

  it('a person growing the shown board keeps the drawing against the top-left corner', () => {
    boardLeftPanned();
    boardView.measured(LEFT_AT, false);
    const before = worldToScreen(boardView.get(), LEFT_AT, 10, 10);
    const grown = { width: 2120, height: 1076 };
    boardView.measured(grown, false);
    expect(worldToScreen(boardView.get(), grown, 10, 10)).toEqual(before);
  });

  it("a board file's view is shown as recorded at whatever size first shows it", () => {
    boardLeftPanned();
    boardView.load({ zoom: 2, panX: -30, panY: 12 });
    boardView.measured({ width: 1280, height: 700 }, false);
    expect(boardView.get()).toEqual({ zoom: 2, panX: -30, panY: 12 });
  });
});
