// Runs a bundled page in WebKitGTK (through the webkit_page runner, on an Xvfb display of its
// own) and returns what the page posted. Shared by the WebKitGTK pixel tests and benchmarks.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { startDisplay } from '../../../tests/e2e/harness.mjs';
import { bundle } from './harness.mjs';

/** Bundles `root/index.html`, runs it in WebKitGTK and parses the JSON the page posts to "done". */
export async function runInWebKit(runner, root) {
  const outDir = await bundle(resolve(root));
  const display = await startDisplay({ width: 1920, height: 1080 });
  try {
    const output = await new Promise((ok, fail) => {
      // Software rasterising, as users without a GPU have it.
      const env = {
        ...process.env,
        DISPLAY: display.display,
        LIBGL_ALWAYS_SOFTWARE: '1',
        WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      };
      const child = spawn(runner, [outDir], { env, stdio: ['ignore', 'pipe', 'pipe'] });
      let out = '';
      let err = '';
      child.stdout.on('data', (d) => (out += d));
      child.stderr.on('data', (d) => (err += d));
      child.on('error', fail);
      child.on('exit', (code) =>
        code === 0
          ? ok(out)
          : fail(new Error(`webkit_page exited with ${code}: ${err.trim().split('\n').slice(-5).join(' | ')}`)),
      );
    });
    return JSON.parse(output.trim().split('\n').pop());
  } finally {
    await display.stop();
    rmSync(outDir, { recursive: true, force: true });
  }
}
