import { describe, expect, it } from 'vitest';
import { BRUSH_PRESET, editorKeyAction, PEN_PRESET, type EditorKeyEvent } from './keys';

const press = (key: string, mods: Partial<EditorKeyEvent> = {}, apple = false) =>
  editorKeyAction({ key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...mods }, apple);

describe('the editor key table', () => {
  it.each([
    ['v', {}, { tool: 'select', popup: 'close' }],
    ['V', { shiftKey: true }, { tool: 'select', popup: 'close' }],
    ['c', {}, { tool: 'crop', popup: 'close' }],
    ['l', {}, { tool: 'line', linePanel: true, popup: 'close' }],
    ['n', {}, { tool: 'callout', popup: 'toggle-callout' }],
    ['p', {}, { tool: 'pen', pen: PEN_PRESET, popup: 'close' }],
    ['b', {}, { tool: 'pen', pen: BRUSH_PRESET, popup: 'close' }],
    ['P', { shiftKey: true }, { tool: 'pixelate', popup: 'close' }],
    ['B', { shiftKey: true }, { tool: 'blur', popup: 'close' }],
    ['R', { shiftKey: true }, { tool: 'redact', popup: 'close' }],
    ['r', {}, { tool: 'shapes', shapeType: 'rectangle', popup: 'close' }],
    ['h', {}, { tool: 'shapes', shapeType: 'polygon', popup: 'close' }],
    ['O', { shiftKey: true }, { tool: 'shapes', shapeType: 'circle', popup: 'close' }],
    ['e', {}, { tool: 'eraser', eraserMode: 'full', popup: 'open-eraser' }],
    ['E', { shiftKey: true }, { tool: 'eraser', eraserMode: 'partial', popup: 'open-eraser' }],
    ['z', {}, { tool: 'zoom-in', popup: 'close' }],
    ['Z', { shiftKey: true }, { tool: 'spotlight', popup: 'close' }],
    ['f', {}, { popup: 'toggle-effects' }],
    ['k', {}, { tool: 'blur', popup: 'close' }],
    ['w', {}, { tool: 'pixelate', popup: 'close' }],
    ['d', {}, { tool: 'redact', popup: 'close' }],
    ['s', {}, { tool: 'shapes', popup: 'close' }],
  ])('%s %o', (key, mods, expected) => {
    expect(press(key, mods)).toEqual(expected);
  });

  it.each([
    ['p', { ctrlKey: true }],
    ['z', { ctrlKey: true }],
    ['v', { altKey: true }],
    ['p', { metaKey: true }],
    ['q', {}],
    ['Enter', {}],
  ])('%s %o is left to others', (key, mods) => {
    expect(press(key, mods)).toBeNull();
  });

  it('on Apple platforms the effect rows take Command, and Shift+P is the pen', () => {
    expect(press('p', { metaKey: true }, true)).toEqual({ tool: 'pixelate', popup: 'close' });
    expect(press('P', { shiftKey: true }, true)?.tool).toBe('pen');
  });
});
