// End-to-end: the whiteboard in the real app, opened from the launcher, under real pointer and key
// input. What the board holds is read from the count its surface shows.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { readCapture, runCases, startApp, startDisplay, until } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: whiteboard.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const screen = await startDisplay();
let app;
let ok = false;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  await until(
    async () => (await app.run(() => !!document.querySelector('[aria-label="Whiteboard"]'))).ok,
    (found) => found === true,
  );
  // The C heap of the app's web processes (KiB resident), which only grows at its top: what stays
  // there after the board is left, the launcher keeps.
  const webHeap = () => {
    let kib = 0;
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
        const close = stat.lastIndexOf(')');
        if (!stat.slice(0, close).includes('(WebKitWebProces')) continue;
        if (Number(stat.slice(close + 2).split(' ')[2]) !== app.driver.pid) continue;
        const heap = /\[heap\]\n(?:.*\n)*?Rss:\s+(\d+)/.exec(readFileSync(`/proc/${entry}/smaps`, 'utf8'));
        kib += Number(heap?.[1] ?? 0);
      } catch {
        /* gone meanwhile */
      }
    }
    return kib;
  };
  const launcherHeap = webHeap();
  await app.run(() => document.querySelector('[aria-label="Whiteboard"]').click());
  // The window grows to the screen after the view has switched: measure the canvas once X has
  // given the window its size and the canvas has been laid out at it.
  const canvasBox = async () =>
    (
      await app.run(() => {
        const canvas = document.querySelector('[data-testid="whiteboard-canvas"]');
        if (!canvas || window.innerWidth < 1000) return null;
        const r = canvas.getBoundingClientRect();
        // The mode switch's veil takes the pointer until it is lowered.
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit?.closest('[data-testid="whiteboard-surface"]')) return null;
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      })
    ).ok;
  let last = null;
  const ready = {
    ok: await until(canvasBox, (box) => {
      const same = box !== null && JSON.stringify(box) === JSON.stringify(last);
      last = box;
      return same;
    }),
  };
  const items = async () =>
    Number((await app.run(() => document.querySelector('[data-testid="whiteboard-surface"]').dataset.items)).ok);
  const itemsBecome = (n) => until(items, (count) => count === n);
  const keys = (...values) => app.keys(...values);
  const drag = async (from, to, held = []) => {
    await app.cmd('POST', '/actions', {
      actions: [
        { type: 'key', id: 'kb', actions: [...held.map((v) => ({ type: 'keyDown', value: v })), { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, ...held.map((v) => ({ type: 'keyUp', value: v }))] },
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', x: from[0], y: from[1], duration: 0 },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerMove', x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 50 },
            { type: 'pointerMove', x: to[0], y: to[1], duration: 50 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
    await app.cmd('DELETE', '/actions');
  };
  ok = await runCases([
    [
      'a rectangle drawn with real pointer input is undone with Ctrl+Z',
      async () => {
        assert.ok(ready.ok && ready.ok.width > 300, JSON.stringify(ready));
        await keys('s');
        const x0 = Math.round(ready.ok.left + ready.ok.width / 2 - 100);
        const y0 = Math.round(ready.ok.top + ready.ok.height / 2 - 60);
        await drag([x0, y0], [x0 + 160, y0 + 90]);
        assert.equal(await itemsBecome(1), 1);
        await keys('\uE009', 'z');
        assert.equal(await itemsBecome(0), 0);
      },
    ],
    [
      'with Space held a drag pans even with the pen selected; without it the pen draws',
      async () => {
        await keys('p');
        const x0 = Math.round(ready.ok.left + ready.ok.width / 2);
        const y0 = Math.round(ready.ok.top + ready.ok.height / 2);
        await drag([x0, y0], [x0 + 100, y0 + 50], [' ']);
        await drag([x0, y0], [x0 + 40, y0 + 10]);
        // Actions are handled in order: once the pen's line is there, the pan before it has been
        // handled, and drew nothing.
        assert.equal(await itemsBecome(1), 1);
      },
    ],
    [
      'the drawing stays where it was on every entry to the whiteboard',
      async () => {
        const json = { 'Content-Type': 'application/json' };
        // The screen around the middle of the canvas, as a hash of its pixels.
        const region = {
          x: Math.round(ready.ok.left + ready.ok.width / 2 - 200),
          y: Math.round(ready.ok.top + ready.ok.height / 2 - 150),
          width: 400,
          height: 300,
        };
        const shot = async () => {
          const grabbed = await app.run((a, h) => window.__VANTOREL__.invoke('capture_region', JSON.stringify(a), h), region, json);
          return (await readCapture(app, grabbed.ok)).ok.hash;
        };
        // A fresh entry shows the board from the start view: draw from there.
        await keys('\uE009', '0');
        await keys('s');
        // The view reset counts as a camera move until it settles, and a press meanwhile pans
        // instead of drawing: draw again until the shape is there.
        let count = 1;
        for (let attempt = 0; attempt < 5 && count !== 2; attempt++) {
          await drag([region.x + 120, region.y + 100], [region.x + 280, region.y + 200]);
          count = await until(items, (n) => n === 2, 5000);
        }
        assert.equal(count, 2);
        await keys('\uE00C');
        // The person pans before leaving: the board must come back in that view, not the start one.
        await drag([region.x + 20, region.y + 20], [region.x - 40, region.y + 60], [' ']);
        // The pointer rests away from the drawing, so no hover hint is in the picture. The real
        // pointer: the board comes back under it on every entry, and where it rests over the
        // drawing the board rightly shows the hover hint (the driver's pointer moves only the page's).
        const [sx, sy] = (await app.run(() => [window.screenX, window.screenY])).ok;
        const rest = [Math.round(sx + ready.ok.left + 20), Math.round(sy + ready.ok.top + 20)];
        spawnSync('xdotool', ['mousemove', String(rest[0]), String(rest[1])], { env: { ...process.env, DISPLAY: screen.display } });
        await app.cmd('POST', '/actions', {
          actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', x: rest[0] - sx, y: rest[1] - sy, duration: 0 }] }],
        });
        await app.cmd('DELETE', '/actions');
        let last = null;
        const before = await until(shot, (hash) => {
          const same = hash === last;
          last = hash;
          return same;
        });
        for (let entry = 2; entry <= 3; entry++) {
          // A board with a drawing leaves by the whiteboard toggle (the hotkey, the tray).
          await app.run(() => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), { 'Content-Type': 'application/json' }));
          await until(
            async () => (await app.run(() => [document.documentElement.dataset.view, window.innerWidth])).ok,
            (v) => v[0] === 'compact' && v[1] === 630,
          );
          // The board's window-sized canvases are given back on the way: blocks freed after them
          // must not be left in the heap behind them.
          const grown = webHeap() - launcherHeap;
          assert.ok(grown < 4096, `the web processes' heap kept ${grown} KiB after the board was left`);
          await app.run(() => document.querySelector('[aria-label="Whiteboard"]').click());
          assert.ok(await until(canvasBox, (box) => box !== null), 'the whiteboard never came back');
          assert.equal(await until(shot, (hash) => hash === before), before, `entry ${entry}: the drawing moved`);
        }
        // At 100 % the zoom reset leaves the view as the person panned it.
        await keys('\uE009', '0');
        assert.equal(await until(shot, (hash) => hash === before, 5000), before, 'Ctrl+0 moved the drawing');
      },
    ],
    [
      'one notch of the real wheel with Ctrl held zooms by 30 %',
      async () => {
        const percent = async () =>
          (await app.run(() => document.querySelector('[data-testid="whiteboard-zoom-percent"]')?.textContent)).ok;
        const before = Number.parseInt(await percent(), 10);
        const env = { ...process.env, DISPLAY: screen.display };
        const x = Math.round(ready.ok.left + ready.ok.width / 2);
        const y = Math.round(ready.ok.top + ready.ok.height / 2);
        spawnSync('xdotool', ['mousemove', String(x), String(y), 'keydown', 'ctrl', 'click', '4', 'keyup', 'ctrl'], { env });
        const after = await until(percent, (p) => p !== `${before}%`, 10000);
        assert.equal(after, `${Math.round(before * 1.3)}%`);
        spawnSync('xdotool', ['keydown', 'ctrl', 'click', '5', 'keyup', 'ctrl'], { env });
        assert.equal(await until(percent, (p) => p !== after, 10000), `${Math.round(before * 1.3 * 0.7)}%`);
      },
    ],
    [
      'a real click on Effects opens the Blur, Pixelate and Redact menu, and a second click closes it',
      async () => {
        const env = { ...process.env, DISPLAY: screen.display };
        const menu = async () =>
          (
            await app.run(() =>
              ['Blur', 'Pixelate', 'Redact'].filter((label) =>
                [...document.querySelectorAll('button')].some((b) => b.textContent?.includes(label) && b.getBoundingClientRect().width > 0),
              ),
            )
          ).ok;
        const button = (
          await app.run(() => {
            const r = document.querySelector('[data-testid="whiteboard-toolbar"] [aria-label="Effects"]').getBoundingClientRect();
            return [Math.round(window.screenX + r.left + r.width / 2), Math.round(window.screenY + r.top + r.height / 2)];
          })
        ).ok;
        spawnSync('xdotool', ['mousemove', String(button[0]), String(button[1]), 'click', '1'], { env });
        assert.deepEqual(await until(menu, (rows) => rows.length === 3, 10000), ['Blur', 'Pixelate', 'Redact']);
        spawnSync('xdotool', ['click', '1'], { env });
        assert.deepEqual(await until(menu, (rows) => rows.length === 0, 10000), []);
      },
    ],
    [
      'Shift+B shows the effects panel until another tool is chosen; a dragged shape takes its bar along',
      async () => {
        const present = (selector) => async () => (await app.run((q) => !!document.querySelector(q), selector)).ok;
        await keys('\uE008', 'b');
        assert.equal(await until(present('[data-testid="effects-panel"]'), Boolean), true, 'no effects panel');
        await keys('v');
        assert.equal(await until(present('[data-testid="effects-panel"]'), (shown) => !shown), false);

        const x0 = Math.round(ready.ok.left + 200);
        const y0 = Math.round(ready.ok.top + 200);
        const before = await items();
        await keys('s');
        await drag([x0, y0], [x0 + 160, y0 + 90]);
        assert.equal(await itemsBecome(before + 1), before + 1);
        await keys('v');
        const bar = async () =>
          (
            await app.run(() => {
              const r = document.querySelector('[role="toolbar"][aria-label="Shape options"]')?.getBoundingClientRect();
              return r ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top) } : null;
            })
          ).ok;
        const still = await until(bar, Boolean);
        // Pressed and moved, not released: the bar must already stand over the shape's new place.
        const mouse = (actions) =>
          app.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
        await mouse([
          { type: 'pointerMove', x: x0 + 80, y: y0 + 45, duration: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', x: x0 + 140, y: y0 + 85, duration: 50 },
          { type: 'pointerMove', x: x0 + 200, y: y0 + 125, duration: 50 },
        ]);
        const during = await until(bar, (b) => b !== null && b.x - still.x >= 100);
        assert.ok(Math.abs(during.x - still.x - 120) <= 2 && Math.abs(during.y - still.y - 80) <= 2, JSON.stringify([still, during]));
        await mouse([{ type: 'pointerUp', button: 0 }]);
        await app.cmd('DELETE', '/actions');
        const after = await until(bar, (b) => b !== null && Math.abs(b.x - during.x) <= 2);
        assert.ok(Math.abs(after.y - during.y) <= 2, JSON.stringify([during, after]));
      },
    ],
  ]);
} finally {
  await app?.close();
  screen.stop();
}
process.exit(ok ? 0 : 1);
