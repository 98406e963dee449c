// Transport figures through the real shell host: round trip of a trivial sync command (1000 calls,
// host-side gaps between arrivals), and upload throughput of 8 MiB raw bodies, beside a bare
// WebKitGTK scheme handler.
import { execFileSync } from 'node:child_process';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const [host, bare] = process.argv.slice(2);
const screen = await startDisplay();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * p)];
let app;
try {
  app = await startApp(host, screen.display);
  await app.open('app://localhost/index.html');
  for (let run = 0; run < 3; run++) {
    const r = await app.run(async () => {
      const h = { 'Content-Type': 'application/json' };
      for (let i = 0; i < 1001; i++) await window.__VANTOREL__.invoke('mark', '{}', h);
      return window.__VANTOREL__.invoke('mark_gaps', '{}', h);
    });
    const gaps = r.ok;
    console.log(`sync round trip, 1000 calls: median ${median(gaps).toFixed(3)} ms, p90 ${pct(gaps, 0.9).toFixed(3)} ms, p99 ${pct(gaps, 0.99).toFixed(3)} ms (goal: median under 1 ms)`);
  }
  const up = await app.run(async () => {
    const b = new Uint8Array(8 * 1024 * 1024);
    for (let i = 0; i < b.length; i++) b[i] = i * 7;
    const h = { 'Content-Type': 'application/octet-stream', 'x-ts-ms': '1' };
    await window.__VANTOREL__.invoke('raw_length', b.buffer, h);
    const t0 = performance.now();
    for (let i = 0; i < 20; i++) await window.__VANTOREL__.invoke('raw_length', b.buffer, h);
    return (20 * 8 * 1048576) / ((performance.now() - t0) / 1000) / 1e6;
  });
  console.log(`upload of 8 MiB raw bodies through the shell: ${up.ok.toFixed(1)} MB/s`);
} finally {
  await app?.close();
}
try {
  const out = execFileSync(bare, { env: { ...process.env, DISPLAY: screen.display }, timeout: 120000 }).toString().trim();
  console.log(`upload of 8 MiB bodies to a bare WebKitGTK scheme handler: ${Number(out).toFixed(1)} MB/s`);
} finally {
  screen.stop();
}
