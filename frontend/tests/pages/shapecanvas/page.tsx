// The editor store's surface on a page of its own: an 800 x 600 canvas shown at 400 x 300 whose
// top-left corner sits at (100, 50) in the window, over a flat green screenshot, with a fake
// screen capture for magnifier insets. The test reaches the store, the tool state and the
// captures asked for through `window.__surface`. With "?camera" in the address the surface is
// shown through a view transform of scale 0.5 and offset (20, 10) instead.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { createItemStore, ShapeProvider } from '../../../src/engine/store';
import { ShapeCanvas, type CaptureZoomRegion } from '../../../src/engine/surface';
import { ToolProvider, useTool, type EditorToolValue } from '../../../src/engine/tools';

const store = createItemStore('editor');
let tools: EditorToolValue | null = null;
const captures: { x: number; y: number; width: number; height: number }[] = [];

/** A screen capture of a flat blue under the rectangle alone, at two pixels per canvas unit. */
const captureZoomRegion: CaptureZoomRegion = async (rect) => {
  captures.push({ ...rect });
  const canvas = document.createElement('canvas');
  canvas.width = rect.width * 2;
  canvas.height = rect.height * 2;
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = '#0000ff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  return { source: canvas, sourceScale: 2, origin: { x: rect.x, y: rect.y } };
};

const screenshot = (() => {
  const canvas = document.createElement('canvas');
  canvas.width = 800;
  canvas.height = 600;
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = 'rgb(10, 200, 30)';
  ctx.fillRect(0, 0, 800, 600);
  return canvas.toDataURL('image/png');
})();

const camera = new URLSearchParams(location.search).has('camera')
  ? { effectiveScale: 0.5, offsetX: 20, offsetY: 10 }
  : undefined;

const hooks = {
  store,
  captures,
  state: () => store.getState(),
  setTool: (tool: string) => tools?.setSelectedTool(tool),
  tool: () =>
    tools && {
      selectedTool: tools.selectedTool,
      activeSpotlightId: tools.activeSpotlightId,
      popup: tools.isSpotlightPopupOpen,
    },
};
(window as unknown as { __surface: typeof hooks }).__surface = hooks;

function ToolBridge() {
  const value = useTool();
  useEffect(() => {
    tools = value;
  });
  return null;
}

createRoot(document.getElementById('root')!).render(
  <ShapeProvider kind="editor" store={store}>
    <ToolProvider kind="editor">
      <ToolBridge />
      <div data-testid="host" style={{ position: 'absolute', left: 100, top: 50, width: 400, height: 300 }}>
        <ShapeCanvas
          width={800}
          height={600}
          displayWidth={400}
          displayHeight={300}
          viewTransform={camera}
          screenshotDataUrl={screenshot}
          captureZoomRegion={captureZoomRegion}
        />
      </div>
    </ToolProvider>
  </ShapeProvider>,
);
document.documentElement.dataset.rendered = 'true';
(window as unknown as { __ready: boolean }).__ready = true;
