// EDITOR SEAM: stands in for the editor feature's `ScreenshotDisplay` until it lands: shows the
// screenshot scaled to fit, with its recognised text (boxes, progress, copying). The editor's
// own display calls `useEditorOcr` the same way.
import { useLayoutEffect, useRef, useState } from 'react';
import { useEditorOcr } from '../../../ocr';
import { useScreenshot, type ScreenshotRecord } from '../../modes';

const NO_ATTACHMENTS: [] = [];

export function EditorScreenshotSeam({ screenshot }: { screenshot: ScreenshotRecord }) {
  const { isSelecting } = useScreenshot();
  const area = useRef<HTMLDivElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setRoom({ width: el.clientWidth, height: el.clientHeight }));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const fits = screenshot.width > 0 && screenshot.height > 0 && room.width > 0 && room.height > 0;
  const scale = fits ? Math.min(1, room.width / screenshot.width, room.height / screenshot.height) : 0;
  const ocr = useEditorOcr({
    // Nothing is read while the selection overlay covers the editor.
    screenshot: scale > 0 && !isSelecting ? screenshot : null,
    attachments: NO_ATTACHMENTS,
    displayScale: scale,
    scroll: fits ? { left: 0, top: 0, width: screenshot.width * scale, height: screenshot.height * scale } : null,
    container: frame,
    pointerEnabled: true,
  });
  return (
    <div
      ref={area}
      data-testid="editor-screenshot-area"
      style={{ position: 'relative', flex: 1, minWidth: 0, minHeight: 0, overflow: 'hidden', display: 'flex' }}
    >
      {ocr.progress}
      {fits && (
        <div
          ref={frame}
          data-testid="editor-screenshot-frame"
          style={{
            position: 'relative',
            margin: 'auto',
            width: screenshot.width * scale,
            height: screenshot.height * scale,
          }}
          onPointerDownCapture={ocr.pointer.onPointerDownCapture}
          onPointerMove={ocr.pointer.onPointerMove}
          onPointerLeave={ocr.pointer.onPointerLeave}
          onContextMenuCapture={ocr.pointer.onContextMenuCapture}
        >
          <img
            src={screenshot.dataUrl}
            alt=""
            draggable={false}
            style={{ width: '100%', height: '100%', display: 'block' }}
          />
          {ocr.boxes}
        </div>
      )}
    </div>
  );
}
