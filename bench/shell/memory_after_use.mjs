// The app's memory back at the launcher after a use, beside the fresh launcher in the same run:
// PSS of the main, web and network processes at the fresh launcher, then after screen annotation
// (opened, a pen stroke, closed) and the whiteboard (40 items drawn, left), 60 s after the last
// use. The goal is at most 1.3 times the fresh launcher.
// usage: node bench/shell/memory_after_use.mjs BUILD_DIR [QUIET_S]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { startApp, startDisplay, until } from '../../tests/e2e/harness.mjs';
import { descendants } from './processes.mjs';
import { drawOnWhiteboard } from './whiteboard_session.mjs';

const [build, quietArg] = process.argv.slice(2);
const QUIET_S = Number(quietArg ?? 60);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const pss = (pid) => {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0) / 1024;
  } catch {
    return 0;
  }
};
/** PSS in MiB by kind, the app's processes only (the driver that started it is left out). */
function memory(driverPid) {
  const kinds = { main: 0, web: 0, network: 0 };
  for (const p of descendants(driverPid)) {
    const kind = p.name === 'vantorel' ? 'main' : p.name.startsWith('WebKitWebProces') ? 'web' : p.name.startsWith('WebKitNetwork') ? 'network' : null;
    if (kind) kinds[kind] += pss(p.pid);
  }
  return kinds;
}
const total = (m) => m.main + m.web + m.network;
async function settled(driverPid) {
  const readings = [];
  for (const end = Date.now() + 60000; Date.now() < end; await sleep(500)) {
    readings.push(memory(driverPid));
    const last = readings.slice(-3).map(total);
    if (last.length === 3 && Math.max(...last) - Math.min(...last) < 2) break;
  }
  return readings.at(-1);
}

const screen = await startDisplay();
const env = { ...process.env, DISPLAY: screen.display };
const probe = (title) => JSON.parse(execFileSync(`${build}/tests/e2e/x11_shape_probe`, [title], { env, encoding: 'utf8' }));
const xdo = (...args) => execFileSync('xdotool', args.map(String), { env });
let app;
try {
  app = await startApp(`${build}/vantorel`, screen.display);
  await app.open('app://localhost/index.html');
  const view = async () => (await app.run(() => [document.documentElement.dataset.view, window.innerWidth])).ok;
  const atLauncher = async () => {
    const v = await until(view, (x) => x?.[0] === 'compact' && x[1] === 630);
    if (v?.[0] !== 'compact') throw new Error(`the launcher never showed: ${JSON.stringify(v)}`);
  };
  await atLauncher();
  await sleep(5000);
  const fresh = await settled(app.driver.pid);

  // Screen annotation: open, one pen stroke, closed from its own bar (Escape).
  await app.run(() => document.querySelector('[aria-label="Screen Annotation"]').click());
  await until(() => probe('annotation-overlay'), (o) => o && o.input.length > 0);
  for (let i = 0; i < 3; i++) {
    xdo('mousemove', 300, 300 + i * 50, 'mousedown', 1);
    for (let k = 1; k <= 20; k++) xdo('mousemove', 300 + k * 20, 300 + i * 50 + (k % 5) * 4);
    xdo('mouseup', 1);
  }
  await app.run(() => window.__VANTOREL__.invoke('cleanup_annotations', '{}', { 'Content-Type': 'application/json' }));
  await until(() => probe('annotation-overlay'), (o) => o === null);

  // The whiteboard: 40 rectangles, strokes and ellipses, then back to the launcher.
  await atLauncher();
  await drawOnWhiteboard(app);
  await app.run(() =>
    window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), {
      'Content-Type': 'application/json',
    }),
  );
  await atLauncher();
  await sleep(QUIET_S * 1000);
  const after = await settled(app.driver.pid);
  const row = (label, m) =>
    console.log(`${label.padEnd(40)} PSS ${total(m).toFixed(0).padStart(5)} MiB (main ${m.main.toFixed(0)}, web ${m.web.toFixed(0)}, network ${m.network.toFixed(0)})`);
  row('fresh launcher', fresh);
  row(`back at the launcher, ${QUIET_S} s after the last use`, after);
  console.log(`after / fresh: ${(total(after) / total(fresh)).toFixed(3)} (goal: at most 1.3)`);
} finally {
  await app?.close();
  await screen.stop();
}
