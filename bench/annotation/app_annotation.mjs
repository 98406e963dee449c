// Screen annotation in the real app under Xvfb: the time from the launcher's button to an overlay
// that takes the first stroke (its X input shape filled, placed over the monitor, and its page
// holding the pen), the work each pointer move of a pen stroke costs the app, and the CPU the app
// uses while the annotation sits idle (the tool bar's heartbeat runs; nothing should repaint).
// With "loaded" a busy loop runs on every processor meanwhile.
// Usage: node bench/annotation/app_annotation.mjs BUILD_DIR [RUNS] [loaded]
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const [build, runsArg, loadArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const busy = [];
if (loadArg === 'loaded')
  for (let i = 0; i < availableParallelism(); i++) busy.push(spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const screen = await startDisplay({ width: 1920, height: 1080 });
const env = { ...process.env, DISPLAY: screen.display };
const probe = (title) => JSON.parse(execFileSync(`${build}/tests/e2e/x11_shape_probe`, [title], { env, encoding: 'utf8' }));
const xdo = (...args) => execFileSync('xdotool', args.map(String), { env });
/** CPU ticks of every process of this app (the app and its web processes), by process id. */
const ticks = () => {
  const out = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      if (!/vantorel|WebKitWebProces|WebKitNetworkPr/.test(name)) continue;
      if (!readFileSync(`/proc/${entry}/environ`, 'utf8').includes(`DISPLAY=${screen.display}\0`)) continue;
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(entry, { name, ticks: Number(f[11]) + Number(f[12]), start: Number(f[19]) });
    } catch {
      /* gone or not ours */
    }
  }
  return out;
};
const total = (m) => [...m.values()].reduce((s, p) => s + p.ticks, 0);
const hz = 100;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp(build + '/vantorel', screen.display);
const logFile = `${app.home}/data/com.vantorel.app/logs/app.log`;
/** Log lines written since the n-th press of the launcher's button (counted from 0). */
const sinceOpen = (n) => {
  const lines = readFileSync(logFile, 'utf8').split('\n');
  let at = -1;
  let seen = -1;
  lines.forEach((l, i) => {
    if (l.includes('CompactMode button') && ++seen === n) at = i;
  });
  return at < 0 ? [] : lines.slice(at);
};
try {
  await app.open('app://localhost/index.html');
  const ready = [];
  const shaped = [];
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
      if (Date.now() - t0 > 60000) throw new Error('overlay never took input');
      await sleep(5);
    }
    shaped.push(Date.now() - t0);
    // Ready only once the overlay's page holds the pen: a stroke before that is lost.
    while (!sinceOpen(i).some((l) => l.includes('overlay tool state') && l.includes('"selectedTool":"pen"'))) {
      if (Date.now() - t0 > 120000) throw new Error('the overlay page never took the pen');
      await sleep(10);
    }
    ready.push(Date.now() - t0);
    if (i === runs - 1) break;
    await app.run(() => window.__VANTOREL__.invoke('cleanup_annotations', '{}', { 'Content-Type': 'application/json' }));
    while (probe('annotation-overlay') !== null) await sleep(20);
    await sleep(300);
  }
  // Idle: the page has settled once nothing was logged for a while after it took the pen.
  await sleep(5000);
  const idleS = 10;
  const a = ticks();
  await sleep(idleS * 1000);
  const b = ticks();
  const idle = ((total(b) - total(a)) / hz / idleS) * 100;
  const perProcess = [...b.entries()]
    .sort((x, y) => x[1].start - y[1].start)
    .map(([pid, p]) => `${p.name} ${(((p.ticks - (a.get(pid)?.ticks ?? 0)) / hz / idleS) * 100).toFixed(1)} %`);
  // Pen strokes: 200 pointer moves each; the app's CPU time for the moves it handled.
  const moves = 400;
  const c = ticks();
  const tMoves = Date.now();
  for (let s = 0; s < 2; s++) {
    // One xdotool run per stroke: a process per move would measure process start-up.
    const args = ['mousemove', 300, 300 + 200 * s, 'mousedown', 1];
    for (let k = 1; k <= moves / 2; k++) args.push('mousemove', 300 + k * 5, 300 + 200 * s + ((k * 7) % 40));
    xdo(...args, 'mouseup', 1);
  }
  const sent = Date.now() - tMoves;
  await sleep(2000);
  // Less what the app spends idle over the same time, so the figure is the moves' own work.
  const spentMs = ((total(ticks()) - total(c)) / hz) * 1000 - (idle / 100) * (Date.now() - tMoves);
  const perMove = Math.max(0, spentMs) / moves;
  console.log(`load average ${loadavg()[0].toFixed(1)} (8 cores)${busy.length ? `, ${busy.length} busy loops beside it` : ''}`);
  console.log(`launcher button -> overlay ready for the first stroke (its page holds the pen): median ${median(ready)} ms (runs: ${ready.join(', ')})`);
  console.log(`launcher button -> overlay input shape filled: median ${median(shaped)} ms (runs: ${shaped.join(', ')})`);
  console.log(`pen stroke: ${perMove.toFixed(2)} ms of app CPU per pointer move (${moves} moves sent in ${sent} ms)`);
  console.log(`idle with the annotation open (app + web processes): ${idle.toFixed(2)} % of one core over ${idleS} s`);
  console.log(`  by process, oldest first: ${perProcess.join(', ')}`);
} finally {
  busy.forEach((b) => b.kill());
  await app.close();
  await screen.stop();
}
