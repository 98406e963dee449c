// The pixel cases in WebKitGTK. Usage: node tests/pixels/run-webkit.mjs PATH_TO_webkit_page
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runInWebKit } from './webkit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const runner = process.argv[2];
if (!runner) {
  console.error('usage: run-webkit.mjs WEBKIT_PAGE_RUNNER');
  process.exit(2);
}
let passed = 0;
let failed = 0;
try {
  const results = await runInWebKit(runner, here);
  for (const r of results) {
    console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name} (${r.detail})`);
    if (r.ok) passed++;
    else failed++;
  }
} catch (e) {
  console.error('WebKitGTK pixel run failed:', e);
  failed++;
}
console.log(`WebKitGTK: ${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
