// Runs the drawing-engine benchmark in headless Chromium and prints its figures.
// Usage: node bench/frontend/run-engine-bench.mjs [--profile]   (--profile: draw time per item kind)
import { loadavg } from 'node:os';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../frontend/tests/pixels/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const profile = process.argv.includes("--profile");
// The machine is shared: the load says how far the figures can be trusted.
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load average before: ${load()}`);
const lines = await withPage(here, (page) =>
  page.evaluate((p) => {
    if (p) location.hash = "#profile";
    return window.runEngineBench();
  }, profile),
);
for (const line of lines) console.log(line);
console.log(`load average after: ${load()}`);
