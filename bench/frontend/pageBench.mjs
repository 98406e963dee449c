// Runs one benchmark page in WebKitGTK (the engine users run, software raster) and, as the peer, in
// headless Chromium, printing what the page's entry function reports. With BENCH_LOAD=1 a busy
// loop runs on every processor meanwhile.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../frontend/tests/pixels/harness.mjs';
import { runInWebKit } from '../../frontend/tests/pixels/webkit.mjs';

const here = dirname(fileURLToPath(import.meta.url));

/** `page` is a folder beside this file; `entry` the name of the function it puts on `window`. */
export async function runPageBench(page, entry, buildDir = process.argv[2]) {
  const build = resolve(buildDir ?? join(here, '../../build'));
  const runner = join(build, 'tests/frontend/webkit_page');
  const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
  console.log(`load average before: ${load()}`);
  const busy = process.env.BENCH_LOAD
    ? cpus().map(() => spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }))
    : [];
  if (busy.length) console.log(`with a busy loop on each of ${busy.length} processors`);
  try {
    await both(runner, page, entry);
  } finally {
    busy.forEach((p) => p.kill());
  }
  console.log(`load average after: ${load()}`);
}

async function both(runner, page, entry) {
  if (existsSync(runner)) {
    console.log('-- WebKitGTK (software raster)');
    for (const line of await runInWebKit(runner, join(here, page))) console.log(line);
  } else {
    console.log(`-- WebKitGTK skipped: ${runner} is not built`);
  }
  console.log('-- headless Chromium (peer)');
  const lines = await withPage(join(here, page), (p) => p.evaluate((name) => window[name](), entry));
  for (const line of lines) console.log(line);
}
