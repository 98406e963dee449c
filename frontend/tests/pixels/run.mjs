// Pixel tests of the item painters in headless Chromium. Exits non-zero when any case fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let passed = 0;
let failed = 0;
try {
  const results = await withPage(here, (page) => page.evaluate(() => window.runPixelCases()));
  for (const r of results) {
    console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name} (${r.detail})`);
    if (r.ok) passed++;
    else failed++;
  }
} catch (e) {
  console.error('pixel run failed:', e);
  failed++;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
