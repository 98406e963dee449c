import { describe, expect, it } from 'vitest';
import { textAt } from '../model/testing';
import { setMeasureContext } from '../geometry/measure';
import { PaintState } from './paintState';
import { layoutTextItem } from '../geometry/textLayout';

/** A context that records the state writes and calls the paint state makes. */
function recordingContext() {
  const writes: string[] = [];
  const values: Record<string, unknown> = { globalAlpha: 0.5 };
  const ctx = {
    save: () => writes.push('save'),
    restore: () => writes.push('restore'),
    translate: () => writes.push('translate'),
    rotate: () => writes.push('rotate'),
    setTransform: (...m: number[]) => writes.push(`setTransform ${m.join(',')}`),
    getTransform: () => ({ a: 2, b: 0, c: 0, d: 2, e: 10, f: 20 }),
    setLineDash: (d: number[]) => writes.push(`dash ${d.join(',')}`),
  } as unknown as CanvasRenderingContext2D;
  for (const key of [
    'fillStyle',
    'strokeStyle',
    'lineWidth',
    'lineCap',
    'lineJoin',
    'globalAlpha',
    'font',
    'textAlign',
    'textBaseline',
  ]) {
    Object.defineProperty(ctx, key, {
      get: () => values[key],
      set: (v) => {
        values[key] = v;
        writes.push(`${key} ${v}`);
      },
    });
  }
  return { ctx, writes };
}

describe('paint state', () => {
  it('writes only values the context does not hold yet', () => {
    const { ctx, writes } = recordingContext();
    const state = PaintState.begin(ctx);
    state.stroke('#000000');
    state.lineWidth(4);
    state.dash([3, 2]);
    state.stroke('#000000');
    state.lineWidth(4);
    state.dash([3, 2]);
    state.dash([]);
    state.alpha(0.5);
    state.alpha(0.5);
    state.end();
    expect(writes).toEqual([
      'save',
      'strokeStyle #000000',
      'lineWidth 4',
      'dash 3,2',
      'dash ',
      'globalAlpha 0.25',
      'restore',
    ]);
  });

  it('turns from the frame transform and puts it back only when turned', () => {
    const { ctx, writes } = recordingContext();
    const state = PaintState.begin(ctx);
    state.unrotated();
    state.rotateAbout(5, 5, 30);
    state.rotateAbout(5, 5, 45);
    state.unrotated();
    state.unrotated();
    expect(writes).toEqual([
      'save',
      'translate',
      'rotate',
      'translate',
      'setTransform 2,0,0,2,10,20',
      'translate',
      'rotate',
      'translate',
      'setTransform 2,0,0,2,10,20',
    ]);
  });

  it('forgets what a restore undid and what a settle reset', () => {
    const { ctx, writes } = recordingContext();
    const state = PaintState.begin(ctx);
    state.fill('red');
    state.save();
    state.fill('blue');
    state.restore();
    state.fill('red');
    state.fill('blue');
    state.settle();
    state.fill('blue');
    expect(writes).toEqual([
      'save',
      'fillStyle red',
      'save',
      'fillStyle blue',
      'restore',
      'fillStyle blue',
      'restore',
      'save',
      'fillStyle blue',
    ]);
  });
});

describe('text layouts kept per record', () => {
  it('are measured again when the measurer changes (fonts loaded)', () => {
    const item = textAt('t', 1, { text: 'abcd', fontSize: 10 });
    setMeasureContext({ font: '', measureText: (t: string) => ({ width: t.length * 5 }) as TextMetrics });
    expect(layoutTextItem(item).box.width).toBe(20);
    setMeasureContext({ font: '', measureText: (t: string) => ({ width: t.length * 7 }) as TextMetrics });
    expect(layoutTextItem(item).box.width).toBe(28);
    setMeasureContext(null);
  });
});
