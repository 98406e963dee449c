// The whiteboard benchmark (5,000 items under the pointer): in WebKitGTK (the engine users run, software raster) and, as the
// peer, in headless Chromium. Usage: node bench/frontend/run-whiteboard-bench.mjs [BUILD_DIR]
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../frontend/tests/pixels/harness.mjs';
import { runInWebKit } from '../../frontend/tests/pixels/webkit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.argv[2] ?? join(here, '../../build'));
const runner = join(build, 'tests/frontend/webkit_page');
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load average before: ${load()}`);
if (existsSync(runner)) {
  console.log('-- WebKitGTK (software raster)');
  for (const line of await runInWebKit(runner, join(here, 'whiteboard'))) console.log(line);
} else {
  console.log(`-- WebKitGTK skipped: ${runner} is not built`);
}
console.log('-- headless Chromium (peer)');
const lines = await withPage(join(here, 'whiteboard'), (page) => page.evaluate(() => window.runWhiteboardBench()));
for (const line of lines) console.log(line);
console.log(`load average after: ${load()}`);
