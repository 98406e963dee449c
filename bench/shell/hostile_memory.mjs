// Peak memory of each of the app's processes (the app, its web processes, its network process)
// while it meets hostile input as a person or a compromised page brings it: pictures pasted on
// the whiteboard with Ctrl+V from the X clipboard, 200 MB of HTML on the clipboard, and four
// 8192 × 8192 WebP exports sent at once from a page. For each case: the outcome on screen, the
// time to it, and every process's idle and peak resident size.
// usage: node bench/shell/hostile_memory.mjs <path to vantorel> [part of a case's name]
import { spawn, spawnSync } from 'node:child_process';
import { createWriteStream, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { createDeflate } from 'node:zlib';
import { startApp, startDisplay, until } from '../../tests/e2e/harness.mjs';
import { descendants } from './processes.mjs';

const [binary, only = ''] = process.argv.slice(2);
if (!binary) {
  console.error('usage: hostile_memory.mjs <path to vantorel> [part of a case name]');
  process.exit(2);
}


const KINDS = [
  ['vantorel', (n) => n === 'vantorel'],
  ['web', (n) => n.startsWith('WebKitWebProces')],
  ['network', (n) => n.startsWith('WebKitNetworkPr')],
];

// The resident size in MiB of each kind of process (web processes summed), read now.
function residentNow(root) {
  const out = Object.fromEntries(KINDS.map(([k]) => [k, 0]));
  for (const p of descendants(root)) {
    const kind = KINDS.find(([, match]) => match(p.name));
    if (!kind) continue;
    try {
      const kb = Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${p.pid}/status`, 'utf8'))?.[1] ?? 0);
      out[kind[0]] += kb / 1024;
    } catch {
      /* gone meanwhile */
    }
  }
  return out;
}

/** Samples every 20 ms while `work` runs; the idle reading before it and the peak of each kind. */
async function measured(root, work) {
  const idle = residentNow(root);
  const peak = { ...idle };
  const timer = setInterval(() => {
    const now = residentNow(root);
    for (const k of Object.keys(peak)) peak[k] = Math.max(peak[k], now[k]);
  }, 20);
  const started = Date.now();
  try {
    const outcome = await work();
    return { outcome, ms: Date.now() - started, idle, peak };
  } finally {
    clearInterval(timer);
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (buf, c = 0xffffffff) => {
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return c;
};
const chunk = (type, data) => {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type), data]);
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE((crc32(body) ^ 0xffffffff) >>> 0);
  return Buffer.concat([len, body, sum]);
};

/** A PNG of `side` × `side` grey pixels, compressed row by row so it never sits whole in memory. */
async function bigPng(path, side) {
  const deflate = createDeflate({ level: 9 });
  const parts = [];
  deflate.on('data', (d) => parts.push(d));
  const row = Buffer.alloc(1 + side * 3, 0x80);
  row[0] = 0;
  for (let y = 0; y < side; y++) if (!deflate.write(row)) await once(deflate, 'drain');
  deflate.end();
  await once(deflate, 'end');
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const out = createWriteStream(path);
  out.write(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
  out.write(chunk('IHDR', ihdr));
  out.write(chunk('IDAT', Buffer.concat(parts)));
  out.write(chunk('IEND', Buffer.alloc(0)));
  out.end();
  await once(out, 'finish');
}

const temp = mkdtempSync(join(tmpdir(), 'vantorel-hostile-'));
const screen = await startDisplay();
const env = { ...process.env, DISPLAY: screen.display };
let app;
let owner = null;
const rows = [];
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const root = app.driver.pid;
  const run = (fn, ...args) => app.run(fn, ...args).then((r) => r.ok);
  await until(() => run(() => !!document.querySelector('[aria-label="Whiteboard"]')), (found) => found === true);
  await run(() => document.querySelector('[aria-label="Whiteboard"]').click());
  await until(
    () => run(() => (document.querySelector('[data-testid="whiteboard-canvas"]')?.getBoundingClientRect().width ?? 0) > 1000),
    Boolean,
  );
  const items = () => run(() => Number(document.querySelector('[data-testid="whiteboard-surface"]').dataset.items));
  const notices = () => run(() => [...document.querySelectorAll('[role="status"]')].map((e) => e.textContent).join(' '));
  const keys = (...values) => app.keys(...values);
  /** Puts a file on the X clipboard as `type`, served until the next owner. */
  const offer = async (file, type) => {
    owner?.kill();
    owner = spawn('xclip', ['-selection', 'clipboard', '-t', type, '-i', file], { env, stdio: 'ignore' });
    await until(
      () => spawnSync('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { env, encoding: 'utf8' }).stdout.includes(type),
      Boolean,
    );
  };
  /** Ctrl+V on the board; the outcome once a notice shows or the item count changes, or after 3 min. */
  const pasteOnBoard = async () => {
    const before = await items();
    await keys('\uE009', 'v');
    const seen = await until(
      async () => [await items(), await notices()],
      ([n, text]) => n !== before || (text.trim() !== '' && !text.includes('Pasting picture')),
      180000,
    );
    return seen[0] !== before ? `pasted (${seen[0] - before} item)` : `refused: "${seen[1].trim()}"`;
  };
  const cases = [
    [
      'paste a 20000² PNG on the whiteboard',
      async () => {
        const file = join(temp, 'big.png');
        await bigPng(file, 20000);
        await offer(file, 'image/png');
        return { size: statSync(file).size, work: pasteOnBoard };
      },
    ],
    [
      'paste 200 MB of text/html on the whiteboard',
      async () => {
        const file = join(temp, 'big.html');
        const out = createWriteStream(file);
        const piece = '<p>' + 'x'.repeat(1024 * 1024 - 7) + '</p>';
        for (let i = 0; i < 200; i++) if (!out.write(piece)) await once(out, 'drain');
        out.end();
        await once(out, 'finish');
        await offer(file, 'text/html');
        return {
          size: statSync(file).size,
          work: async () => {
            const before = await items();
            await keys('\uE009', 'v');
            // Nothing is pasted from it: done once the board answers a call again and the
            // clipboard's owner has been asked.
            const answered = await until(
              () => run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true)))),
              Boolean,
              180000,
            );
            await new Promise((r) => setTimeout(r, 3000));
            const after = await items();
            return answered ? (after === before ? 'nothing pasted' : `pasted (${after - before} item)`) : 'no answer';
          },
        };
      },
    ],
    [
      'four 8192² WebP encodes sent at once from the page',
      async () => ({
        size: 4 * 8192 * 8192 * 4,
        work: async () => {
          const r = await run(async () => {
            const pixels = new Uint8Array(8192 * 8192 * 4);
            const headers = { 'Content-Type': 'application/octet-stream', 'x-width': '8192', 'x-height': '8192', 'x-quality': '0.95' };
            const small = [];
            let done = false;
            const calls = Promise.all(
              [0, 1, 2, 3].map(() =>
                window.__VANTOREL__
                  .invoke('encode_webp', pixels, headers)
                  .then((a) => `encoded ${a.data.length} base64 chars`, (e) => String(e)),
              ),
            ).finally(() => (done = true));
            while (!done) {
              const t0 = performance.now();
              await window.__VANTOREL__.invoke('greet', JSON.stringify({ name: 'probe' }));
              small.push(performance.now() - t0);
              await new Promise((resolve) => setTimeout(resolve, 20));
            }
            return { outcomes: await calls, slowestGreet: Math.round(Math.max(...small)) };
          });
          const counts = {};
          for (const o of r.outcomes) counts[o.startsWith('encoded') ? 'encoded' : o] = (counts[o.startsWith('encoded') ? 'encoded' : o] ?? 0) + 1;
          return `${Object.entries(counts).map(([k, n]) => `${n}× ${k}`).join(', ')}; slowest greet ${r.slowestGreet} ms`;
        },
      }),
    ],
  ];
  for (const [name, prepare] of cases) {
    if (!name.includes(only)) continue;
    const { size, work } = await prepare();
    await new Promise((r) => setTimeout(r, 2000));
    const m = await measured(root, work);
    // What stays once the case is over.
    await new Promise((r) => setTimeout(r, 5000));
    const after = residentNow(root);
    rows.push({ name, size, ...m, after });
    console.log(`${name}: ${m.outcome} in ${m.ms} ms`);
  }
} finally {
  owner?.kill();
  await app?.close();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
const mib = (n) => `${Math.round(n)}`;
console.log(`\n| Case | Input | Outcome | Time | vantorel idle/peak/after MiB | web idle/peak/after | network idle/peak/after |`);
console.log('|---|---|---|---|---|---|---|');
for (const r of rows) {
  const cell = (k) => `${mib(r.idle[k])} / ${mib(r.peak[k])} / ${mib(r.after[k])}`;
  console.log(`| ${r.name} | ${(r.size / 2 ** 20).toFixed(1)} MiB | ${r.outcome} | ${(r.ms / 1000).toFixed(1)} s | ${cell('vantorel')} | ${cell('web')} | ${cell('network')} |`);
}
