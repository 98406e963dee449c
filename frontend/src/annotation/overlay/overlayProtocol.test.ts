import { describe, expect, it, vi } from 'vitest';
import type { OverlayFunctions } from '../protocol';
import {
  installWindowFunctions,
  lookupTool,
  placeTooltip,
  setToolChangesSync,
  shapeStyleFor,
  syncToolArgs,
  toolSettings,
} from './overlayProtocol';
import { createZoomCapture, type ZoomCaptureDeps } from './zoomCapture';

const noop = () => undefined;
const functions = (over: Partial<OverlayFunctions> = {}): OverlayFunctions => ({
  setTool: noop,
  clearTool: noop,
  updatePenAnchor: noop,
  openShapeMenu: noop,
  closeShapeMenu: noop,
  showSidebarTooltip: noop,
  hideSidebarTooltip: noop,
  ...over,
});

describe('overlay window functions', () => {
  it('run the calls that waited, in their order, then stay callable and leave on removal', () => {
    const seen: unknown[][] = [];
    const fns = functions({
      setTool: (...a) => void seen.push(['setTool', ...a]),
      clearTool: () => void seen.push(['clearTool']),
    });
    // As the back end queues them: one entry per name (the latest), plus a stray name.
    const target: Record<string, unknown> = {
      __annotationQueue: [
        ['clearTool', []],
        ['setTool', ['pen', '#359e92', 4, 1.0, null, null]],
        ['alert', [1]],
      ],
    };
    const remove = installWindowFunctions(target, fns);
    expect(seen).toEqual([['clearTool'], ['setTool', 'pen', '#359e92', 4, 1.0, null, null]]);
    expect(target.__annotationQueue).toEqual([]);
    expect(typeof target.setTool).toBe('function');
    remove();
    expect(target.setTool).toBeUndefined();
  });

  it('a missing or broken queue drains nothing', () => {
    for (const queue of [undefined, 'x', [[1, 2], 'y']]) {
      const spy = vi.fn();
      installWindowFunctions({ __annotationQueue: queue }, functions({ setTool: spy }));
      expect(spy).not.toHaveBeenCalled();
    }
  });
});

describe('tool names', () => {
  it.each([
    ['rect', 'shapes', 'rectangle', 'shape'],
    ['rectangle', 'shapes', 'rectangle', 'shape'],
    ['circle', 'shapes', 'circle', 'shape'],
    ['pointer', 'select', null, null],
    ['pen', 'pen', null, 'pen'],
    ['zoom', 'zoom-in', null, null],
    ['spotlight', 'spotlight', null, 'spotlight'],
  ])('%s → %s', (name, tool, shapeType, panel) => {
    expect(lookupTool(name)).toEqual({ tool, shapeType, panel });
  });

  it('knows nothing outside its table, inherited names included', () => {
    for (const name of ['eraser', 'toString', '__proto__', '']) expect(lookupTool(name)).toBeNull();
  });

  it("'rect' with nothing else draws 4 wide in the accent colour at full opacity", () => {
    expect(toolSettings(undefined, undefined, undefined)).toEqual({ color: '#359E92', width: 4, opacity: 100 });
    expect(toolSettings('', 0, 0.5)).toEqual({ color: '#359E92', width: 4, opacity: 50 });
    expect(toolSettings('#ff0000', 9, null)).toEqual({ color: '#ff0000', width: 9, opacity: 100 });
  });

  it.each([
    ['zoom-in', 4, 'rectangle', ['zoom']],
    ['pen', 18, 'rectangle', ['pen', true]],
    ['pen', 16, 'rectangle', ['pen', false]],
    ['shapes', 4, 'circle', ['circle']],
    ['arrow', 4, 'rectangle', ['arrow']],
    ['select', 4, 'rectangle', [null]],
    ['highlighter', 4, 'rectangle', [null]],
  ])('the tool bar hears %s as its args', (tool, width, type, want) => {
    expect(syncToolArgs(tool, width, type)).toEqual(want);
  });
});

describe('shape picks', () => {
  it('draw the outline in the full pick colour with nothing filled', () => {
    // The engine's default shape is a box filled at a fifth of its colour: on the live screen
    // the outline came out faint and the screen below tinted.
    expect(shapeStyleFor('rectangle', toolSettings(undefined, undefined, 1.0))).toEqual({
      defaults: { type: 'rectangle', opacity: 100 },
      fill: { type: 'transparent', color: 'transparent' },
      border: { width: 4 },
      borderFill: { type: 'solid', color: '#359E92' },
    });
    expect(shapeStyleFor('circle', toolSettings('#ff0000', 9, 0.5)).defaults).toEqual({ type: 'circle', opacity: 50 });
  });
});

describe('tooltip of a tool bar button', () => {
  const rect = (left: number, top: number, width = 32, height = 44) => ({
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
  });
  it('hangs below a bar above the overlay, stands above one inside it, kept off the edges', () => {
    expect(placeTooltip(rect(100, -70), 800)).toEqual({ centerX: 116, top: 6, arrow: 'up' });
    expect(placeTooltip(rect(100, -20), 800)).toEqual({ centerX: 116, top: 32, arrow: 'up' });
    expect(placeTooltip(rect(100, 500), 800)).toEqual({ centerX: 116, bottom: 492, arrow: 'down' });
    expect(placeTooltip(rect(0, 500), 800).centerX).toBe(40);
    expect(placeTooltip(rect(790, 500), 800).centerX).toBe(760);
  });
});

describe('zoom capture', () => {
  const deps = (over: Partial<ZoomCaptureDeps> = {}) => {
    const order: string[] = [];
    const d: ZoomCaptureDeps = {
      setExcluded: async (on) => void order.push(`exclude ${on}`),
      captureRegion: async (r) => {
        order.push(`capture ${r.x},${r.y} ${r.width}x${r.height}`);
        return { data: 'AAAA', width: r.width, height: r.height };
      },
      decode: async () => ({}) as CanvasImageSource,
      origin: { x: 100, y: 50 },
      pixelRatio: () => 1.5,
      log: vi.fn(),
      ...over,
    };
    return { d, order };
  };

  it('leaves captures while the region is grabbed, in physical pixels, and scales the image', async () => {
    const { d, order } = deps();
    const shot = await createZoomCapture(d)({ x: 10, y: 20, width: 40, height: 30 });
    expect(order).toEqual(['exclude true', 'capture 115,80 60x45', 'exclude false']);
    expect(shot?.sourceScale).toBe(1.5);
    // The shot holds the rectangle alone: its corner shows the rectangle's corner.
    expect(shot?.origin).toEqual({ x: 10, y: 20 });
  });

  it('comes back into captures after a failed grab, and gives no image', async () => {
    const { d, order } = deps({
      captureRegion: async () => {
        throw 'grab failed';
      },
    });
    expect(await createZoomCapture(d)({ x: 0, y: 0, width: 10, height: 10 })).toBeNull();
    expect(order).toEqual(['exclude true', 'exclude false']);
    expect(d.log).toHaveBeenCalledWith('captureZoomRegion failed', { error: 'grab failed' });
  });

  it('an empty rectangle calls nothing; captures never overlap', async () => {
    const { d, order } = deps();
    const capture = createZoomCapture(d);
    expect(await capture({ x: 0, y: 0, width: 0, height: 10 })).toBeNull();
    expect(order).toEqual([]);
    await Promise.all([capture({ x: 0, y: 0, width: 2, height: 2 }), capture({ x: 0, y: 0, width: 4, height: 4 })]);
    expect(order).toEqual([
      'exclude true',
      'capture 100,50 3x3',
      'exclude false',
      'exclude true',
      'capture 100,50 6x6',
      'exclude false',
    ]);
  });
});

describe('a tool bar pick and the sync it skips', () => {
  const penNow = { tool: 'pen', penWidth: 4, shapeType: 'rectangle' };
  it.each([
    // The pen picked again on a window that still has the pen: nothing changes, so the shape
    // picked next from the menu must still reach the tool bar.
    ['pen again, same width', 'pen', 4, penNow, false],
    ['pen again, wider', 'pen', 20, penNow, true],
    ['pen from the pointer', 'pen', 4, { ...penNow, tool: 'select' }, true],
    ['circle while rectangles are drawn', 'circle', 4, { ...penNow, tool: 'shapes' }, true],
    ['rectangle while rectangles are drawn', 'rect', 4, { ...penNow, tool: 'shapes' }, false],
    ['arrow again', 'arrow', 4, { ...penNow, tool: 'arrow' }, false],
    ['arrow from the pen', 'arrow', 4, penNow, true],
  ] as const)('%s', (_, name, width, current, expected) => {
    const found = lookupTool(name);
    if (!found) throw new Error(`${name} is not a tool`);
    expect(setToolChangesSync(found, width, current)).toBe(expected);
  });
});
