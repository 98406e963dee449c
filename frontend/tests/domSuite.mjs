// Runs a page of DOM cases (see domCases.ts) in headless Chromium, prints one line per case and
// exits non-zero when any fails or none ran.
import { withPage } from './pixels/harness.mjs';

export async function runDomSuite(folder) {
  let passed = 0;
  let failed = 0;
  try {
    const results = await withPage(folder, (page) => page.evaluate(() => window.runDomCases()));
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
}
