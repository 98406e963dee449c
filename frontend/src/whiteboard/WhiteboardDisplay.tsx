// The whiteboard view: the canvas area with its layers, the panels over the selected item, the
// tool bar, the zoom controls and the footer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { WatermarkDialog, useWhiteboardWatermark } from '../editor';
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
  const pasteNotice = useBoardImages(camera, true);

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
      </div>
      <WhiteboardFooter />
      <WatermarkDialog variant="whiteboard" />
      {pasteNotice}
    </div>
  );
}
