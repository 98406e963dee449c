// Text recognition from a real page: the page draws text, sends it as its OCR tiles are sent
// (a JPEG data URL) and gets the regions back.
import assert from 'node:assert/strict';
import { runCases, startApp, startDisplay } from './harness.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  const drawnText = async () => {
    const drawn = await app.run(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 480;
      canvas.height = 120;
      const g = canvas.getContext('2d');
      g.fillStyle = '#fff';
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.fillStyle = '#222';
      g.font = '32px sans-serif';
      g.fillText('Quarterly planning', 24, 70);
      return canvas.toDataURL('image/jpeg', 0.82);
    });
    assert.ok(typeof drawn.ok === 'string', JSON.stringify(drawn));
    return drawn.ok;
  };

  const ok = await runCases([
    [
      'a page gets the regions of its image',
      async () => {
        const dataUrl = await drawnText();
        const r = await invoke('run_ocr_on_image', { request: { dataUrl } });
        assert.ok(r.ok, JSON.stringify(r));
        assert.equal(r.ok.imageWidth, 480);
        assert.equal(r.ok.imageHeight, 120);
        assert.equal(r.ok.regions.length, 1, JSON.stringify(r.ok.regions));
        const region = r.ok.regions[0];
        assert.equal(region.id, 'ocr-region-0');
        assert.equal(region.text, 'Quarterly planning');
        assert.ok(region.confidence >= 0.18 && region.confidence <= 1);
        assert.equal(region.points.length, 4);
        assert.ok(region.rect.width > 100 && region.rect.height > 10, JSON.stringify(region.rect));
      },
    ],
    [
      'a bad image is answered with its error, and the next call still works',
      async () => {
        assert.deepEqual(await invoke('run_ocr_on_image', { request: { dataUrl: 'no comma' } }), { err: 'Invalid data URL' });
        const r = await invoke('run_ocr_on_image', { request: [await drawnText()] });
        assert.equal(r.ok?.regions?.[0]?.text, 'Quarterly planning', JSON.stringify(r));
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
