import { describe, expect, it } from 'vitest';
import { initialEditorToolState, initialToolState, mergeCalloutDefaults, PANEL_TOOLS, selectTool, type PanelFlags } from './toolState';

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
