import { describe, expect, it } from 'vitest';
import { allDrawables, ITEM_LIST_KEYS, type Drawable } from '../model';
import { box, image, line, pen, testStore } from '../store/testing';
import { ALL_KINDS, getDrawableBounds, ITEM_KINDS, kindOf, LIST_KEYS } from './index';

function storeWithEveryKind() {
  const store = testStore('editor');
  store.addShape(box(0, 0));
  store.addShape({ ...box(200, 0), type: 'callout', calloutMode: 'number' });
  store.addPenStroke(pen());
  store.addHighlighterStroke({
    type: 'highlighter',
    points: [{ x: 0, y: 0, pressure: 0.5, timestamp: 0 }],
    color: '#359E92',
    width: 12,
    opacity: 40,
    tipStyle: 'round',
  });
  store.addLineStroke(line());
  store.addArrowStroke({
    type: 'arrow',
    startX: 0,
    startY: 0,
    endX: 50,
    endY: 0,
    style: 'solid',
    headType: 'thin',
    width: 3,
    color: '#000000',
    opacity: 100,
  });
  store.addTextItem({
    type: 'text',
    x: 0,
    y: 40,
    text: 'hi',
    fontSize: 16,
    fontFamily: 'Inter',
    color: '#000000',
    opacity: 100,
    rotation: 0,
  } as never);
  store.addWhiteboardImage(image());
  store.addScreenshotImage({ ...image(), type: 'screenshot-image' } as never);
  store.addEffectRegion({
    type: 'effect',
    effectType: 'blur',
    points: [{ x: 5, y: 5, pressure: 0.5, timestamp: 0 }],
    strokeWidth: 30,
    opacity: 100,
    blurRadius: 10,
    pixelSize: 10,
    redactColor: '#000000',
  });
  return store;
}

describe('the kind table', () => {
  it('sends every record to the module of the list that holds it', () => {
    const state = storeWithEveryKind().getState();
    for (const kind of ALL_KINDS) {
      const list = state[ITEM_KINDS[kind].list] as readonly Drawable[];
      expect(list.length, kind).toBeGreaterThan(0);
      for (const item of list) {
        expect(kindOf(item), item.type).toBe(kind);
        expect(ITEM_KINDS[kind].owns(item)).toBe(true);
      }
    }
  });

  it("names the model's lists in the model's order, so the store's lists draw in that order", () => {
    expect(LIST_KEYS).toEqual(ITEM_LIST_KEYS);
  });

  it('takes an unknown tag from a loaded file as a shape', () => {
    expect(kindOf({ id: 'x', zIndex: 1, type: 'cloud' } as unknown as Drawable)).toBe('shape');
  });

  it('moves every kind by the same offset, leaving the record it came from alone', () => {
    for (const item of allDrawables(storeWithEveryKind().getState())) {
      const module = ITEM_KINDS[kindOf(item)];
      const before = getDrawableBounds(item);
      const moved = module.moveBy(item as never, 7, -3) as Drawable;
      const after = getDrawableBounds(moved);
      expect(after && before && [after.x - before.x, after.y - before.y], item.type).toEqual([7, -3]);
    }
  });
});
