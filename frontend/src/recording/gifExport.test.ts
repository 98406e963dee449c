// A GIF recording's annotated export paints the GIF's own frames with the annotations and writes a
// video; it never copies the GIF through while reporting the annotations as burnt in.
import { afterEach, describe, expect, it, vi } from 'vitest';

const shell = vi.hoisted(() => ({
  saved: [] as unknown[],
  copied: [] as unknown[],
}));

vi.mock('../core', async (original) => ({
  ...(await original<typeof import('../core')>()),
  mediaUrl: async (path: string) => `http://127.0.0.1:1/secret${path}`,
  dialog: { save: async (options: unknown) => (shell.saved.push(options), '/home/u/out.mp4') },
  fs: {
    exists: async () => false,
    remove: async () => {},
    copyFile: async (...args: unknown[]) => void shell.copied.push(args),
    readFile: async () => new Uint8Array(),
  },
}));

vi.mock('./video-frame', async (original) => ({
  ...(await original<typeof import('./video-frame')>()),
  loadGifFrames: async () => ({
    dataUrls: ['data:a', 'data:b'],
    frameStarts: [0, 0.05],
    width: 32,
    height: 16,
    duration: 0.1,
  }),
}));

const drawn: string[] = [];
class FakeImage {
  src = '';
  crossOrigin = '';
  decode = async () => {};
}

afterEach(() => vi.unstubAllGlobals());

describe('exporting a GIF recording with annotations', () => {
  it('burns the annotations into the GIF’s frames as an MP4 instead of copying the GIF', async () => {
    vi.stubGlobal('Image', FakeImage);
    vi.stubGlobal('document', {
      createElement: () => ({
        width: 0,
        height: 0,
        getContext: () => ({
          clearRect: () => {},
          drawImage: (image: FakeImage) => drawn.push(image.src),
          getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
        }),
      }),
    });
    const { bakeVideoWithAnnotations } = await import('./video-export');
    const calls: string[] = [];
    const written = await bakeVideoWithAnnotations(
      '/tmp/gif_record_1.GIF',
      '',
      undefined,
      30,
      async () => 'data:overlay',
      undefined,
      undefined,
      {
        start: async (args) => (
          calls.push(`start ${args.outputPath} ${args.width}x${args.height} audio ${args.audio}`),
          args
        ),
        pushFrame: async (_rgba, ts) => void calls.push(`frame ${ts.toFixed(1)}`),
        pushAudio: async () => void calls.push('audio'),
        finish: async () => void calls.push('finish'),
        cancel: async () => void calls.push('cancel'),
      },
    );
    expect(written).toBe(true);
    expect(shell.copied).toEqual([]);
    expect(shell.saved).toEqual([expect.objectContaining({ filters: [{ name: 'MP4 Video', extensions: ['mp4'] }] })]);
    expect(calls).toEqual([
      'start /home/u/out.mp4 32x16 audio null',
      'frame 0.0',
      'frame 33.3',
      'frame 66.7',
      'finish',
    ]);
    // Each frame: the GIF frame current at its time, then the annotations over it.
    expect(drawn).toEqual(['data:a', 'data:overlay', 'data:a', 'data:overlay', 'data:b', 'data:overlay']);
  });
});
