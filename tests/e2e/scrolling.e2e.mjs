// Scrolling capture and the eyedropper through the real app, on a fixture window of its own.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { readCapture, runCases, startApp, startDisplay, until } from './harness.mjs';

const [binary, , fixturePath] = process.argv.slice(2);
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
let app;
let fixture;
try {
  execFileSync('xsetroot', ['-solid', '#0aabff'], { env: { ...process.env, DISPLAY: screen.display } });
  fixture = spawn(fixturePath, [], { env: { ...process.env, DISPLAY: screen.display }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: fixture.stdout })[Symbol.asyncIterator]();
  const ready = (await lines.next()).value.split(' ');
  assert.equal(ready[0], 'ready');
  const page = { hash: Number(ready[1]), width: Number(ready[2]), height: Number(ready[3]) };
  const tell = async (line) => {
    fixture.stdin.write(line + '\n');
    assert.equal((await lines.next()).value, 'done');
  };
  const presses = async () => {
    fixture.stdin.write('presses\n');
    const answer = (await lines.next()).value;
    assert.equal((await lines.next()).value, 'done');
    return Number(answer.split(' ')[1]);
  };
  // The magnifier is on the screen once X reports its window viewable.
  const magnifierShown = () =>
    until(
      () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Eyedropper$'], { env: { ...process.env, DISPLAY: screen.display } }).status === 0,
      Boolean,
    );

  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  // Starts a command in the page without waiting for it; settle() then gives { ok } or { err }.
  const start = (command, args) =>
    app.run(
      (c, a, h) => {
        window.__running = window.__VANTOREL__
          .invoke(c, JSON.stringify(a), h)
          .then((v) => ({ ok: v }), (e) => ({ err: String(e instanceof Error ? e.message : e) }));
      },
      command,
      args,
      json,
    );
  const settle = async () => (await app.run(() => window.__running)).ok;
  const fixtureHandle = async () => {
    const list = (await invoke('get_open_windows', {})).ok;
    const entry = list.find((w) => w.title === 'Scroll fixture');
    assert.ok(entry, JSON.stringify(list));
    return entry;
  };

  const ok = await runCases([
    [
      'get_open_windows lists the fixture with its size and no tab',
      async () => {
        const entry = await fixtureHandle();
        assert.equal(entry.width, 320);
        assert.equal(entry.height, 470);
        assert.equal(entry.tab_index, null);
        assert.equal(entry.process_name, 'scroll_fixture');
      },
    ],
    [
      'start_scrolling_capture returns the scrolled page as one exact image',
      async () => {
        const { hwnd } = await fixtureHandle();
        const r = await app.run(
          async (h, args) => {
            const bridge = window.__VANTOREL__;
            const phases = [];
            bridge.listen('scrolling-capture-progress', (e, id, p) => phases.push(p.phase));
            const result = await bridge.invoke('start_scrolling_capture', JSON.stringify(args), h);
            return { result, phases };
          },
          json,
          { hwnd, scrollDelayMs: 120 },
        );
        assert.ok(r.ok, JSON.stringify(r).slice(0, 300));
        assert.deepEqual((await readCapture(app, r.ok.result)).ok, page);
        assert.equal(r.ok.phases[0], 'calibrating');
        assert.equal(r.ok.phases.at(-1), 'stitching');
      },
    ],
    [
      'a second capture is refused while one runs, and a cancel ends a long wait at once',
      async () => {
        const { hwnd } = await fixtureHandle();
        await app.run(() => {
          window.__phases = [];
          window.__VANTOREL__.listen('scrolling-capture-progress', (e, id, p) => window.__phases.push(p.phase));
        });
        await start('start_scrolling_capture', { hwnd, scrollDelayMs: 60000 });
        // Running once it reports its first phase.
        await until(async () => (await app.run(() => window.__phases.length)).ok, (n) => n > 0);
        const second = await invoke('start_scrolling_capture', { hwnd });
        assert.equal(second.err, 'A scrolling capture is already running');
        const started = Date.now();
        await invoke('cancel_scrolling_capture', {});
        assert.deepEqual(await settle(), { err: 'cancelled' });
        assert.ok(Date.now() - started < 3000);
      },
    ],
    [
      'pick_screen_color returns the colour under a click, and null on Escape',
      async () => {
        await start('pick_screen_color', {});
        assert.ok(await magnifierShown(), 'the magnifier never showed');
        await tell('move 1200 300');
        // The magnifier stands 20 px right of and below the cursor; its canvas shows the sample
        // and its page the dark ground.
        const magnifierPixel = async (x, y) => {
          const shot = (await invoke('capture_region', { x: 1220, y: 320, width: 144, height: 166 })).ok;
          return (await readCapture(app, shot, x, y)).ok.pixel;
        };
        // The ground paints with the page, the sample only once the first poll's script has run.
        const painted = async () => (await magnifierPixel(2, 160))[0] === 26 && (await magnifierPixel(37, 37))[0] === 10;
        await until(painted, Boolean);
        assert.deepEqual(await magnifierPixel(37, 37), [10, 171, 255, 255]);
        assert.deepEqual(await magnifierPixel(2, 160), [26, 26, 46, 255]);
        await tell('click 1200 300');
        assert.deepEqual(await settle(), { ok: '#0AABFF' });
        assert.doesNotMatch(app.output(), /\[console\.error\] (eyedropper|color-toast):/);

        await start('pick_screen_color', {});
        assert.ok(await magnifierShown(), 'the magnifier never showed');
        await tell('escape');
        assert.deepEqual(await settle(), { ok: null });
      },
    ],
    [
      'the click that picks a colour over another window stays with the eyedropper',
      async () => {
        // A point on the fixture's page, and its colour as the screen shows it.
        const at = { x: 360, y: 400 };
        const here = (await readCapture(app, (await invoke('capture_region', { ...at, width: 1, height: 1 })).ok, 0, 0)).ok.pixel;
        const hex = '#' + here.slice(0, 3).map((c) => c.toString(16).padStart(2, '0').toUpperCase()).join('');
        const before = await presses();
        await start('pick_screen_color', {});
        assert.ok(await magnifierShown(), 'the magnifier never showed');
        await tell(`click ${at.x} ${at.y}`);
        assert.deepEqual(await settle(), { ok: hex });
        // Once the pick is over a click reaches the window again. It arrives after the pick's
        // click would have: when it is counted, a press that went through is counted too.
        await tell(`click ${at.x} ${at.y}`);
        assert.equal(await until(presses, (n) => n > before), before + 1, 'the pick reached the window below');
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  if (app) await app.close();
  if (fixture) {
    fixture.stdin.end();
    fixture.kill();
  }
  await screen.stop();
}
