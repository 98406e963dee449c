// Screen annotation in the real app under Xvfb: the time from the launcher's button to an overlay
// that takes the first stroke (its X input shape filled, placed over the monitor), and the CPU the
// app uses while the annotation sits idle (the tool bar's heartbeat runs; nothing should repaint).
// Usage: node bench/annotation/app_annotation.mjs BUILD_DIR [RUNS]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const [build, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const screen = await startDisplay({ width: 1920, height: 1080 });
const env = { ...process.env, DISPLAY: screen.display };
const probe = (title) => JSON.parse(execFileSync(`${build}/tests/e2e/x11_shape_probe`, [title], { env, encoding: 'utf8' }));
const ticks = () => {
  // Every process of this user's app and its web processes: sum of user and system ticks.
  let total = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      if (!/vantorel|WebKitWebProces|WebKitNetworkPr/.test(name)) continue;
      if (!readFileSync(`/proc/${entry}/environ`, 'utf8').includes(`DISPLAY=${screen.display}\0`)) continue;
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += Number(f[11]) + Number(f[12]);
    } catch {
      /* gone or not ours */
    }
  }
  return total;
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp(build + '/vantorel', screen.display);
try {
  await app.open('app://localhost/index.html');
  const ready = [];
  for (let i = 0; i < runs; i++) {
    const t0 = Date.now();
    await app.run(async () => {
      for (let k = 0; k < 300 && !document.querySelector('[aria-label="Screen Annotation"]'); k++)
        await new Promise((r) => setTimeout(r, 50));
      document.querySelector('[aria-label="Screen Annotation"]').click();
    });
    for (;;) {
      const o = probe('annotation-overlay');
      if (o && o.x === 0 && o.width === 1920 && o.input.length > 0) break;
      if (Date.now() - t0 > 30000) throw new Error('overlay never became ready');
      await sleep(5);
    }
    ready.push(Date.now() - t0);
    if (i === runs - 1) break;
    await app.run(() => window.__VANTOREL__.invoke('cleanup_annotations', '{}', { 'Content-Type': 'application/json' }));
    while (probe('annotation-overlay') !== null) await sleep(20);
    await sleep(300);
  }
  await sleep(1000);
  const hz = 100;
  const idleS = 10;
  const a = ticks();
  await sleep(idleS * 1000);
  const cpu = ((ticks() - a) / hz / idleS) * 100;
  console.log(`launcher button -> overlay ready for the first stroke: median ${median(ready)} ms (runs: ${ready.join(', ')})`);
  console.log(`idle with the annotation open (app + web processes): ${cpu.toFixed(2)} % of one core over ${idleS} s`);
} finally {
  await app.close();
  await screen.stop();
}
