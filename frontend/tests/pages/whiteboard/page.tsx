// The whiteboard canvas area on a page of its own, below a 48-pixel bar like the real header, for
// driving it with real pointer and key input. The test reaches the store, the tool state and the
// camera through `window.__whiteboard`.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { canvasRenderer } from '../../../src/engine/renderer';
import { createItemStore, ShapeProvider } from '../../../src/engine/store';
import { ToolProvider, useWhiteboardTool, type WhiteboardToolValue } from '../../../src/engine/tools';
import { WhiteboardArea, type WhiteboardAreaHandle } from '../../../src/whiteboard';

const store = createItemStore('whiteboard');
/** `isPanning` of every scene the canvas hands the engine, newest last. */
const scenes: boolean[] = [];
const markStaticDirty = canvasRenderer.markStaticDirty.bind(canvasRenderer);
canvasRenderer.markStaticDirty = (state) => {
  scenes.push(Boolean(state.isPanning));
  markStaticDirty(state);
};
/** The hover record as the surface last set it on the engine (port hints included). */
const hovered: Record<string, unknown> = {};
const setHover = canvasRenderer.setHover.bind(canvasRenderer);
canvasRenderer.setHover = (partial) => {
  Object.assign(hovered, partial);
  setHover(partial);
};
let tools: WhiteboardToolValue | null = null;
let camera: WhiteboardAreaHandle | null = null;

const hooks = {
  store,
  shapes: () =>
    store.getState().shapes.map((s) => ({ type: s.type, x: s.x, y: s.y, width: s.width, height: s.height })),
  penStrokes: () => store.getState().penStrokes.length,
  arrows: () => store.getState().arrowStrokes.map((a) => ({ endX: a.endX, endY: a.endY, routeType: a.routeType })),
  setTool: (tool: string) => tools?.setSelectedTool(tool),
  tool: () => tools?.selectedTool,
  view: () => camera?.view,
  scenes: () => scenes.splice(0),
  hover: () => ({ ...hovered }),
  lines: () => store.getState().lineStrokes.length,
};
(window as unknown as { __whiteboard: typeof hooks }).__whiteboard = hooks;

function ToolBridge() {
  const value = useWhiteboardTool();
  useEffect(() => {
    tools = value;
  });
  return null;
}

createRoot(document.getElementById('root')!).render(
  <ShapeProvider kind="editor">
    <ShapeProvider kind="whiteboard" store={store}>
      <ToolProvider kind="whiteboard">
        <ToolBridge />
        <div style={{ display: 'flex', flexDirection: 'column', position: 'fixed', inset: 0 }}>
          <div style={{ height: 48, flex: 'none', background: '#F4F4F4' }} />
          <main data-testid="whiteboard-host" style={{ flex: 1, minHeight: 0, position: 'relative' }}>
            <WhiteboardArea onView={(handle) => (camera = handle)} />
          </main>
        </div>
      </ToolProvider>
    </ShapeProvider>
  </ShapeProvider>,
);
document.documentElement.dataset.rendered = 'true';
(window as unknown as { __ready: boolean }).__ready = true;
