import { describe, expect, it } from 'vitest';
import { shapeAt } from '../model/testing';
import { parseCustomNumber, selectedCalloutPatch, startingButtonNumber, storeCustomNumber } from './options';

describe('custom starting numbers', () => {
  it.each([
    ['7', 7],
    ['99', 99],
    ['0', null],
    ['100', null],
    ['a5', 5],
    ['', null],
  ])('%o is taken as %o', (text, n) => {
    expect(parseCustomNumber(text)).toBe(n);
  });

  it('fills five slots round-robin and shows them on buttons 2 to 6', () => {
    let state = { slots: [] as (number | null)[], next: 0 };
    for (const n of [11, 12, 13, 14, 15, 16]) state = storeCustomNumber(state.slots, state.next, n);
    expect(state.slots).toEqual([16, 12, 13, 14, 15]);
    expect([0, 1, 2].map((k) => startingButtonNumber(k, state.slots))).toEqual([1, 16, 12]);
    expect(startingButtonNumber(3, [null, null, null, null, null])).toBe(4);
  });
});

describe('changing a selected callout', () => {
  const numbered = shapeAt('c', 1, {
    type: 'callout',
    calloutMode: 'number',
    calloutVariant: 'number',
    calloutColor: '#1B59F8',
    calloutNumber: 3,
    width: 36,
    height: 36,
  });

  it('a starting number renumbers only this callout, and colours it when a colour comes along', () => {
    expect(selectedCalloutPatch(numbered, { startingNumber: 5 })).toEqual({ calloutNumber: 5 });
    expect(selectedCalloutPatch(numbered, { startingNumber: 2, color: '#E51837' })).toEqual({
      calloutNumber: 2,
      calloutColor: '#E51837',
      textColor: '#E51837',
    });
  });

  it('"No color" keeps the colour of a selected number callout', () => {
    expect(selectedCalloutPatch(numbered, { color: undefined }).calloutColor).toBe('#1B59F8');
  });

  it('a change to a status variant relabels it and measures it again', () => {
    const patch = selectedCalloutPatch(numbered, { mode: 'status', variant: 'bug' });
    expect(patch).toMatchObject({ calloutMode: 'status', calloutVariant: 'bug', text: 'Bug', textColor: '#E51837' });
    expect(patch.height).toBe(34);
  });

  it('keeps a typed label when neither mode nor variant changes', () => {
    const labelled = { ...numbered, text: 'Login' };
    expect(selectedCalloutPatch(labelled, { color: '#AAED92' })).toMatchObject({
      text: 'Login',
      textColor: '#AAED92',
      calloutColor: '#AAED92',
    });
  });
});
