// The whiteboard canvas on a page of its own, for driving it in the real app before the main
// window mounts it. The store is reachable from the test through `window.__whiteboard`.
import { createRoot } from 'react-dom/client';
import { ShapeProvider } from '../../../src/engine/store';
import { createItemStore } from '../../../src/engine/store';
import { ToolProvider } from '../../../src/engine/tools';
import { WhiteboardArea } from '../../../src/whiteboard';

const store = createItemStore('whiteboard');
(window as unknown as { __whiteboard: unknown }).__whiteboard = {
  shapes: () => store.getState().shapes.map((s) => ({ type: s.type, x: s.x, y: s.y, width: s.width, height: s.height })),
  penStrokes: () => store.getState().penStrokes.length,
};

createRoot(document.getElementById('root')!).render(
  <ShapeProvider kind="editor">
    <ShapeProvider kind="whiteboard" store={store}>
      <ToolProvider kind="whiteboard">
        <WhiteboardArea />
      </ToolProvider>
    </ShapeProvider>
  </ShapeProvider>,
);
document.documentElement.dataset.rendered = 'true';
