import { beforeEach, describe, expect, it } from 'vitest';
import { setMeasureContext } from '../geometry/measure';
import { shapeAt } from '../model/testing';
import { calloutLabelFieldBox, calloutLabelKeystroke, endCalloutLabelEdit } from './labelEditing';

beforeEach(() => setMeasureContext(null));

const status = shapeAt('c', 1, {
  type: 'callout',
  calloutMode: 'status',
  calloutVariant: 'bug',
  width: 40.8,
  height: 34,
  textFontSize: 24,
});

describe('editing a callout label', () => {
  it('measures the callout again with every keystroke', () => {
    // "ab" is 2 x 8 + 4 = 20 wide without a measuring context.
    expect(calloutLabelKeystroke(status, 'ab')).toEqual({ text: 'ab', width: 6 + 28.8 + 8 + 20 + 6, height: 34 });
  });

  it('ends with a trimmed label in the variant colour, or none', () => {
    expect(endCalloutLabelEdit(status, '  ab ')).toMatchObject({ text: 'ab', textColor: '#E51837', textFontSize: 24 });
    expect(endCalloutLabelEdit(status, '   ')).toEqual({ text: undefined });
    const numbered = shapeAt('n', 1, { type: 'callout', calloutMode: 'number', width: 36, height: 36 });
    expect(endCalloutLabelEdit(numbered, 'x')).toMatchObject({ text: 'x', textFontSize: 14 });
    expect(endCalloutLabelEdit(numbered, 'x').textColor).toBeUndefined();
  });

  it('puts the field right of the marker, at least 40 wide', () => {
    const box = calloutLabelFieldBox(status, 2);
    expect(box.left).toBeCloseTo(42.8 * 2);
    expect(box.width).toBe(40);
    expect(box.fontPx).toBe(48);
  });
});
