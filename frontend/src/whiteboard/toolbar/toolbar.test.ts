import { describe, expect, it } from 'vitest';
import { handleShapeShortcut } from '../../engine/keys/shapeShortcuts';
import { testStore } from '../../engine/store/testing';
import { perfLines } from '../view/ViewChrome';
import { tooltipPlace } from '../WhiteboardTooltip';
import { isStatsKey, MENU_TOOLS, menuAfterToolChange, whiteboardKeyAction } from './keys';

const key = (k: string, mods: { shift?: boolean; ctrl?: boolean; meta?: boolean; alt?: boolean } = {}) => ({
  key: k,
  shiftKey: !!mods.shift,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  altKey: !!mods.alt,
});

describe('the whiteboard key table', () => {
  it.each([
    ['V', key('v'), { tool: 'select' }],
    ['S opens the shape picker', key('s'), { tool: 'shapes', openShapePicker: true }],
    ['B is the highlighter', key('b'), { tool: 'highlighter', panel: 'highlighter' }],
    ['P is the pen', key('p'), { tool: 'pen', panel: 'pen' }],
    ['L is the line', key('l'), { tool: 'line' }],
    ['E is the full eraser', key('e'), { tool: 'eraser', eraserMode: 'full' }],
    ['Shift+E is the partial eraser', key('E', { shift: true }), { tool: 'eraser', eraserMode: 'partial' }],
    ['N toggles the callout options', key('n'), { tool: 'callout', toggleCallout: true }],
    ['Shift+R is redact', key('R', { shift: true }), { tool: 'redact', effectPanel: true }],
    ['Shift+B is blur', key('B', { shift: true }), { tool: 'blur', effectPanel: true }],
    ['Ctrl+Shift+P is pixelate too', key('P', { shift: true, ctrl: true }), { tool: 'pixelate', effectPanel: true }],
    ["Ctrl+V is the canvas's", key('v', { ctrl: true }), null],
    ["Alt+S is nobody's", key('s', { alt: true }), null],
    ['R is left to the shape keys', key('r'), null],
    ['H is left to the shape keys', key('h'), null],
  ])('%s', (_name, e, action) => {
    expect(whiteboardKeyAction(e, false)).toEqual(action);
  });

  it('on Apple platforms the effect rows are Command with the letter', () => {
    expect(whiteboardKeyAction(key('r', { meta: true }), true)).toEqual({ tool: 'redact', effectPanel: true });
    expect(whiteboardKeyAction(key('R', { shift: true }), true)).toBeNull();
  });

  it('H picks the hexagon shape, not the highlighter; Shift+R is not a rectangle here', () => {
    const store = testStore('whiteboard');
    let tool = 'select';
    const ctx = { store, kind: 'whiteboard' as const, setSelectedTool: (t: string) => (tool = t) };
    const press = (e: ReturnType<typeof key>) =>
      handleShapeShortcut(ctx, { ...e, preventDefault: () => undefined, stopPropagation: () => undefined });
    expect(press(key('h'))).toBe(true);
    expect([tool, store.getState().defaults.type]).toEqual(['shapes', 'polygon']);
    expect(press(key('R', { shift: true }))).toBe(false);
  });

  it('a tool outside an open menu closes it: E leaves the effects menu', () => {
    expect(MENU_TOOLS.effects.includes(whiteboardKeyAction(key('e'))!.tool)).toBe(false);
    expect(MENU_TOOLS.eraser.includes(whiteboardKeyAction(key('e'))!.tool)).toBe(true);
  });

  it.each([
    ['the effects menu opened over the select tool stays open', 'effects', 'select', 'select', 'effects'],
    ['the eraser key leaves the effects menu', 'effects', 'select', 'eraser', null],
    ['an effect row chosen keeps it', 'effects', 'select', 'blur', 'effects'],
    ['the callout options stay while the callout tool is chosen', 'callout', 'select', 'callout', 'callout'],
    ['another tool closes the eraser menu', 'eraser', 'eraser', 'pen', null],
    ['nothing open stays closed', null, 'select', 'pen', null],
  ] as const)('%s', (_name, open, before, now, after) => {
    expect(menuAfterToolChange(open, before, now)).toBe(after);
  });

  it('the statistics key is Ctrl or Command with Shift and P', () => {
    expect(isStatsKey(key('P', { ctrl: true, shift: true }))).toBe(true);
    expect(isStatsKey(key('P', { meta: true, shift: true }))).toBe(true);
    expect(isStatsKey(key('P', { shift: true }))).toBe(false);
  });
});

describe('the tooltip', () => {
  it.each([
    ['a button in the header shows it below', 12, { left: 120, top: 12 + 36 + 8, below: true }],
    ['at 39 px still below', 39, { left: 120, top: 39 + 36 + 8, below: true }],
    ['at 40 px above', 40, { left: 120, top: 32, below: false }],
    ['lower down above', 500, { left: 120, top: 492, below: false }],
  ])('%s', (_name, top, place) => {
    expect(tooltipPlace({ left: 100, top, width: 40, height: 36 })).toEqual(place);
  });
});

describe('the renderer statistics box', () => {
  it('reads "..." for the rates and 0 for the counts before the first record', () => {
    expect(perfLines(null)).toEqual([
      'Renderer Perf',
      'FPS: ...',
      'Frame: ...ms avg / ...ms max',
      'Drawn: 0 | Culled: 0',
      'BmpCache: 0 hit / 0 miss',
      'PathCache: 0 hit / 0 miss',
      'Layers: static 0 / interact 0',
      'Pan-blit: 0',
      'ShapeCache: 0 hit / 0 miss / 0 evict',
      'ShapeBytes: 0 MB',
    ]);
  });

  it('shows the shape cache in MB with one decimal', () => {
    const lines = perfLines({
      fps: 60,
      avgFrameMs: 2.5,
      maxFrameMs: 9,
      minFrameMs: 1,
      totalDrawn: 12,
      totalCulled: 3,
      bitmapCacheHits: 4,
      bitmapCacheMisses: 1,
      pathCacheHits: 5,
      pathCacheMisses: 2,
      staticLayerRedraws: 6,
      interactionFrames: 7,
      staticCacheBlits: 8,
      shapeCacheHits: 9,
      shapeCacheMisses: 10,
      shapeCacheEvictions: 11,
      shapeCacheBytes: 1_572_864,
    });
    expect(lines.slice(1, 3)).toEqual(['FPS: 60', 'Frame: 2.5ms avg / 9ms max']);
    expect(lines[9]).toBe('ShapeBytes: 1.5 MB');
  });
});
