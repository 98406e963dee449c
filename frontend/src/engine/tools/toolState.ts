// Which tool is active and which option panels are open; pure updates over a plain record.

/** A tool id: "select", "shapes", "pen", "highlighter", "line", "arrow", "text", "eraser", "blur", "pixelate", "redact", "spotlight", "zoom-in", "color", "callout", ... */
export type ToolId = string;

export type CalloutModeSetting = 'number' | 'priority' | 'status';
export type EraserMode = 'full' | 'partial';

export interface CalloutDefaults {
  mode: CalloutModeSetting | (string & {});
  variant: string;
  startingNumber: number;
  /** Number mode's colour; unset shows the first starting-number colour and draws the fallback. */
  color?: string;
}

export interface SpotlightSettings {
  shape: 'rectangle' | 'circle' | 'triangle' | 'hexagon';
  /** 0-100. */
  dimOpacity: number;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export interface PanelFlags {
  isShapePanelOpen: boolean;
  isShapePickerOpen: boolean;
  isPenPanelOpen: boolean;
  isHighlighterPanelOpen: boolean;
  isLinePanelOpen: boolean;
  isArrowPanelOpen: boolean;
  isTextPanelOpen: boolean;
  isColorPanelOpen: boolean;
  isEraserPanelOpen: boolean;
  isEffectPanelOpen: boolean;
  isCalloutPanelOpen: boolean;
}

export interface ToolState extends PanelFlags {
  selectedTool: ToolId;
  cropMode: string;
  calloutDefaults: CalloutDefaults;
  /** Eraser radius in screen pixels. */
  eraserSize: number;
  eraserMode: EraserMode;
}

/** The editor's tool state adds the spotlight settings. */
export interface EditorToolState extends ToolState {
  activeSpotlightId: string | null;
  spotlightSettings: SpotlightSettings;
  isSpotlightPopupOpen: boolean;
  spotlightPanelScreenAnchor: ScreenPoint | null;
}

/** Eraser radius in screen pixels; no control changes it. */
export const ERASER_SIZE_PX = 20;

export const initialToolState = (): ToolState => ({
  selectedTool: 'select',
  cropMode: 'rectangle',
  isShapePanelOpen: false,
  isShapePickerOpen: false,
  isPenPanelOpen: false,
  isHighlighterPanelOpen: false,
  isLinePanelOpen: false,
  isArrowPanelOpen: false,
  isTextPanelOpen: false,
  isColorPanelOpen: false,
  isEraserPanelOpen: false,
  isEffectPanelOpen: false,
  isCalloutPanelOpen: false,
  calloutDefaults: { mode: 'number', variant: 'critical', startingNumber: 1 },
  eraserSize: ERASER_SIZE_PX,
  eraserMode: 'full',
});

export const initialEditorToolState = (): EditorToolState => ({
  ...initialToolState(),
  activeSpotlightId: null,
  spotlightSettings: { shape: 'rectangle', dimOpacity: 60 },
  isSpotlightPopupOpen: false,
  spotlightPanelScreenAnchor: null,
});

/** Each panel and the tools it belongs to; choosing any other tool closes it. */
export const PANEL_TOOLS: Readonly<Record<keyof PanelFlags, readonly ToolId[]>> = {
  isShapePanelOpen: ['shapes'],
  isShapePickerOpen: ['shapes'],
  isPenPanelOpen: ['pen'],
  isHighlighterPanelOpen: ['highlighter'],
  isLinePanelOpen: ['line'],
  isArrowPanelOpen: ['arrow'],
  isTextPanelOpen: ['text'],
  isColorPanelOpen: ['color'],
  isEraserPanelOpen: ['eraser'],
  isCalloutPanelOpen: ['callout'],
  isEffectPanelOpen: ['blur', 'pixelate', 'redact'],
};

/** Makes `tool` active and closes the panels of other tools; the spotlight popup is left alone. */
export function selectTool<S extends ToolState>(state: S, tool: ToolId): S {
  const next: S = { ...state, selectedTool: tool };
  for (const [panel, tools] of Object.entries(PANEL_TOOLS) as [keyof PanelFlags, readonly ToolId[]][]) {
    if (!tools.includes(tool)) next[panel] = false;
  }
  return next;
}

export const mergeCalloutDefaults = <S extends ToolState>(state: S, patch: Partial<CalloutDefaults>): S => ({
  ...state,
  calloutDefaults: { ...state.calloutDefaults, ...patch },
});

export const mergeSpotlightSettings = (state: EditorToolState, patch: Partial<SpotlightSettings>): EditorToolState => ({
  ...state,
  spotlightSettings: { ...state.spotlightSettings, ...patch },
});

/** Panels that close when the editor store starts something that covers them. */
export const PANELS_CLOSED_WHEN: Readonly<
  Record<'shapeSelected' | 'highlighterSelected' | 'textSelected' | 'drawingStarted', readonly (keyof PanelFlags)[]>
> = {
  shapeSelected: ['isShapePanelOpen'],
  highlighterSelected: ['isHighlighterPanelOpen'],
  textSelected: ['isTextPanelOpen'],
  drawingStarted: [
    'isShapePanelOpen',
    'isHighlighterPanelOpen',
    'isTextPanelOpen',
    'isEraserPanelOpen',
    'isEffectPanelOpen',
  ],
};

function sameFields(a: object, b: object): boolean {
  const ak = Object.keys(a);
  if (ak.length !== Object.keys(b).length) return false;
  return ak.every((k) => Object.is((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
}

/**
 * The next state, or the previous one itself when no field changed: readers compare the state
 * by identity, so a setter that changes nothing must not wake them. Nested records (callout
 * defaults, spotlight settings) count as unchanged when their fields are.
 */
export function keepIfSame<S extends object>(prev: S, next: S): S {
  if (prev === next) return prev;
  const merged = { ...next } as Record<string, unknown>;
  const before = prev as Record<string, unknown>;
  for (const key of Object.keys(merged)) {
    const a = before[key];
    const b = merged[key];
    if (a !== b && a && b && typeof a === 'object' && typeof b === 'object' && sameFields(a, b)) merged[key] = a;
  }
  return sameFields(prev, merged) ? prev : (merged as S);
}
