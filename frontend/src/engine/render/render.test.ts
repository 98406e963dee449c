import { afterEach, describe, expect, it } from 'vitest';
import { arrowAt, penAt, shapeAt, textAt } from '../model/testing';
import { cornerRadius } from '../geometry/shapes';
import { headMetrics } from '../geometry/arrowHeads';
import { arrowGeometry } from '../geometry/arrowGeometry';
import { getDrawableBounds } from '../kinds';
import { hexToRgba } from './color';
import { setMeasureContext } from '../geometry/measure';
import { cornerFlags, penTension } from './pen';
import { layoutShapeText, wrapText } from '../geometry/shapeTextLayout';
import { borderDash, lineDash } from './strokeStyle';
import { getTextItemBounds, layoutTextItem, textItemFont } from '../geometry/textLayout';

const tenPerChar = { font: '', measureText: (t: string) => ({ width: t.length * 10 }) as TextMetrics };
afterEach(() => setMeasureContext(null));

describe('colours and dashes', () => {
  it('formats rgba text', () => {
    expect(hexToRgba('#359E92', 0.5)).toBe('rgba(53, 158, 146, 0.5)');
  });
  it.each([
    ['dotted', 3, [1, 6]],
    ['dashed', 3, [12, 8]],
    ['dashed', 10, [12, 8]],
    ['solid', 3, []],
  ] as const)('border %s of width %d -> %j', (type, width, dash) => {
    expect(borderDash(type, width)).toEqual(dash);
  });
  it('dashes lines by their width', () => {
    expect(lineDash('dashed', 4)).toEqual([12, 8]);
    expect(lineDash('dotted', 4)).toEqual([1, 10]);
  });
});

describe('corner radius', () => {
  it.each([
    [100, 40, 30, 15],
    [0, 100, 80, 0],
  ])('roundness %d in %d x %d -> %d', (roundness, w, h, r) => {
    expect(cornerRadius({ x: 0, y: 0, width: w, height: h }, roundness)).toBe(r);
  });
});

describe('text items', () => {
  it('measures every line: widest line wide, one line height per line', () => {
    setMeasureContext(tenPerChar);
    const item = textAt('t', 1, { text: 'ab\nabcdef\n', x: 10, y: 100, fontSize: 24 });
    const layout = layoutTextItem(item);
    expect(layout.lines.map((l) => l.width)).toEqual([20, 60, 0]);
    const box = getTextItemBounds(item);
    expect(box.x).toBe(10);
    expect(box.width).toBe(60);
    expect(box.y).toBeCloseTo(100 - 23.04);
    expect(box.height).toBeCloseTo(3 * 28.8);
  });

  it('estimates the box without a measuring context', () => {
    setMeasureContext(null);
    const box = getTextItemBounds(textAt('t', 1, { text: 'abcd\nab', x: 0, y: 50, fontSize: 10 }));
    expect(box).toEqual({ x: 0, y: 40, width: 24, height: 24 });
  });

  it('builds the font text', () => {
    expect(textItemFont(textAt('t', 1, { bold: true, fontSize: 24, fontFamily: 'Inter' }))).toBe('bold 24px Inter');
    expect(textItemFont(textAt('t', 1, { italic: true, bold: true, fontSize: 12, fontFamily: 'Montserrat' }))).toBe(
      'italic bold 12px Montserrat',
    );
  });
});

describe('shape text', () => {
  const measure = (t: string) => t.length * 10;
  it('wraps greedily, keeps long words whole and blank lines empty', () => {
    expect(wrapText('aa bb cc\n\nlongword', measure, () => 50)).toEqual(['aa bb', 'cc', '', 'longword']);
  });

  it('narrows a triangle text line by line and centres it', () => {
    const shape = shapeAt('t', 1, { type: 'triangle', x: 0, y: 0, width: 200, height: 200, text: 'aa bb cc dd' });
    const lines = layoutShapeText(shape, measure);
    expect(lines[0].text).toBe('aa');
    expect(lines.every((l) => l.anchorX === 100 && l.align === 'center')).toBe(true);
  });

  it('anchors left and right text inside the padding', () => {
    const shape = shapeAt('r', 1, { x: 0, y: 0, width: 100, height: 100, text: 'a', textAlign: 'right' });
    expect(layoutShapeText(shape, measure)[0]).toMatchObject({ anchorX: 92, y: 50 });
  });
});

describe('pen geometry', () => {
  it('marks nearly straight inner points only', () => {
    const pts = [
      { x: 0, y: 0 },
      { x: 10, y: 0 },
      { x: 20, y: 1 },
      { x: 20, y: 20 },
    ];
    expect(cornerFlags(pts)).toEqual([false, true, false, false]);
  });
  it('turns smoothing into tension', () => {
    expect(penTension(50)).toBeCloseTo(0.1);
    expect(penTension(70)).toBe(0.05);
  });
  it('grows pen bounds by half the width and gives an empty stroke a zero box', () => {
    expect(
      getDrawableBounds(penAt('p', 1, { points: [{ x: 10, y: 10, pressure: 0.5, timestamp: 0 }], width: 4 })),
    ).toEqual({ x: 8, y: 8, width: 4, height: 4 });
    expect(getDrawableBounds(penAt('p', 1, { points: [] }))).toEqual({ x: 0, y: 0, width: 0, height: 0 });
  });
});

describe('arrows', () => {
  it('scales heads with the stroke width', () => {
    const m = headMetrics('standard', 5);
    expect(m.length).toBeCloseTo(25);
    expect(m.pullBack).toBeCloseTo(25 * (5.625 / 6.25));
    expect(headMetrics('none', 5)).toEqual({ length: 0, width: 0, pullBack: 0 });
  });

  it('pulls the shaft back from the head, at both ends when double-ended', () => {
    const g = arrowGeometry(arrowAt('a', 1, { headType: 'standard', width: 5, doubleEnded: true }));
    expect(g.shaft[0].x).toBeCloseTo(22.5);
    expect(g.shaft[1].x).toBeCloseTo(77.5);
    expect(g.heads.map((h) => h.angle)).toEqual([0, Math.PI]);
  });

  it('bounds an arrow by its route and head corners', () => {
    const b = getDrawableBounds(arrowAt('a', 1, { headType: 'standard', width: 5 }));
    // Head half-width 14.434 plus half the stroke.
    expect(b?.y).toBeCloseTo(-(7.2168 * 4) / 2 - 2.5, 3);
    expect(b?.x).toBeCloseTo(-2.5);
    expect(b?.width).toBeCloseTo(105);
  });

  it('draws an elbow with a stub that clears the head', () => {
    const g = arrowGeometry(
      arrowAt('a', 1, {
        routeType: 'elbow',
        headType: 'standard',
        width: 10,
        startX: 0,
        startY: 0,
        endX: 300,
        endY: 200,
        sourcePort: 'e',
        targetPort: 'w',
      }),
    );
    const pull = headMetrics('standard', 10).pullBack;
    expect(g.route[1].x).toBeCloseTo(pull + 4);
    expect(g.shaft[g.shaft.length - 1].x).toBeCloseTo(300 - pull);
  });
});
