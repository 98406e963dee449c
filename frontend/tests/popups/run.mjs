// Behaviour of the tool popups and of the arrow bar's colour dialog in a real DOM (headless
// Chromium): Escape and outside presses, clicks, dragging and sliders. Exits non-zero when any
// case fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../pixels/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let passed = 0;
let failed = 0;
try {
  const results = await withPage(here, (page) => page.evaluate(() => window.runDomCases()));
  for (const r of results) {
    console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name}${r.ok ? '' : ` (${r.detail})`}`);
    if (r.ok) passed++;
    else failed++;
  }
} catch (e) {
  console.error('DOM run failed:', e);
  failed++;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
