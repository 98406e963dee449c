// Image export benchmark: a 1920 x 1080 screenshot with 200 items to PNG, JPEG, WebP and PDF in
// WebKitGTK (software raster, as users without a GPU have it), headless Chromium beside it, and
// the capture back end's PNG of the same pixels. Usage: node bench/frontend/run-export-bench.mjs [BUILD_DIR]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../frontend/tests/pixels/harness.mjs';
import { runInWebKit } from '../../frontend/tests/pixels/webkit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.argv[2] ?? join(here, '../../build'));
const runner = join(build, 'tests/frontend/webkit_page');
const peer = join(build, 'bench/frontend/bench_export_peer');
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
const work = mkdtempSync(join(tmpdir(), 'vantorel-export-bench-'));

function comparePng(result) {
  if (!existsSync(peer)) return console.log(`   (capture back end skipped: ${peer} is not built)`);
  const file = join(work, 'export.png');
  writeFileSync(file, Buffer.from(result.png.slice(result.png.indexOf(',') + 1), 'base64'));
  for (const line of execFileSync(peer, [file], { encoding: 'utf8' }).trim().split('\n')) console.log(`   ${line}`);
}

try {
  console.log(`load average before: ${load()}`);
  if (existsSync(runner)) {
    console.log('-- WebKitGTK (software raster)');
    const result = await runInWebKit(runner, join(here, 'export'));
    for (const line of result.lines) console.log(line);
    comparePng(result);
  } else {
    console.log(`-- WebKitGTK skipped: ${runner} is not built`);
  }
  console.log('-- headless Chromium (peer)');
  const result = await withPage(join(here, 'export'), (page) => page.evaluate(() => window.runExportBench()));
  for (const line of result.lines) console.log(line);
  console.log(`load average after: ${load()}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
