import { describe, expect, it } from 'vitest';
import {
  initialEditorToolState,
  initialToolState,
  keepIfSame,
  mergeCalloutDefaults,
  mergeSpotlightSettings,
  PANEL_TOOLS,
  selectTool,
  type EditorToolState,
  type PanelFlags,
} from './toolState';

const PANELS = Object.keys(PANEL_TOOLS) as (keyof PanelFlags)[];
const allOpen = () => {
  const state = initialEditorToolState();
  for (const panel of PANELS) state[panel] = true;
  return { ...state, isSpotlightPopupOpen: true };
};
const openPanels = (state: PanelFlags) => PANELS.filter((panel) => state[panel]);

describe('choosing a tool', () => {
  it.each([
    { tool: 'shapes', open: ['isShapePanelOpen', 'isShapePickerOpen'] },
    { tool: 'pen', open: ['isPenPanelOpen'] },
    { tool: 'highlighter', open: ['isHighlighterPanelOpen'] },
    { tool: 'line', open: ['isLinePanelOpen'] },
    { tool: 'arrow', open: ['isArrowPanelOpen'] },
    { tool: 'text', open: ['isTextPanelOpen'] },
    { tool: 'color', open: ['isColorPanelOpen'] },
    { tool: 'eraser', open: ['isEraserPanelOpen'] },
    { tool: 'callout', open: ['isCalloutPanelOpen'] },
    { tool: 'blur', open: ['isEffectPanelOpen'] },
    { tool: 'pixelate', open: ['isEffectPanelOpen'] },
    { tool: 'redact', open: ['isEffectPanelOpen'] },
    { tool: 'select', open: [] },
    { tool: 'spotlight', open: [] },
  ])('"$tool" keeps only $open open and leaves the spotlight popup', ({ tool, open }) => {
    const next = selectTool(allOpen(), tool);
    expect(next.selectedTool).toBe(tool);
    expect(openPanels(next)).toEqual(open);
    expect(next.isSpotlightPopupOpen).toBe(true);
  });

  it('moving between effect tools keeps the effect panel; the pen closes it', () => {
    let state = selectTool({ ...initialToolState(), isEffectPanelOpen: true }, 'blur');
    state = selectTool(selectTool(state, 'pixelate'), 'redact');
    expect(state.isEffectPanelOpen).toBe(true);
    expect(selectTool(state, 'pen').isEffectPanelOpen).toBe(false);
  });

  it('merges callout defaults', () => {
    const state = mergeCalloutDefaults(initialToolState(), { startingNumber: 5 });
    expect(state.calloutDefaults).toEqual({ mode: 'number', variant: 'critical', startingNumber: 5 });
  });
});

describe('a setter that changes nothing keeps the state object', () => {
  const start = initialEditorToolState();
  it.each<[string, (s: EditorToolState) => EditorToolState]>([
    ['the active tool chosen again', (s) => selectTool(s, s.selectedTool)],
    ['a closed panel closed again', (s) => ({ ...s, isPenPanelOpen: false })],
    [
      'callout defaults merged with their own values',
      (s) => mergeCalloutDefaults(s, { startingNumber: 1, mode: 'number' }),
    ],
    ['spotlight settings merged with their own values', (s) => mergeSpotlightSettings(s, { dimOpacity: 60 })],
    ['the same eraser mode', (s) => ({ ...s, eraserMode: 'full' })],
  ])('%s', (_, update) => {
    expect(keepIfSame(start, update(start))).toBe(start);
  });

  it.each<[string, (s: EditorToolState) => EditorToolState, keyof EditorToolState]>([
    ['another tool', (s) => selectTool(s, 'pen'), 'selectedTool'],
    ['a panel opened', (s) => ({ ...s, isPenPanelOpen: true }), 'isPenPanelOpen'],
    ['a new starting number', (s) => mergeCalloutDefaults(s, { startingNumber: 4 }), 'calloutDefaults'],
  ])('%s gives a new state that shares the untouched records', (_, update, changed) => {
    const next = keepIfSame(start, update(start));
    expect(next).not.toBe(start);
    expect(next[changed]).not.toEqual(start[changed]);
    if (changed !== 'calloutDefaults') expect(next.calloutDefaults).toBe(start.calloutDefaults);
    expect(next.spotlightSettings).toBe(start.spotlightSettings);
  });
});
