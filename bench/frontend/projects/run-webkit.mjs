// The project benchmark in WebKitGTK, the engine users run: its MiniBrowser under Xvfb, driven by
// WebKitWebDriver, loading the same page as the Chromium run.
import { rmSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bundle, serve } from '../../../frontend/tests/pixels/harness.mjs';
import { startApp, startDisplay } from '../../../tests/e2e/harness.mjs';

const MINIBROWSER = process.env.VANTOREL_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const here = dirname(fileURLToPath(import.meta.url));

const outDir = await bundle(here);
const server = await serve(outDir);
const display = await startDisplay();
let session = null;
try {
  session = await startApp(MINIBROWSER, display.display);
  await session.cmd('POST', '/timeouts', { script: 600_000 });
  await session.open(`http://127.0.0.1:${server.address().port}/index.html`);
  const result = await session.run(async () => {
    while (!window.__ready) await new Promise((r) => setTimeout(r, 20));
    return window.runProjectBench();
  });
  if (result.err) throw new Error(result.err);
  for (const line of result.ok) console.log(line);
} finally {
  await session?.close();
  display.stop();
  server.close();
  rmSync(outDir, { recursive: true, force: true });
}
