import { describe, expect, it } from 'vitest';
import { shapeAt } from '../model/testing';
import {
  clampTextMove,
  commitShapeTextEdit,
  commitTextItemEdit,
  createTextItemValues,
  defaultShapeTextSize,
  parseToolbarSize,
  resizedTextSize,
  shapeTextEditorBox,
  shapeTextPatch,
  shapeTextTopPadding,
  stepTextSize,
  textItemEditorBox,
  turnedRotation,
} from './textEditing';

describe('resizing and turning text items', () => {
  it.each([
    ['e', 20, 0, 34],
    ['se', 100, 100, 64],
    ['w', 20, 0, 14],
    ['nw', 10, 10, 20],
    ['se', 1000, 0, 72],
    ['n', 0, 200, 12],
  ] as const)('dragging %s by (%i, %i) turns 24 into %i', (handle, dx, dy, size) => {
    expect(resizedTextSize(handle, dx, dy, 24)).toBe(size);
  });

  it.each([
    [350, { x: 10, y: 0 }, { x: 0, y: 10 }, 80],
    [10, { x: 0, y: 10 }, { x: 10, y: 0 }, 280],
    [0, { x: 10, y: 0 }, { x: 10, y: 0 }, 0],
  ])('a turn from %i keeps the rotation within [0, 360)', (start, press, now, expected) => {
    expect(turnedRotation(start, { x: 0, y: 0 }, press, now)).toBeCloseTo(expected);
  });

  it('keeps the baseline start of a moved item on a bounded canvas', () => {
    expect(clampTextMove(990, 700, { width: 1000, height: 600 })).toEqual({ x: 950, y: 580 });
    expect(clampTextMove(-5, -5, { width: 1000, height: 600 })).toEqual({ x: 0, y: 0 });
    expect(clampTextMove(5000, -5, null)).toEqual({ x: 5000, y: -5 });
  });
});

describe('committing edits', () => {
  it.each([
    ['', true, false, { kind: 'absorbed' }],
    ['', false, false, { kind: 'delete' }],
    ['   ', false, false, { kind: 'delete' }],
    ['', true, true, { kind: 'delete' }],
    ['  hi  ', false, false, { kind: 'update', text: '  hi  ' }],
  ])('buffer %o (just created %s, leaving the tool %s) gives %o', (buffer, justCreated, leave, expected) => {
    expect(commitTextItemEdit(buffer, justCreated, leave)).toEqual(expected);
  });

  it('shape text is trimmed and its defaults filled; blanks remove it', () => {
    const shape = shapeAt('s', 1, { width: 200, height: 40 });
    expect(commitShapeTextEdit(shape, '  hi  ')).toEqual({
      text: 'hi',
      textColor: '#000000',
      textFontFamily: 'Inter',
      textFontSize: 14,
    });
    expect(commitShapeTextEdit({ ...shape, textColor: '#FF0000' }, 'x').textColor).toBe('#FF0000');
    expect(commitShapeTextEdit(shape, ' \n ')).toEqual({ text: undefined });
  });

  it('a callout is measured again with its new label, at the size filled in for it', () => {
    const callout = shapeAt('c', 1, {
      type: 'callout',
      calloutMode: 'number',
      width: 36,
      height: 36,
      textFontSize: 24,
    });
    const patch = commitShapeTextEdit(callout, 'ab');
    expect([patch.width, patch.height]).toEqual([6 + 24 + 8 + 20 + 6, 36]);
    // Without a size a 36 x 36 callout gets 14 (a quarter of 36, raised to the minimum).
    const unsized = commitShapeTextEdit({ ...callout, textFontSize: undefined }, 'ab');
    expect(unsized.width).toBeCloseTo((64 * 14) / 24);
  });

  it.each([
    [{ width: 20, height: 300 }, 14],
    [{ width: 100, height: 100 }, 25],
    [{ width: 400, height: 300 }, 48],
  ])('a shape of %o writes at %i by default', (size, expected) => {
    expect(defaultShapeTextSize(size)).toBe(expected);
  });
});

describe('editor boxes', () => {
  it('lays the text item field over the text at the on-screen size', () => {
    expect(textItemEditorBox('', 20, 2, { x: 100, y: 200 })).toEqual({
      left: 100,
      top: 160,
      width: 400,
      height: 48,
      fontPx: 40,
    });
    const box = textItemEditorBox('a long line of text\nb', 10, 1, { x: 0, y: 0 });
    expect([box.width, box.height]).toEqual([0.6 * 19 * 10, 24]);
  });

  it.each([
    ['triangle', { left: (100 - 46.75) / 2, top: 28, width: 46.75, height: 44 }],
    ['circle', { left: 15, top: 12, width: 70, height: 56 }],
    ['polygon', { left: 12.5, top: 10, width: 75, height: 60 }],
    ['rectangle', { left: 4, top: 3.2, width: 92, height: 73.6 }],
  ])('a %s of 100 x 80 on screen takes a field of %o', (type, box) => {
    const got = shapeTextEditorBox(type, 100, 80);
    for (const key of Object.keys(box) as (keyof typeof box)[]) expect(got[key]).toBeCloseTo(box[key]);
  });

  it('centres the estimated rows vertically', () => {
    // 110 / (0.55 x 20) = 10 characters per row: "abcdefghijkl" takes 2 rows, 52 px of 100.
    expect(shapeTextTopPadding('abcdefghijkl', 110, 100, 20)).toBeCloseTo(24);
    expect(shapeTextTopPadding('', 110, 10, 20)).toBe(0);
  });
});

describe('the inline toolbar', () => {
  it('maps a text patch onto shape fields', () => {
    expect(shapeTextPatch({ fontSize: 30, bold: true, color: '#FF0000', textAlign: 'right' })).toEqual({
      textFontSize: 30,
      textBold: true,
      textColor: '#FF0000',
      textAlign: 'right',
    });
  });

  it.each([
    [9, -1, 8],
    [8, -1, 8],
    [119, 1, 120],
    [120, 1, 120],
  ] as const)('size %i stepped %i gives %i', (size, dir, expected) => {
    expect(stepTextSize(size, dir)).toBe(expected);
  });

  it.each([
    ['24', 24],
    ['200', 200],
    ['201', null],
    ['0', null],
    ['1.5', null],
    ['abc', null],
  ])('the whiteboard size field takes %o as %o', (text, expected) => {
    expect(parseToolbarSize(text)).toBe(expected);
  });
});

describe('creating a text item', () => {
  it('starts empty at the press point in the text defaults', () => {
    const values = createTextItemValues(
      { x: 40, y: 80 },
      { fontFamily: 'Inter', fontSize: 24, color: '#000000', opacity: 100, rotation: 0 },
    );
    expect(values).toEqual({
      type: 'text',
      text: '',
      x: 40,
      y: 80,
      fontFamily: 'Inter',
      fontSize: 24,
      color: '#000000',
      opacity: 100,
      rotation: 0,
    });
  });
});
