// The web process's memory around a use of the whiteboard: at the launcher, on the board after
// drawing, and at the launcher again. Leaving the board should give back what it took.
// usage: node bench/shell/whiteboard_memory.mjs <path to vantorel>
import { readFileSync } from 'node:fs';
import { startApp, startDisplay, until } from '../../tests/e2e/harness.mjs';
import { descendants as processesBelow } from './processes.mjs';
import { drawOnWhiteboard } from './whiteboard_session.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: whiteboard_memory.mjs <path to vantorel>');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every process below `root`, and `root` itself.
const descendants = (root) => [{ pid: root, name: '' }, ...processesBelow(root)];

function rollup(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? 0) / 1024;
  return { rss: field('Rss'), pss: field('Pss'), anon: field('Anonymous') };
}

// The web process's figures once three readings half a second apart agree within 2 MiB.
async function settledWeb(root) {
  const readings = [];
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    const web = descendants(root).filter((p) => p.name.startsWith('WebKitWebProces'));
    const sum = web.reduce((acc, p) => {
      const r = rollup(p.pid);
      return { rss: acc.rss + r.rss, pss: acc.pss + r.pss, anon: acc.anon + r.anon };
    }, { rss: 0, pss: 0, anon: 0 });
    readings.push(sum);
    const last = readings.slice(-3).map((r) => r.pss);
    if (last.length === 3 && Math.max(...last) - Math.min(...last) < 2) break;
    await sleep(500);
  }
  return readings.at(-1);
}

const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const view = async () => (await app.run(() => [document.documentElement.dataset.view, window.innerWidth])).ok;
  const launcher = await until(view, (v) => v?.[0] === 'compact' && v[1] === 630);
  if (launcher?.[0] !== 'compact') throw new Error(`the launcher never showed: ${JSON.stringify(launcher)}`);
  const idle = await settledWeb(app.driver.pid);

  await drawOnWhiteboard(app);
  const items = Number((await app.run(() => document.querySelector('[data-testid="whiteboard-surface"]').dataset.items)).ok);
  const board = await settledWeb(app.driver.pid);

  // A board with a drawing is left by the whiteboard toggle (the hotkey, the tray): its header has
  // no plain way back while it holds items.
  await app.run(() =>
    window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), {
      'Content-Type': 'application/json',
    }),
  );
  const left = await until(view, (v) => v?.[0] === 'compact' && v[1] === 630);
  // `until` gives the last reading at its deadline: a figure taken still on the board would pass
  // for the launcher's.
  if (left?.[0] !== 'compact') throw new Error(`the launcher did not come back: ${JSON.stringify(left)}`);
  const back = await settledWeb(app.driver.pid);

  const row = (label, m) =>
    console.log(`${label.padEnd(34)} RSS ${m.rss.toFixed(0).padStart(5)} MiB, PSS ${m.pss.toFixed(0).padStart(5)} MiB, anonymous ${m.anon.toFixed(0).padStart(5)} MiB`);
  console.log(`web process, ${items} items drawn on the whiteboard:`);
  row('at the launcher, before', idle);
  row('on the whiteboard, after drawing', board);
  row('at the launcher again', back);
  // PSS splits shared pages among the processes that map them, so it moves with whatever else runs
  // (another WebKit process on the machine halves the libraries' share); RSS and the anonymous
  // pages (the heaps) are the process's own view and the steadier across runs.
  const ratio = (key) => (back[key] / idle[key]).toFixed(3);
  console.log(`after / before: PSS ${ratio('pss')}, RSS ${ratio('rss')}, anonymous ${ratio('anon')}`);
} finally {
  await app?.close();
  await screen.stop();
}
