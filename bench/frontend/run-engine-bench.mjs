// Runs the drawing-engine benchmark in headless Chromium and prints its figures.
// Usage: node bench/frontend/run-engine-bench.mjs [--profile]   (--profile: draw time per item kind)
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../frontend/tests/pixels/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const profile = process.argv.includes("--profile");
const lines = await withPage(here, (page) =>
  page.evaluate((p) => {
    if (p) location.hash = "#profile";
    return window.runEngineBench();
  }, profile),
);
for (const line of lines) console.log(line);
