// A GIF recording's annotated export is a GIF again: the back end reads the GIF's own frames and
// times, the page sends one layer per frame at those times, and no frame is decoded in the page.
import { afterEach, describe, expect, it, vi } from 'vitest';

const shell = vi.hoisted(() => ({
  saved: [] as unknown[],
  copied: [] as unknown[],
}));

vi.mock('../core', async (original) => ({
  ...(await original<typeof import('../core')>()),
  mediaUrl: async (path: string) => `http://127.0.0.1:1/secret${path}`,
  dialog: { save: async (options: unknown) => (shell.saved.push(options), '/home/u/out.gif') },
  fs: {
    exists: async () => false,
    remove: async () => {},
    copyFile: async (...args: unknown[]) => void shell.copied.push(args),
    readFile: async () => new Uint8Array(),
  },
}));

afterEach(() => {
  vi.unstubAllGlobals();
  shell.saved.length = 0;
  shell.copied.length = 0;
});

function canvasDocument() {
  vi.stubGlobal('document', {
    createElement: () => ({
      width: 0,
      height: 0,
      getContext: () => ({
        clearRect: () => {},
        drawImage: () => {},
        getImageData: (_x: number, _y: number, w: number, h: number) => ({
          data: new Uint8ClampedArray(w * h * 4).fill(255),
        }),
      }),
    }),
  });
}

describe('exporting a GIF recording with annotations', () => {
  it('writes a GIF with a layer for each of the GIF’s own frames, the rectangle only where it is timed', async () => {
    canvasDocument();
    const { bakeVideoWithAnnotations } = await import('./export');
    const calls: string[] = [];
    // A 4 s GIF of 40 frames a tenth apart; a rectangle from 2 s to 3 s.
    const frameTimes = Array.from({ length: 40 }, (_, i) => i / 10);
    const painted: number[] = [];
    const started: string[] = [];
    const written = await bakeVideoWithAnnotations({
      sourcePath: '/tmp/gif_record_1.GIF',
      fps: 30,
      onStarted: (dst) => started.push(dst),
      layers: {
        keyAt: (t) => (t >= 2 && t < 3 ? 'rect' : null),
        readsFrame: () => true,
        paint: (t, _ctx, _w, _h, frame) => {
          painted.push(t);
          expect(frame).toBeNull();
        },
      },
      encoder: {
        start: async () => {
          throw new Error('a GIF is never painted whole in the page');
        },
        pushFrame: async () => {},
        pushAudio: async () => {},
        startOverSource: async (args) => (
          calls.push(`start ${args.sourcePath} → ${args.outputPath}`),
          { width: 32, height: 16, durationSec: 4, frameTimes }
        ),
        pushLayer: async (layer, ts, frames) =>
          void calls.push(
            `${layer === 'keep' ? 'keep' : `layer ${new DataView(layer.buffer).getUint32(0, true)}t`} ${Math.round(ts)} ×${frames}`,
          ),
        finish: async () => void calls.push('finish'),
        cancel: async () => void calls.push('cancel'),
      },
    });
    expect(written).toBe(true);
    expect(started).toEqual(['/home/u/out.gif']);
    expect(shell.copied).toEqual([]);
    expect(shell.saved).toEqual([expect.objectContaining({ filters: [{ name: 'GIF Image', extensions: ['gif'] }] })]);
    expect(calls).toEqual([
      'start /tmp/gif_record_1.GIF → /home/u/out.gif',
      'layer 0t 0 ×15',
      'keep 1500 ×5',
      'layer 2t 2000 ×10',
      'layer 0t 3000 ×10',
      'finish',
    ]);
    // Painted once for the rectangle's stretch, at its first frame.
    expect(painted).toEqual([2]);
  });

  it('copies a GIF through when there is nothing to lay over it', async () => {
    const { bakeVideoWithAnnotations } = await import('./export');
    expect(await bakeVideoWithAnnotations({ sourcePath: '/tmp/a.gif', encoder: {} as never })).toBe(true);
    expect(shell.copied).toEqual([['/tmp/a.gif', '/home/u/out.gif']]);
  });
});
