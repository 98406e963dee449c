// The main window's editor mode on a page of its own under a fake shell, for driving the editor
// with real pointer and key input. A screenshot of 1600 x 1000 with a known pattern is opened as
// a capture; the test reaches the store, the tool state and the export through `window.__editor`.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { createItemStore, ShapeProvider } from '../../../src/engine/store';
import { ToolProvider, useTool, type EditorToolValue } from '../../../src/engine/tools';
import {
  CanvasExportProvider,
  EditorHostProvider,
  useCanvasExport,
  ScreenshotDisplay,
  ZoomProvider,
  useZoom,
  WatermarkProvider,
} from '../../../src/editor';
import { editorHostOf } from '../../../src/shell/root/views/EditorView';
import type { CanvasExportValue, ZoomValue } from '../../../src/editor';
import { ScreenshotProvider, useScreenshot, type ScreenshotContextValue } from '../../../src/shell/modes';
import { HotkeyProvider } from '../../../src/shell/hotkeys';
import { AppOptionsProvider } from '../../../src/shell/options';
import { createFakeShell } from '../../../src/core/fake-shell';
import { setShellTransport } from '../../../src/core/transport';
import { onWindowEvent } from '../../../src/core/events';

const shell = createFakeShell('main');
const clipboard: { bytes: number }[] = [];
shell.handle('plugin:clipboard-manager|write_image', (body: unknown) => {
  clipboard.push({ bytes: (body as Uint8Array).byteLength ?? 0 });
});
setShellTransport(shell);

export const W = 1600;
export const H = 1000;
function pattern(): string {
  const c = document.createElement('canvas');
  c.width = W;
  c.height = H;
  const ctx = c.getContext('2d')!;
  ctx.fillStyle = '#3060C0';
  ctx.fillRect(0, 0, W, H);
  ctx.fillStyle = '#F0C020';
  ctx.fillRect(0, 0, W / 2, H / 2);
  // A marked spot away from the corner: a red square with a white centre.
  ctx.fillStyle = '#E02020';
  ctx.fillRect(400, 800, 40, 40);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillRect(410, 810, 20, 20);
  return c.toDataURL('image/png');
}

const store = createItemStore('editor');
const rendered: string[] = [];
onWindowEvent('editor-screenshot-rendered', (id) => rendered.push(id));
let tools: EditorToolValue | null = null;
let flow: ScreenshotContextValue | null = null;
let exporter: CanvasExportValue | null = null;
let zoom: ZoomValue | null = null;

const hooks = {
  store,
  state: () => store.getState(),
  tool: () => tools?.selectedTool,
  setTool: (t: string) => tools?.setSelectedTool(t),
  rendered: () => rendered.slice(),
  clipboard: () => clipboard.slice(),
  screenshot: () => flow?.screenshot ?? null,
  zoom: () => zoom?.zoomLevel,
  setZoom: (z: number) => zoom?.setZoomLevel(z),
  open: (captureId: string) =>
    flow?.flow.set({
      appMode: 'editor',
      screenshot: { dataUrl: pattern(), originalDataUrl: '', width: W, height: H, timestamp: 0, captureId },
    }),
  openRecording: (captureId: string) =>
    flow?.flow.set({
      appMode: 'editor',
      isVideoAnnotating: true,
      videoAnnotationFilePath: '/tmp/recording.mp4',
      videoAnnotationDurationMs: 4000,
      screenshot: { dataUrl: pattern(), originalDataUrl: '', width: W, height: H, timestamp: 0, captureId },
    }),
  /** The pixels of the newest magnifier inset's picture. */
  insetPixels: () => {
    const inset = store.getState().zooms.at(-1);
    if (!inset?.bitmap) return null;
    const b = inset.bitmap as HTMLCanvasElement | OffscreenCanvas;
    const c = document.createElement('canvas');
    c.width = b.width;
    c.height = b.height;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(b, 0, 0);
    return { sourceRect: inset.sourceRect, width: c.width, data: [...ctx.getImageData(0, 0, c.width, c.height).data] };
  },
  exportPixels: async (format: 'png' | 'jpeg' = 'png') => {
    const url = exporter?.exportScreenshot(format);
    if (!url) return null;
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    return { width: c.width, height: c.height, at: (x: number, y: number) => [...ctx.getImageData(x, y, 1, 1).data] };
  },
};
(window as unknown as { __editor: typeof hooks }).__editor = hooks;

function Host({ children }: { children?: React.ReactNode }) {
  const f = useScreenshot();
  return <EditorHostProvider host={editorHostOf(f)}>{children}</EditorHostProvider>;
}

function Bridge() {
  const t = useTool();
  const f = useScreenshot();
  const e = useCanvasExport();
  const z = useZoom();
  useEffect(() => {
    tools = t;
    flow = f;
    exporter = e;
    zoom = z;
  });
  return null;
}

createRoot(document.getElementById('root')!).render(
  <AppOptionsProvider>
    <WatermarkProvider variant="editor">
      <HotkeyProvider>
        <ToolProvider kind="editor">
          <ShapeProvider kind="editor" store={store}>
            <ToolProvider kind="whiteboard">
              <ShapeProvider kind="whiteboard">
                <ScreenshotProvider>
                  <Host>
                    <ZoomProvider>
                      <CanvasExportProvider>
                        <Bridge />
                        <div style={{ position: 'fixed', inset: 0, display: 'flex', flexDirection: 'column' }}>
                          <div style={{ height: 52, flex: 'none' }} />
                          <main style={{ flex: 1, display: 'flex', minHeight: 0 }}>
                            <ScreenshotDisplay />
                          </main>
                        </div>
                      </CanvasExportProvider>
                    </ZoomProvider>
                  </Host>
                </ScreenshotProvider>
              </ShapeProvider>
            </ToolProvider>
          </ShapeProvider>
        </ToolProvider>
      </HotkeyProvider>
    </WatermarkProvider>
  </AppOptionsProvider>,
);
(window as unknown as { __ready: boolean }).__ready = true;
