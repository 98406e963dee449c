// A screenshot of a terminal showing a known paragraph, opened in the editor: the recognised
// lines appear as boxes, "Copy all text" puts them on the X clipboard, and they read back with a
// character error rate under 2 %.
import assert from 'node:assert/strict';
import { runCases, startApp, startDisplay } from './harness.mjs';
import {
  PARAGRAPH,
  captureScreen,
  characterErrorRate,
  copyAllText,
  openInEditor,
  readXClipboard,
  showTerminal,
  waitInPage,
  writeScreenshotProject,
} from './ocrScreen.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
let app;
let terminal;
try {
  terminal = await showTerminal(screen.display, PARAGRAPH);
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  await waitInPage(app, 'the launcher', () => document.documentElement.dataset.view === 'compact');

  const ok = await runCases([
    [
      'the text of a captured terminal is boxed, copied whole to the X clipboard and read right',
      async () => {
        // The terminal draws its text a moment after it is mapped: capture until all of it is there.
        let shot;
        for (const end = Date.now() + 30000; ;) {
          shot = await captureScreen(app);
          const dark = await app.run(async (d) => {
            const img = new Image();
            img.src = `data:image/png;base64,${d}`;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = 900;
            c.height = 200;
            const g = c.getContext('2d');
            g.drawImage(img, 0, 0);
            const px = g.getImageData(0, 0, 900, 200).data;
            let n = 0;
            for (let i = 0; i < px.length; i += 4) if (px[i] < 100) n++;
            return n;
          }, shot.data);
          if (dark.ok > 3000 || Date.now() > end) break;
        }
        const path = await writeScreenshotProject(shot.data, shot.width, shot.height);
        await openInEditor(app, path, screen.display);
        await waitInPage(
          app,
          'boxes over the text',
          (lines) => document.querySelectorAll('[data-ocr-box]').length >= lines,
          120000,
          PARAGRAPH.length,
        );
        await waitInPage(app, 'the progress card gone', () => document.querySelector('[data-ocr-progress]') === null);
        await copyAllText(app);
        await waitInPage(
          app,
          'the toast',
          () => document.querySelector('[data-ocr-toast]')?.textContent === 'Copied text',
        );
        const copied = readXClipboard(screen.display);
        assert.ok(copied !== null, 'the X clipboard holds text');
        const truth = PARAGRAPH.join('\n');
        const cer = characterErrorRate(truth, copied.trim());
        console.log(`  character error rate ${(cer * 100).toFixed(2)} %`);
        assert.ok(cer < 0.02, `CER ${cer} for:\n${copied}`);
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  terminal?.stop();
  await app?.close();
  await screen.stop();
}
