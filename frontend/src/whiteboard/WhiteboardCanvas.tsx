// The whiteboard's drawing surface: the scene canvas handed to the render engine, pointer and
// key input through the surface controller, and the overlays it draws itself.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ViewTransform } from '../engine/renderer';
import { useItemStore, useWhiteboardShapes } from '../engine/store';
import {
  CalloutLabelLayer,
  DeleteButton,
  RotateTooltip,
  TextEditorOverlay,
  useSurfaceCanvas,
  useCalloutDrops,
  useSurfaceController,
} from '../engine/surface';
import { useWhiteboardTool } from '../engine/tools';
import { frontendLogger, isInShell } from '../core';
import { BoardPanels } from './view/BoardPanels';

export interface WhiteboardCanvasProps {
  width: number;
  height: number;
  displayWidth: number;
  displayHeight: number;
  viewTransform: ViewTransform;
  isPanning: boolean;
}

/**
 * A callout placed by a press gets its label editor this long after the press, once the press
 * has stopped moving focus about; opened at once, the editor would lose its focus and close.
 */
const NEW_CALLOUT_LABEL_DELAY_MS = 50;

export function WhiteboardCanvas(props: WhiteboardCanvasProps) {
  const { width, height, viewTransform, isPanning } = props;
  const store = useItemStore('whiteboard');
  const shapes = useWhiteboardShapes();
  const tool = useWhiteboardTool();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const controller = useSurfaceController(store, tool, {
    surface: 'whiteboard',
    camera: viewTransform,
    size: { width, height },
    log: (line) => frontendLogger.info(line),
    inShell: isInShell,
  });
  // A camera move (zoom keys, Ctrl+0, the wheel) puts other items under a still pointer: what it
  // hovered in the old view is no longer under it.
  const { effectiveScale, offsetX, offsetY } = viewTransform;
  const seenCamera = useRef({ effectiveScale, offsetX, offsetY });
  useEffect(() => {
    const seen = seenCamera.current;
    if (seen.effectiveScale === effectiveScale && seen.offsetX === offsetX && seen.offsetY === offsetY) return;
    seenCamera.current = { effectiveScale, offsetX, offsetY };
    controller.clearHover();
  }, [controller, effectiveScale, offsetX, offsetY]);
  // The new callout whose label editor waits for the placing press to be over.
  const [labelHeld, setLabelHeld] = useState<string | null>(null);
  const labelTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // At a press with the callout tool: the label editor open before it.
  const placing = useRef<{ before: string | null } | null>(null);
  useEffect(
    () => () => {
      if (labelTimer.current !== null) clearTimeout(labelTimer.current);
    },
    [],
  );

  const parts = useSurfaceCanvas({
    canvasRef,
    store,
    shapes,
    tool,
    controller,
    whiteboard: true,
    scene: { size: { width, height }, viewTransform, isPanning },
    scale: viewTransform.effectiveScale,
    effectsOnImagesOnly: true,
    // The view's one key table gives the tool letters; Tab, duplicate and brackets act here.
    keys: { letters: false, ordering: true },
    acceptPress: (e) => {
      // The middle button pans; the area above has taken it.
      if (e.button === 1) return false;
      placing.current = tool.selectedTool === 'callout' ? { before: controller.calloutLabel } : null;
      return true;
    },
    afterPress: () => {
      const placed = controller.calloutLabel;
      if (!placing.current || !placed || placed === placing.current.before) return;
      setLabelHeld(placed);
      if (labelTimer.current !== null) clearTimeout(labelTimer.current);
      labelTimer.current = setTimeout(() => {
        labelTimer.current = null;
        setLabelHeld(null);
      }, NEW_CALLOUT_LABEL_DELAY_MS);
    },
  });

  const toolRef = useRef(tool);
  toolRef.current = tool;
  const getCanvas = useCallback(() => canvasRef.current, []);
  const getCalloutDefaults = useCallback(() => toolRef.current.calloutDefaults, []);
  useCalloutDrops(controller, getCanvas, getCalloutDefaults);

  return (
    <>
      {parts.canvas('whiteboard-canvas', props.displayWidth, props.displayHeight)}
      {parts.ring}
      <TextEditorOverlay controller={controller} variant="whiteboard" />
      <CalloutLabelLayer controller={controller} held={labelHeld} />
      {/* A selected line's bar carries its Delete: the round button is for effect regions here. */}
      <DeleteButton controller={controller} state={shapes} lines={false} />
      <RotateTooltip controller={controller} rotating={shapes.isRotating} />
      <BoardPanels controller={controller} state={shapes} tool={tool.selectedTool} origin={parts.origin} />
      {parts.quickShape}
    </>
  );
}
