// The image export's way through the real app: an encoded image handed to the desktop clipboard
// as the raw body the export sends, and WebP encoded by the shell for the page.
import assert from 'node:assert/strict';
import { runCases, startApp, startDisplay } from './harness.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');

  const ok = await runCases([
    [
      'an exported PNG written to the clipboard reads back at its size',
      async () => {
        const r = await app.run(async () => {
          const c = document.createElement('canvas');
          c.width = 37;
          c.height = 23;
          const ctx = c.getContext('2d');
          ctx.fillStyle = '#FF0000';
          ctx.fillRect(0, 0, 37, 23);
          const bin = atob(c.toDataURL('image/png').split(',')[1]);
          const bytes = Uint8Array.from(bin, (ch) => ch.charCodeAt(0));
          await window.__VANTOREL__.invoke('plugin:clipboard-manager|write_image', bytes, { 'Content-Type': 'application/octet-stream' });
          const back = await window.__VANTOREL__.invoke('plugin:clipboard-manager|read_image', '{}', { 'Content-Type': 'application/json' });
          return { width: back.width, height: back.height, png: back.png.slice(0, 8) };
        });
        assert.ok(r.ok, JSON.stringify(r));
        assert.deepEqual(r.ok, { width: 37, height: 23, png: 'iVBORw0K' });
      },
    ],
    [
      'the shell encodes WebP that the web view decodes back at its size',
      async () => {
        const r = await app.run(async () => {
          const c = document.createElement('canvas');
          c.width = 64;
          c.height = 40;
          const ctx = c.getContext('2d');
          ctx.fillStyle = '#2266AA';
          ctx.fillRect(0, 0, 64, 40);
          const pixels = ctx.getImageData(0, 0, 64, 40).data;
          const reply = await window.__VANTOREL__.invoke('encode_webp', new Uint8Array(pixels.buffer), { 'Content-Type': 'application/octet-stream', 'x-width': '64', 'x-height': '40', 'x-quality': '0.95' });
          const image = new Image();
          image.src = `data:image/webp;base64,${reply.data}`;
          await image.decode();
          const probe = document.createElement('canvas').getContext('2d');
          probe.drawImage(image, 0, 0);
          return { width: image.naturalWidth, height: image.naturalHeight, head: reply.data.slice(0, 5), pixel: Array.from(probe.getImageData(5, 5, 1, 1).data) };
        });
        assert.ok(r.ok, JSON.stringify(r));
        assert.equal(r.ok.width, 64);
        assert.equal(r.ok.height, 40);
        assert.equal(r.ok.head, 'UklGR');
        const [red, green, blue] = r.ok.pixel;
        assert.ok(Math.abs(red - 0x22) < 10 && Math.abs(green - 0x66) < 10 && Math.abs(blue - 0xaa) < 10, String(r.ok.pixel));
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
