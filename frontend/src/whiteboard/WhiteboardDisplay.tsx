// The whiteboard view: the canvas area with its layers, the panels over the selected item, the
// tool bar, the zoom controls and the footer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNotice } from '../core';
import { WatermarkDialog, useWhiteboardWatermark } from '../editor';
import { SelectedCalloutPopover } from '../engine/callouts';
import { getDrawableBounds } from '../engine/kinds';
import { useWhiteboardShapes } from '../engine/store';
import { StrokeOptionsPopover } from '../engine/strokes';
import { useWhiteboardTool } from '../engine/tools';
import { INITIAL_VIEW, viewTransformOf, type CameraView, type Viewport } from './camera';
import { InlineImageToolbar } from './images/InlineImageToolbar';
import { useBoardImages } from './images/useBoardImages';
import { isStatsKey } from './toolbar/keys';
import { WhiteboardToolbar } from './toolbar/WhiteboardToolbar';
import { WhiteboardArea, type WhiteboardAreaHandle } from './WhiteboardArea';
import { RendererPerfOverlay, WhiteboardFooter, WhiteboardWatermarkLayer, ZoomControls } from './view/ViewChrome';

interface WhiteboardDisplayProps {
  /** True while a mode switch rearranges the window (see `WhiteboardArea`). */
  settling?: boolean;
}

/** The statistics box key, heard wherever the focus is. */
function useStatsToggle(): boolean {
  const [on, setOn] = useState(false);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!isStatsKey(e) || e.repeat) return;
      setOn((v) => !v);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
  return on;
}

export function WhiteboardDisplay({ settling = false }: WhiteboardDisplayProps) {
  const area = useRef<HTMLDivElement>(null);
  const [handle, setHandle] = useState<WhiteboardAreaHandle | null>(null);
  const handleRef = useRef<WhiteboardAreaHandle | null>(null);
  handleRef.current = handle;
  const watermark = useWhiteboardWatermark();
  const statsOn = useStatsToggle();
  const camera = useCallback(() => {
    const h = handleRef.current;
    return h ? { view: h.view, viewport: h.viewport } : null;
  }, []);
  useBoardImages(camera, true);

  return (
    <div
      data-testid="whiteboard-display"
      style={{ display: 'flex', flexDirection: 'column', height: '100%', minHeight: 0 }}
    >
      <RendererPerfOverlay on={statsOn} />
      <div ref={area} style={{ position: 'relative', flex: 1, minHeight: 0, overflow: 'hidden' }}>
        <WhiteboardArea settling={settling} onView={setHandle}>
          {watermark.settings.whiteboardEnabled && (
            <WhiteboardWatermarkLayer settings={watermark.settings} area={area} />
          )}
          <WhiteboardToolbar />
          {handle && (
            <ZoomControls
              zoom={handle.view.zoom}
              onZoomIn={handle.zoomIn}
              onZoomOut={handle.zoomOut}
              onReset={handle.reset}
            />
          )}
        </WhiteboardArea>
        <BoardPanels
          view={handle?.view ?? INITIAL_VIEW}
          viewport={handle?.viewport ?? { width: 0, height: 0 }}
          area={area}
        />
      </div>
      <WhiteboardFooter />
      <WatermarkDialog variant="whiteboard" />
    </div>
  );
}

/** The panels the view places itself over the selected item or for the tool. */
function BoardPanels({
  view,
  viewport,
  area,
}: {
  view: CameraView;
  viewport: Viewport;
  area: React.RefObject<HTMLDivElement | null>;
}) {
  const state = useWhiteboardShapes();
  const tool = useWhiteboardTool();
  const { showNotice, notice } = useNotice();
  const [, setMoved] = useState(0);
  // The area's place in the window moves with the window's layout only; it is read at render.
  useEffect(() => {
    const onResize = () => setMoved((n) => n + 1);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  const origin = area.current?.getBoundingClientRect() ?? { left: 0, top: 0 };
  const t = viewTransformOf(view, viewport);
  const toScreen = (x: number, y: number) => ({
    x: origin.left + x * t.effectiveScale + t.offsetX,
    y: origin.top + y * t.effectiveScale + t.offsetY,
  });
  const busy = state.isDragging || state.isDrawing || state.isRotating;

  const image =
    state.selectedWhiteboardImageId && tool.selectedTool === 'select' && !busy
      ? state.whiteboardImages.find((i) => i.id === state.selectedWhiteboardImageId)
      : undefined;
  const callout =
    state.selectedShapeId && !state.isEditingShapeText && !state.isRotating
      ? state.shapes.find((s) => s.id === state.selectedShapeId && s.type === 'callout')
      : undefined;
  const calloutBox = callout ? getDrawableBounds(callout) : null;
  const penTool = tool.selectedTool === 'pen' || tool.selectedTool === 'highlighter';

  return (
    <>
      {image && (
        <InlineImageToolbar
          key={image.id}
          image={image}
          bounds={(() => {
            const p = toScreen(image.x, image.y);
            return {
              left: p.x,
              top: p.y,
              width: image.width * t.effectiveScale,
              height: image.height * t.effectiveScale,
            };
          })()}
          onClose={() => undefined}
        />
      )}
      {callout && calloutBox && (
        <SelectedCalloutPopover
          key={callout.id}
          calloutId={callout.id}
          position={toScreen(calloutBox.x + calloutBox.width / 2, calloutBox.y)}
          notify={(text) => showNotice(text)}
          variant="whiteboard"
        />
      )}
      {penTool && !state.isRotating && <StrokeOptionsPopover mode="drawing" variant="whiteboard" />}
      {notice}
    </>
  );
}
