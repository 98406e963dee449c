// The watermark and export checks, in WebKitGTK when given the webkit_page runner, else in
// headless Chromium. PDFs the page made are read back with pdfinfo. Exits non-zero on a failure.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from './harness.mjs';
import { runInWebKit } from './webkit.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), 'export');
const runner = process.argv[2];
const engine = runner ? 'WebKitGTK' : 'Chromium';

/** The first page's MediaBox as [width, height] in points. */
function mediaBox(pdfPath) {
  const out = execFileSync('pdfinfo', ['-box', pdfPath], { encoding: 'utf8' });
  const m = /MediaBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(out);
  if (!m) throw new Error(`no MediaBox in pdfinfo output: ${out}`);
  return [Number(m[3]) - Number(m[1]), Number(m[4]) - Number(m[2])];
}

function checkPdf(r, dir, n) {
  const file = join(dir, `page-${n}.pdf`);
  writeFileSync(file, Buffer.from(r.pdf.base64, 'base64'));
  const [w, h] = mediaBox(file);
  const ok = Math.abs(w - r.pdf.width) < 1 && Math.abs(h - r.pdf.height) < 1 && w <= 14400 && h <= 14400;
  return {
    ...r,
    ok: r.ok && ok,
    detail: `${r.detail}; MediaBox ${w} x ${h}, expected ${r.pdf.width.toFixed(1)} x ${r.pdf.height.toFixed(1)}`,
  };
}

let passed = 0;
let failed = 0;
const dir = mkdtempSync(join(tmpdir(), 'vantorel-export-'));
try {
  const results = runner
    ? await runInWebKit(runner, root)
    : await withPage(root, (page) => page.evaluate(() => window.runExportCases()));
  results.forEach((raw, n) => {
    let r = raw;
    try {
      if (r.pdf) r = checkPdf(r, dir, n);
    } catch (e) {
      r = { ...r, ok: false, detail: `${r.detail}; ${e.message}` };
    }
    console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name} (${r.detail})`);
    if (r.ok) passed++;
    else failed++;
  });
} catch (e) {
  console.error(`${engine} export run failed:`, e);
  failed++;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${engine} export: ${passed} passed, ${failed} failed`);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
