// End-to-end: working a whiteboard by mouse in the real app. A picture put on the X clipboard is
// pasted with Ctrl+V; shapes are drawn from the tool bar; the board is saved as PNG, PDF and a
// board file through the desktop's save dialogs, cleared, and opened again.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { readCapture, runCases, startApp, startDisplay, until } from './harness.mjs';
import { appState } from './recording_support.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: whiteboard_board.e2e.mjs <path to vantorel>');
  process.exit(2);
}

/** A PNG of one colour, written by hand so the test needs nothing but node. */
function solidPng(width, height, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const temp = mkdtempSync(join(tmpdir(), 'vantorel-board-'));
const screen = await startDisplay();
const env = { ...process.env, DISPLAY: screen.display };
let app;
let clipboardOwner;
let ok = false;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const run = (fn, ...args) => app.run(fn, ...args).then((r) => r.ok);
  await until(() => run(() => !!document.querySelector('[aria-label="Whiteboard"]')), (found) => found === true);
  const openBoard = async () => {
    await run(() => document.querySelector('[aria-label="Whiteboard"]').click());
    // Ready once the window has its size, the veil is down and the layout has stopped moving.
    let last = null;
    return until(
      () =>
        run(() => {
          const canvas = document.querySelector('[data-testid="whiteboard-canvas"]');
          if (!canvas || window.innerWidth < 1000) return null;
          const r = canvas.getBoundingClientRect();
          if (r.width < 1000) return null;
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          if (!hit?.closest('[data-testid="whiteboard-surface"]')) return null;
          return { left: r.left, top: r.top, width: r.width, height: r.height };
        }),
      (box) => {
        const same = box !== null && JSON.stringify(box) === JSON.stringify(last);
        last = box;
        return same;
      },
    );
  };
  let area = await openBoard();
  const items = () => run(() => Number(document.querySelector('[data-testid="whiteboard-surface"]').dataset.items));
  /** The texts of the notices and status bubbles on screen. */
  const notices = () => run(() => [...document.querySelectorAll('[role="status"]')].map((e) => e.textContent).join(' '));
  const itemsBecome = (n) => until(items, (count) => count === n);
  const pointer = (actions) =>
    app.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] }).then(() => app.cmd('DELETE', '/actions'));
  const clickAt = (x, y) =>
    pointer([
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]);
  /** Clicks the element found by a selector (and text) where it is on screen, as a person would. */
  const click = async (selector, text = '') => {
    // Panels place themselves after they are shown: click where the element has come to rest.
    let last = null;
    const r = await until(
      () =>
        run((s, t) => {
          const el = [...document.querySelectorAll(s)].find((e) => e.getBoundingClientRect().width > 0 && (e.textContent ?? '').startsWith(t));
          if (!el || el.disabled) return null;
          const b = el.getBoundingClientRect();
          const at = { x: b.left + b.width / 2, y: b.top + b.height / 2 };
          // Only where a press would reach it (a panel may still be placing itself, unseen).
          return el.contains(document.elementFromPoint(at.x, at.y)) ? at : null;
        }, selector, text),
      (v) => {
        const still = v !== null && JSON.stringify(v) === JSON.stringify(last);
        last = v;
        return still;
      },
    );
    await clickAt(r.x, r.y);
  };
  const drag = (from, to) =>
    pointer([
      { type: 'pointerMove', x: from[0], y: from[1], duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerMove', x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 50 },
      { type: 'pointerMove', x: to[0], y: to[1], duration: 50 },
      { type: 'pointerUp', button: 0 },
    ]);
  const keys = (...values) => app.keys(...values);
  /** Answers the desktop's file dialog titled `title` with a full path. */
  const answerDialog = async (title, path, settle = 0) => {
    const shown = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { env }).status === 0;
    assert.ok(await until(shown, Boolean), `the ${title} dialog never showed`);
    const xdo = (...args) => spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`, 'windowfocus', '--sync', ...args], { env });
    // A save dialog's name field has the focus, and a full path there names the folder too; an
    // open dialog takes the path in its location field (Ctrl+L).
    // The path goes in by the clipboard in one piece: typed key by key, the field's completion
    // (which lists the folder as it goes) can land between the keys on a loaded machine.
    // A paste reaches the field only when the clipboard's owner has answered the dialog: a Return
    // sent before that accepts the field without the path. The owner runs in the foreground and
    // counts the requests it has served.
    const owner = spawn('xclip', ['-selection', 'clipboard', '-i', '-verbose'], { env, stdio: ['pipe', 'pipe', 'pipe'] });
    let served = -1;
    const count = (d) => (served += (String(d).match(/Waiting for selection request number/g) ?? []).length);
    owner.stdout.on('data', count);
    owner.stderr.on('data', count);
    owner.stdin.end(path);
    try {
      await until(() => spawnSync('xclip', ['-selection', 'clipboard', '-o'], { env, encoding: 'utf8' }).stdout === path, Boolean);
      xdo('key', '--clearmodifiers', title === 'Open' ? 'ctrl+l' : 'ctrl+a');
      const before = served;
      xdo('key', '--clearmodifiers', 'ctrl+v');
      await until(() => served > before, Boolean);
      // The open dialog reads the pasted path's folder after the paste, and nothing outside it
      // says when that is done: a Return before it closes the dialog with no file. A chooser
      // asked again is given longer.
      if (settle > 0) await new Promise((r) => setTimeout(r, settle));
      xdo('key', 'Return');
      await until(() => !shown(), Boolean);
    } finally {
      owner.kill();
    }
  };
  /** The middle of the view, read now: a loaded machine may have been fitting the window before. */
  const centre = async () => {
    area = await run(() => {
      const r = document.querySelector('[data-testid="whiteboard-canvas"]').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    return { x: Math.round(area.left + area.width / 2), y: Math.round(area.top + area.height / 2) };
  };

  ok = await runCases([
    [
      'a PNG on the X clipboard is pasted with Ctrl+V at the middle of the view, at its own size',
      async () => {
        const file = join(temp, 'red.png');
        writeFileSync(file, solidPng(400, 300, [220, 20, 30]));
        // xclip stays to serve the selection until another owner takes it.
        clipboardOwner = spawn('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-i', file], { env, stdio: 'ignore' });
        await until(
          () => spawnSync('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { env, encoding: 'utf8' }).stdout.includes('image/png'),
          Boolean,
        );
        const started = Date.now();
        await clickAt(area.left + 30, area.top + 30);
        await keys('\uE009', 'v');
        assert.equal(await itemsBecome(1), 1);
        const bar = await until(
          () =>
            run(() => {
              const el = document.querySelector('[data-testid="inline-image-toolbar"]');
              if (!el) return null;
              const w = document.querySelector('[aria-label="Image width"]').value;
              const h = document.querySelector('[aria-label="Image height"]').value;
              return { left: el.getBoundingClientRect().left, w, h };
            }),
          (v) => v !== null,
        );
        console.log(`  paste to bar shown: ${Date.now() - started} ms`);
        assert.deepEqual([bar.w, bar.h], ['400', '300']);
        const c = await centre();
        assert.ok(Math.abs(bar.left - (c.x - 200)) <= 1, `the picture's bar is at ${bar.left}, the picture should start at ${c.x - 200}`);
        // The picture is on screen: the middle of the view is its red.
        const json = { 'Content-Type': 'application/json' };
        const red = await until(
          async () => {
            const grabbed = await app.run((a, h) => window.__VANTOREL__.invoke('capture_region', JSON.stringify(a), h), { x: c.x - 5, y: c.y - 5, width: 10, height: 10 }, json);
            return (await readCapture(app, grabbed.ok, 5, 5)).ok.pixel;
          },
          (px) => px[0] > 180 && px[1] < 80 && px[2] < 80,
        );
        assert.ok(red[0] > 180 && red[1] < 80, JSON.stringify(red));
      },
    ],
    [
      'shapes and pen lines are drawn from the tool bar by mouse alone',
      async () => {
        await click('[aria-label="Shapes (S)"]');
        await click('[role="dialog"][aria-label="Shapes"] button', 'Rectangle');
        // Choosing a row takes the shapes tool and closes the menu.
        assert.equal(await until(() => run(() => !!document.querySelector('[role="dialog"][aria-label="Shapes"]')), (open) => !open), false);
        assert.equal(await run(() => document.querySelector('[aria-label="Shapes (S)"]').getAttribute('aria-pressed')), 'true');
        const x0 = Math.round(area.left + 80);
        const y0 = Math.round(area.top + 80);
        for (let attempt = 0; attempt < 5 && (await items()) !== 2; attempt++) {
          await drag([x0, y0], [x0 + 120, y0 + 80]);
          await until(items, (n) => n === 2, 5000);
        }
        assert.equal(await items(), 2);
        await click('[aria-label="Pen (P)"]');
        assert.equal(await run(() => document.querySelector('[aria-label="Pen (P)"]').getAttribute('aria-pressed')), 'true');
        await drag([x0, y0 + 200], [x0 + 150, y0 + 260]);
        assert.equal(await itemsBecome(3), 3);
        await click('[aria-label="Select (V)"]');
      },
    ],
    [
      'the board is saved as PNG and as PDF where the user says',
      async () => {
        const png = join(temp, 'board.png');
        await click('[aria-label="Save as PNG"]');
        await answerDialog('Save', png);
        assert.ok(await until(() => existsSync(png) && statSync(png).size > 0, Boolean), 'no PNG was written');
        const bytes = readFileSync(png);
        assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
        assert.ok(await until(notices, (t) => t.includes('Image saved.'), 15000), 'the PNG save was not confirmed');
        // Three pixels per unit: at least the picture's 400 units wide, with the margin.
        assert.ok(bytes.readUInt32BE(16) >= 3 * 400, `width ${bytes.readUInt32BE(16)}`);
        const pdf = join(temp, 'board.pdf');
        await click('[aria-label="Save as PDF"]');
        await answerDialog('Save', pdf);
        assert.ok(await until(() => existsSync(pdf) && statSync(pdf).size > 0, Boolean), 'no PDF was written');
        assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
        assert.ok(await until(notices, (t) => t.includes('PDF saved.'), 15000), 'the PDF save was not confirmed');
      },
    ],
    [
      'a board file saved, the board cleared, and the file opened again brings every item back',
      async () => {
        const board = join(temp, 'saved.halvorne');
        await click('[aria-label="Export whiteboard"]');
        // The options dialog: without a lock, its confirming button saves.
        await until(() => run(() => !!document.querySelector('[role="dialog"]')), Boolean);
        await click('[role="dialog"][aria-label="Export options"] button', 'Export');
        await answerDialog('Save', board);
        assert.ok(await until(() => existsSync(board) && statSync(board).size > 0, Boolean), 'no board file was written');
        assert.ok(await until(notices, (t) => t.includes('Project exported successfully.'), 15000), 'the export was not confirmed');
        const saved = await items();
        const zoomText = () => run(() => document.querySelector('[data-testid="whiteboard-zoom-percent"]').textContent);
        const savedZoom = await zoomText();
        // Nothing picked: the clear button offers to clear the whole board, after asking.
        await keys('\uE00C');
        await click('[aria-label="Clear whiteboard"]');
        await click('[role="dialog"][aria-label="Are you sure?"] button', 'Delete');
        await until(() => run(() => document.documentElement.dataset.view), (v) => v === 'compact');
        area = await openBoard();
        assert.equal(await items(), 0);
        assert.ok(saved >= 3, `${saved} items were saved`);
        await run(() => {
          window.__errors = [];
          const log = console.error;
          console.error = (...a) => {
            window.__errors.push(a.map((x) => (x instanceof Error ? x.message : String(x))).join(' '));
            log(...a);
          };
        });
        let opened = null;
        // A dialog answered while GTK still fills its folder view can come back empty on a loaded
        // machine; the user would choose again.
        for (let attempt = 0; attempt < 3 && opened?.[0] !== saved; attempt++) {
          // Which step a loaded machine slows down is worth seeing in the log.
          if (attempt > 0) console.log(`  import chosen again: the last attempt ended with ${JSON.stringify([opened, await run(() => window.__errors)])}`);
          await click('[aria-label="Import whiteboard"]');
          await answerDialog('Open', board, 300 * (attempt + 1));
          opened = await until(
            () => run(() => [Number(document.querySelector('[data-testid="whiteboard-surface"]').dataset.items), [...document.querySelectorAll('[role="status"]')].map((e) => e.textContent).join('')]),
            (v) => v[0] === saved || v[1] !== '',
            15000,
          );
        }
        assert.equal(opened[0], saved, JSON.stringify([opened, await run(() => window.__errors)]));
        // The board opens in the view it was saved with.
        assert.equal(await zoomText(), savedZoom);
      },
    ],
  ], () => appState(app, app.home));
} finally {
  clipboardOwner?.kill();
  await app?.close();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
