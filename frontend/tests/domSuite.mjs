// Runs a page of DOM cases (see domCases.ts) in headless Chromium, prints one line per case and
// exits non-zero when any fails or none ran.
import { withPage } from './pixels/harness.mjs';

export async function runDomSuite(folder) {
  let passed = 0;
  let failed = 0;
  try {
    // VANTOREL_CASE narrows a run to the cases whose names hold its text.
    const only = process.env.VANTOREL_CASE ?? '';
    const results = await withPage(folder, (page) => page.evaluate((o) => window.runDomCases(o), only));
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

/**
 * Runs `cases` ([name, async (page) => ...] pairs that throw on a mismatch) against the page in
 * `folder`, each on a fresh load; `ready(page)` waits until the page can be driven. Prints one
 * line per case and exits non-zero when any fails or none ran. VANTOREL_CASE, when set, runs only
 * the cases whose names hold its text.
 */
export async function runPageCases(folder, cases, ready) {
  let passed = 0;
  let failed = 0;
  try {
    await withPage(folder, async (page) => {
      const home = page.url();
      // VANTOREL_CASE narrows a run to the cases whose names hold its text.
      const only = process.env.VANTOREL_CASE;
      for (const [name, run] of cases) {
        if (only && !name.includes(only)) continue;
        try {
          await page.goto(home);
          await ready(page);
          await run(page);
          console.log(`ok   ${name}`);
          passed++;
        } catch (e) {
          console.log(`FAIL ${name} (${e.message})`);
          failed++;
        }
      }
    });
  } catch (e) {
    console.error(`page run of ${folder} failed:`, e);
    failed++;
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed > 0 || passed === 0 ? 1 : 0);
}
