// The selection screens on a page of their own over a fake shell. The frozen image is a flat
// grey of the asked size, stretched over the 1920 x 1080 viewport as in the app. The test mounts
// a screen through `window.__sel.mount` and reads what it sent: commands, the offset event, the
// ready event, the regions reported to the tool bar, and every canvas area a paint touched.
import { createRoot, type Root } from 'react-dom/client';
import { QuickCaptureOverlay, SelectionOverlay } from '../../../src/capture/selection';
import { createFakeShell } from '../../../src/core/fake-shell';
import { setShellTransport } from '../../../src/core/transport';
import { onWindowEvent } from '../../../src/core/events';

const shell = createFakeShell('main');
setShellTransport(shell);
let slowComplete: (() => void) | null = null;
shell.handle('complete_region_capture', () => {
  if (!(window as unknown as { __slow?: boolean }).__slow) return { data: '', width: 1, height: 1 };
  return new Promise((r) => (slowComplete = () => r({ data: '', width: 1, height: 1 })));
});
shell.handle('cancel_region_capture', () => null);

const log: string[] = [];
const regions: unknown[] = [];
const painted: number[] = [];
const offsets: unknown[] = [];
onWindowEvent('region-selection-offset', (offset) => offsets.push(offset));

// Every destination area the screens draw the frozen image into.
const original = CanvasRenderingContext2D.prototype.drawImage;
CanvasRenderingContext2D.prototype.drawImage = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
  if (args.length === 9) painted.push((args[7] as number) * (args[8] as number));
  return (original as (...a: unknown[]) => void).apply(this, args);
};

function greyImage(width: number, height: number): string {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  const ctx = c.getContext('2d')!;
  ctx.fillStyle = '#808080';
  ctx.fillRect(0, 0, width, height);
  return c.toDataURL('image/png').slice('data:image/png;base64,'.length);
}

let root: Root | null = null;
const hooks = {
  mount(
    kind: 'selection' | 'quick',
    o: { width: number; height: number; mode?: string; picking?: boolean; ratio?: string },
  ) {
    root?.unmount();
    root = createRoot(document.getElementById('root')!);
    const common = {
      screenshotData: greyImage(o.width, o.height),
      width: o.width,
      height: o.height,
      onComplete: () => log.push('complete'),
      onCancel: () => log.push('cancel'),
    };
    root.render(
      kind === 'quick' ? (
        <QuickCaptureOverlay {...common} />
      ) : (
        <SelectionOverlay
          {...common}
          mode={(o.mode ?? 'rectangle') as 'rectangle'}
          isVideoMode={o.picking ?? false}
          aspectRatio={o.ratio ?? 'custom'}
          onRegionChange={(r) => regions.push(r)}
        />
      ),
    );
  },
  calls: () => shell.calls.map((c) => [c.command, c.args ?? null] as const),
  ready: () => shell.emitted.map((e) => e.event),
  log,
  regions,
  offsets,
  painted,
  finishSlow: () => slowComplete?.(),
};
(window as unknown as { __sel: typeof hooks }).__sel = hooks;
(window as unknown as { __ready: boolean }).__ready = true;
