import { describe, expect, it } from 'vitest';
import { allDrawables } from '../model';
import { arrow, box, testStore } from '../store/testing';
import { resolvePress } from './pressResolution';

// Two shapes side by side and the selected connector between them, its end on the right
// shape's west port (on that shape's edge, so inside it).
function fixture() {
  const store = testStore('whiteboard');
  const a = store.addShape(box(0, 0, 100, 50));
  const b = store.addShape(box(300, 0, 100, 50));
  const c = store.addArrowStroke(
    arrow({
      startX: 100,
      startY: 25,
      endX: 300,
      endY: 25,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
    }),
  );
  store.selectArrowStroke(c);
  const at = (x: number, y: number, tool = 'select') => {
    const state = store.getState();
    const target = resolvePress(x, y, {
      state,
      drawables: allDrawables(state),
      index: store.spatialIndex,
      s: 1,
      tool,
      surface: 'whiteboard',
      toggling: false,
      secondClick: false,
      ports: true,
    });
    if (!target) return null;
    const id = 'item' in target ? target.item.id : 'shape' in target ? target.shape.id : null;
    const name = id === a ? 'a' : id === b ? 'b' : id === c ? 'connector' : id;
    return [target.kind, name, 'end' in target ? target.end : 'direction' in target ? target.direction : null];
  };
  return at;
}

describe('what a press grabs', () => {
  it.each([
    ["the connector's end inside its shape: the shape under it", [300, 25], 'select', ['item', 'b', null]],
    ['a port indicator away from the selected ends', [120.5, 25], 'select', ['port', 'a', 'e']],
    ["the connector's free-standing start, beside a port", [104, 25], 'select', ['end', 'connector', 'start']],
    ["the connector's body", [200, 25], 'select', ['move', 'connector', null]],
    ['the shapes tool on an unselected shape: that shape', [50, 10], 'shapes', ['item', 'a', null]],
    ['the pen on the body: nothing, the pen draws', [200, 25], 'pen', null],
    ['the text tool on a shape: nothing, the text tool edits', [50, 10], 'text', null],
  ] as const)('%s', (_, [x, y], tool, expected) => {
    expect(fixture()(x, y, tool)).toEqual(expected);
  });
});
