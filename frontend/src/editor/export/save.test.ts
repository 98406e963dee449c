import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from '../../core/fake-shell';
import { setShellTransport } from '../../core/transport';
import { bytesAreOfType, dataUrlBytes, mimeOfPath } from './dataUrl';
import { downloadPdfFromImageDataUrl, exportWhiteboardAsPDF, fitPdfPage, PDF_MAX_PAGE_UNITS, placeOnA4 } from './pdf';
import { copyImageToClipboard, downloadImage, encodeWebpInShell, IMAGE_FILTERS, MAX_WEBP_PIXELS } from './save';

afterEach(() => setShellTransport(null));

const PNG_1PX =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

describe('which type a chosen path asks for', () => {
  it.each([
    ['/home/u/shot.png', 'image/png'],
    ['/home/u/shot.JPG', 'image/jpeg'],
    ['/home/u/shot.jpeg', 'image/jpeg'],
    ['/home/u/shot.WebP', 'image/webp'],
    ['/home/u/shot', 'image/png'],
    ['/home/u/my.pictures/shot', 'image/png'],
    ['C:\\Users\\u\\shot.jpg', 'image/jpeg'],
    ['/home/u/shot.gif', 'image/png'],
  ])('%s -> %s', (path, mime) => expect(mimeOfPath(path)).toBe(mime));
});

describe('image bytes', () => {
  it('reads a base64 data URL and knows the signatures', () => {
    const bytes = dataUrlBytes(PNG_1PX);
    expect(bytesAreOfType(bytes, 'image/png')).toBe(true);
    expect(bytesAreOfType(bytes, 'image/jpeg')).toBe(false);
    expect(bytesAreOfType(new Uint8Array([0xff, 0xd8, 0xff, 0xe0]), 'image/jpeg')).toBe(true);
    expect(bytesAreOfType(new TextEncoder().encode('RIFF\0\0\0\0WEBPVP8 '), 'image/webp')).toBe(true);
    expect(() => dataUrlBytes('data:image/png,plain')).toThrow();
  });
});

describe('PDF page size', () => {
  // jsPDF's "px" unit is 4/3 of a point.
  const PX = 96 / 72;
  it.each([
    ['an ordinary screenshot keeps its size', 1920, 1080, 1920, 1080],
    ['a tall capture is scaled to the limit', 1200, 30000, 1200 * (10800 / 30000), 10800],
    ['a wide one too', 40000, 1000, 10800, 1000 * (10800 / 40000)],
    ['exactly at the limit stays', 10800, 500, 10800, 500],
  ])('%s', (_name, w, h, ew, eh) => {
    const page = fitPdfPage(w, h, PX);
    expect(page.width).toBeCloseTo(ew, 3);
    expect(page.height).toBeCloseTo(eh, 3);
    expect(Math.max(page.width, page.height) * PX).toBeLessThanOrEqual(PDF_MAX_PAGE_UNITS);
    expect(page.width / page.height).toBeCloseTo(w / h, 6);
  });
});

describe('a whiteboard on A4 landscape', () => {
  it.each([
    ['a wide board fills the width, centred vertically', 2970, 1000, { x: 0, y: 55, width: 297, height: 100 }],
    ['a tall board fills the height, centred horizontally', 1000, 2100, { x: 98.5, y: 0, width: 100, height: 210 }],
    ['the page shape fills the page', 297, 210, { x: 0, y: 0, width: 297, height: 210 }],
  ])('%s', (_name, w, h, want) => {
    const at = placeOnA4(w, h);
    for (const k of ['x', 'y', 'width', 'height'] as const) expect(at[k]).toBeCloseTo(want[k], 6);
  });
});

describe('WebP from the shell', () => {
  const pixels = (width: number, height: number) =>
    ({ width, height, data: new Uint8ClampedArray(Math.min(width * height, 16) * 4) }) as unknown as ImageData;

  it('sends one image at a time, the next only when the one before has answered', async () => {
    const shell = createFakeShell();
    let running = 0;
    let most = 0;
    shell.handle('encode_webp', async () => {
      running++;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, 5));
      running--;
      if (shell.callsOf('encode_webp').length === 2) throw new Error('the second failed');
      return { data: 'UklGRg==' };
    });
    setShellTransport(shell);
    const results = await Promise.allSettled([1, 2, 3].map(() => encodeWebpInShell(pixels(2, 2))));
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'rejected', 'fulfilled']);
    expect(most).toBe(1);
    expect(shell.callsOf('encode_webp')).toHaveLength(3);
  });

  it('refuses past the pixel cap in the words of an export, sending nothing', async () => {
    const shell = createFakeShell();
    shell.handle('encode_webp', () => ({ data: 'UklGRg==' }));
    setShellTransport(shell);
    await expect(encodeWebpInShell(pixels(10000, 10000))).rejects.toThrow(
      'Image is too large to export (at most 67,108,864 pixels)',
    );
    await expect(encodeWebpInShell(pixels(MAX_WEBP_PIXELS + 1, 1))).rejects.toThrow('Image is too large to export');
    expect(shell.callsOf('encode_webp')).toHaveLength(0);
  });
});

describe('saving and copying in the app', () => {
  it('writes PNG data unchanged to a .png path chosen in the dialog', async () => {
    const shell = createFakeShell();
    shell.handle('plugin:dialog|save', () => '/home/u/Pictures/shot.png');
    shell.handle('plugin:fs|write_file', () => null);
    setShellTransport(shell);
    expect(await downloadImage(PNG_1PX, 'screenshot-1.png')).toBe(true);
    expect(shell.callsOf('plugin:dialog|save')[0].args).toEqual({
      defaultPath: 'screenshot-1.png',
      filters: IMAGE_FILTERS,
    });
    const write = shell.callsOf('plugin:fs|write_file')[0];
    expect(decodeURIComponent(write.headers.path)).toBe('/home/u/Pictures/shot.png');
    expect(write.args).toEqual(dataUrlBytes(PNG_1PX));
  });

  it('writes nothing and answers false when the dialog is dismissed', async () => {
    const shell = createFakeShell();
    shell.handle('plugin:dialog|save', () => null);
    setShellTransport(shell);
    expect(await downloadImage(PNG_1PX)).toBe(false);
    expect(shell.callsOf('plugin:fs|write_file')).toHaveLength(0);
  });

  it.each([
    ['the dialog fails', 'plugin:dialog|save', 'plugin:fs|write_file'],
    ['the write fails', 'plugin:fs|write_file', 'plugin:dialog|save'],
  ])('passes a failed save on when %s, never downloading through the web view', async (_name, failing, other) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const createElement = vi.fn();
    vi.stubGlobal('document', { createElement, body: { appendChild: vi.fn() } });
    const shell = createFakeShell();
    shell.handle(other, () => (other === 'plugin:dialog|save' ? '/home/u/shot.png' : null));
    shell.handle(failing, () => {
      throw 'Disk full';
    });
    setShellTransport(shell);
    try {
      await expect(downloadImage(PNG_1PX, 'whiteboard.png')).rejects.toBe('Disk full');
      await expect(downloadPdfFromImageDataUrl(PNG_1PX, 'shot.pdf', 1, 1)).rejects.toBe('Disk full');
      expect(createElement).not.toHaveBeenCalled();
    } finally {
      vi.unstubAllGlobals();
      log.mockRestore();
    }
  });

  it.each([
    ['an image', (render: () => Promise<string>) => downloadImage(render, 'shot.png'), '/home/u/shot.png'],
    [
      'a PDF',
      (render: () => Promise<string>) => downloadPdfFromImageDataUrl(render, 'shot.pdf', 1, 1),
      '/home/u/s.pdf',
    ],
    ['a board PDF', (render: () => Promise<string>) => exportWhiteboardAsPDF(render, 'board.pdf'), '/home/u/b.pdf'],
  ])(
    'asks where to save %s before rendering it, and renders nothing when the dialog is dismissed',
    async (_name, save, path) => {
      const steps: string[] = [];
      const render = vi.fn(async () => {
        steps.push('render');
        return PNG_1PX;
      });
      for (const chosen of [null, path]) {
        const shell = createFakeShell();
        shell.handle('plugin:dialog|save', () => {
          steps.push('dialog');
          return chosen;
        });
        shell.handle('plugin:fs|write_file', () => {
          steps.push('write');
          return null;
        });
        setShellTransport(shell);
        expect(await save(render)).toBe(chosen !== null);
      }
      expect(steps).toEqual(['dialog', 'dialog', 'render', 'write']);
    },
  );

  it('hands the image bytes to the clipboard plug-in', async () => {
    const shell = createFakeShell();
    shell.handle('plugin:clipboard-manager|write_image', () => null);
    setShellTransport(shell);
    await copyImageToClipboard(PNG_1PX);
    expect(shell.callsOf('plugin:clipboard-manager|write_image')[0].args).toEqual(dataUrlBytes(PNG_1PX));
  });

  it('passes a clipboard failure on after logging it', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const shell = createFakeShell();
    shell.handle('plugin:clipboard-manager|write_image', () => {
      throw 'Clipboard is busy';
    });
    setShellTransport(shell);
    await expect(copyImageToClipboard(PNG_1PX)).rejects.toBe('Clipboard is busy');
    expect(log).toHaveBeenCalledWith('Failed to copy to clipboard:', 'Clipboard is busy');
    log.mockRestore();
  });
});
