// The two tool states of the main window: the editor's (`useTool`) and the whiteboard's
// (`useWhiteboardTool`). The annotation overlay page mounts an editor tool state of its own.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useShapes } from '../store/ShapeContext';
import {
  initialEditorToolState,
  initialToolState,
  keepIfSame,
  mergeCalloutDefaults,
  mergeSpotlightSettings,
  PANELS_CLOSED_WHEN,
  selectTool,
  type CalloutDefaults,
  type EditorToolState,
  type EraserMode,
  type ScreenPoint,
  type SpotlightSettings,
  type ToolId,
  type ToolState,
} from './toolState';

export interface ToolActions {
  setSelectedTool(tool: ToolId): void;
  setCropMode(mode: string): void;
  setShapePanelOpen(open: boolean): void;
  setShapePickerOpen(open: boolean): void;
  setPenPanelOpen(open: boolean): void;
  setHighlighterPanelOpen(open: boolean): void;
  setLinePanelOpen(open: boolean): void;
  setArrowPanelOpen(open: boolean): void;
  setTextPanelOpen(open: boolean): void;
  setColorPanelOpen(open: boolean): void;
  setEraserPanelOpen(open: boolean): void;
  setEffectPanelOpen(open: boolean): void;
  setCalloutPanelOpen(open: boolean): void;
  updateCalloutDefaults(patch: Partial<CalloutDefaults>): void;
  setEraserMode(mode: EraserMode): void;
}

export interface EditorToolActions extends ToolActions {
  setActiveSpotlightId(id: string | null): void;
  updateSpotlightSettings(patch: Partial<SpotlightSettings>): void;
  setIsSpotlightPopupOpen(open: boolean): void;
  setSpotlightPanelScreenAnchor(anchor: ScreenPoint | null): void;
}

export type EditorToolValue = EditorToolState & EditorToolActions;
export type WhiteboardToolValue = ToolState & ToolActions;

const EditorToolContext = createContext<EditorToolValue | null>(null);
const WhiteboardToolContext = createContext<WhiteboardToolValue | null>(null);

type Update<S> = (update: (state: S) => S) => void;

/** Hands React the previous state when an update changes nothing, so no reader re-renders. */
const unlessSame =
  <S extends object>(setState: Update<S>): Update<S> =>
  (update) =>
    setState((prev) => keepIfSame(prev, update(prev)));

export function toolActions<S extends ToolState>(update: Update<S>): ToolActions {
  const flag = (key: keyof ToolState) => (open: boolean) => update((s) => ({ ...s, [key]: open }));
  return {
    setSelectedTool: (tool) => update((s) => selectTool(s, tool)),
    setCropMode: (cropMode) => update((s) => ({ ...s, cropMode })),
    setShapePanelOpen: flag('isShapePanelOpen'),
    setShapePickerOpen: flag('isShapePickerOpen'),
    setPenPanelOpen: flag('isPenPanelOpen'),
    setHighlighterPanelOpen: flag('isHighlighterPanelOpen'),
    setLinePanelOpen: flag('isLinePanelOpen'),
    setArrowPanelOpen: flag('isArrowPanelOpen'),
    setTextPanelOpen: flag('isTextPanelOpen'),
    setColorPanelOpen: flag('isColorPanelOpen'),
    setEraserPanelOpen: flag('isEraserPanelOpen'),
    setEffectPanelOpen: flag('isEffectPanelOpen'),
    setCalloutPanelOpen: flag('isCalloutPanelOpen'),
    updateCalloutDefaults: (patch) => update((s) => mergeCalloutDefaults(s, patch)),
    setEraserMode: (eraserMode) => update((s) => ({ ...s, eraserMode })),
  };
}

function editorToolActions(update: Update<EditorToolState>): EditorToolActions {
  return {
    ...toolActions(update),
    setActiveSpotlightId: (activeSpotlightId) => update((s) => ({ ...s, activeSpotlightId })),
    updateSpotlightSettings: (patch) => update((s) => mergeSpotlightSettings(s, patch)),
    setIsSpotlightPopupOpen: (isSpotlightPopupOpen) => update((s) => ({ ...s, isSpotlightPopupOpen })),
    setSpotlightPanelScreenAnchor: (spotlightPanelScreenAnchor) =>
      update((s) => ({ ...s, spotlightPanelScreenAnchor })),
  };
}

export interface ToolProviderProps {
  /** "editor" (default) with the spotlight settings, or "whiteboard". */
  kind?: 'editor' | 'whiteboard';
  children?: ReactNode;
}

function EditorToolProvider({ children }: { children?: ReactNode }) {
  const [state, setState] = useState(initialEditorToolState);
  const [actions] = useState(() => editorToolActions(unlessSame(setState)));
  // One value per state, so that the many readers on the canvas re-render only on a change.
  const value = useMemo(() => ({ ...state, ...actions }), [state, actions]);
  return <EditorToolContext.Provider value={value}>{children}</EditorToolContext.Provider>;
}

function WhiteboardToolProvider({ children }: { children?: ReactNode }) {
  const [state, setState] = useState(initialToolState);
  const [actions] = useState(() => toolActions<ToolState>(unlessSame(setState)));
  const value = useMemo(() => ({ ...state, ...actions }), [state, actions]);
  return <WhiteboardToolContext.Provider value={value}>{children}</WhiteboardToolContext.Provider>;
}

export function ToolProvider({ kind = 'editor', children }: ToolProviderProps) {
  return kind === 'editor' ? (
    <EditorToolProvider>{children}</EditorToolProvider>
  ) : (
    <WhiteboardToolProvider>{children}</WhiteboardToolProvider>
  );
}

const MISSING_PROVIDER = 'useTool must be used within a ToolProvider';

export function useTool(): EditorToolValue {
  const value = useContext(EditorToolContext);
  if (!value) throw new Error(MISSING_PROVIDER);
  return value;
}

/** The tool state of either surface, for components that serve both. */
export function useToolOf(kind: 'editor' | 'whiteboard'): WhiteboardToolValue {
  // The editor's value holds every field of the whiteboard's, so it reads as one.
  const context: React.Context<WhiteboardToolValue | null> =
    kind === 'editor' ? (EditorToolContext as React.Context<WhiteboardToolValue | null>) : WhiteboardToolContext;
  const value = useContext(context);
  if (!value) throw new Error(MISSING_PROVIDER);
  return value;
}

export function useWhiteboardTool(): WhiteboardToolValue {
  const value = useContext(WhiteboardToolContext);
  if (!value) throw new Error(MISSING_PROVIDER);
  return value;
}

/**
 * Closes editor panels that a selection or a drawing in the editor store covers: the shape, highlighter
 * or text panel when an item of that kind becomes selected, and the panels of drawing when it starts.
 * Mounted once inside both the editor tool state and the editor store.
 */
export function useEditorPanelRules(): void {
  const { selectedShapeId, selectedHighlighterStrokeId, selectedTextItemId, isDrawing } = useShapes();
  const tool = useTool();
  const previous = useRef({ selectedShapeId, selectedHighlighterStrokeId, selectedTextItemId, isDrawing });
  const { setShapePanelOpen, setHighlighterPanelOpen, setTextPanelOpen, setEraserPanelOpen, setEffectPanelOpen } = tool;
  useEffect(() => {
    const before = previous.current;
    previous.current = { selectedShapeId, selectedHighlighterStrokeId, selectedTextItemId, isDrawing };
    const closing = new Set<string>();
    if (selectedShapeId && selectedShapeId !== before.selectedShapeId)
      PANELS_CLOSED_WHEN.shapeSelected.forEach((p) => closing.add(p));
    if (selectedHighlighterStrokeId && selectedHighlighterStrokeId !== before.selectedHighlighterStrokeId) {
      PANELS_CLOSED_WHEN.highlighterSelected.forEach((p) => closing.add(p));
    }
    if (selectedTextItemId && selectedTextItemId !== before.selectedTextItemId)
      PANELS_CLOSED_WHEN.textSelected.forEach((p) => closing.add(p));
    if (isDrawing && !before.isDrawing) PANELS_CLOSED_WHEN.drawingStarted.forEach((p) => closing.add(p));
    const setters: Record<string, (open: boolean) => void> = {
      isShapePanelOpen: setShapePanelOpen,
      isHighlighterPanelOpen: setHighlighterPanelOpen,
      isTextPanelOpen: setTextPanelOpen,
      isEraserPanelOpen: setEraserPanelOpen,
      isEffectPanelOpen: setEffectPanelOpen,
    };
    for (const panel of closing) setters[panel]?.(false);
  }, [
    selectedShapeId,
    selectedHighlighterStrokeId,
    selectedTextItemId,
    isDrawing,
    setShapePanelOpen,
    setHighlighterPanelOpen,
    setTextPanelOpen,
    setEraserPanelOpen,
    setEffectPanelOpen,
  ]);
}
