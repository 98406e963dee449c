// Scrolling capture and the eyedropper through the real app, on a fixture window of its own.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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
      "a terminal's scrollback comes out whole and in order, and the terminal is put back",
      async () => {
        const env = { ...process.env, DISPLAY: screen.display };
        const lines = 150;
        const term = spawn(
          'xterm',
          ['-geometry', '36x22+700+60', '-fa', 'Liberation Mono', '-fs', '14', '-bg', 'black', '-fg', 'white', '-title', 'Numbered lines',
            // The caret hidden: only the numbers are lit.
            '-e', 'sh', '-c', `seq 1 ${lines}; printf '\\033[?25l'; exec sleep 600`],
          { env, stdio: 'ignore' },
        );
        try {
          const entry = await until(
            async () => (await invoke('get_open_windows', {})).ok.find((w) => w.title === 'Numbered lines'),
            Boolean,
          );
          assert.ok(entry?.hwnd, 'the terminal never showed');
          // No window manager here: the terminal stands where its geometry put it.
          const view = { x: 700, y: 60, width: entry.width, height: entry.height };
          // Its top rows only: the main window comes back over its bottom once the capture is done.
          const top = { ...view, height: 380 };
          const shot = async () => (await readCapture(app, (await invoke('capture_region', top)).ok)).ok.hash;
          // The same picture twice in a row: the terminal has drawn what it was last told.
          const steady = async () => {
            let last = await shot();
            return until(async () => {
              const now = await shot();
              const same = now === last;
              last = now;
              return same ? now : null;
            }, Boolean);
          };
          await steady();
          // To the top of the scrollback, as a person would with the wheel.
          execFileSync('xdotool', ['mousemove', String(view.x + 100), String(view.y + 100), 'click', '--repeat', String(lines), '--delay', '5', '4'], { env });
          const before = await steady();
          const r = await invoke('start_scrolling_capture', { hwnd: entry.hwnd });
          assert.ok(r.ok, JSON.stringify(r).slice(0, 300));
          // The lines of text as the picture holds them: runs of rows with a lit pixel. Lost,
          // repeated or overlapping lines break their count or their even spacing.
          const picture = await app.run(async (data) => {
            const img = new Image();
            img.src = 'data:image/png;base64,' + data;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            const g = c.getContext('2d');
            g.drawImage(img, 0, 0);
            const px = g.getImageData(0, 0, c.width, c.height).data;
            const tops = [];
            let inText = false;
            for (let y = 0; y < c.height; y++) {
              let lit = false;
              for (let x = 0; x < c.width && !lit; x++) lit = px[(y * c.width + x) * 4] > 128;
              if (lit && !inText) tops.push(y);
              inText = lit;
            }
            // Twice the size on a margin of the terminal's black, where tesseract reads digits well.
            const big = document.createElement('canvas');
            big.width = img.width * 2 + 80;
            big.height = img.height * 2 + 80;
            const b = big.getContext('2d');
            b.fillStyle = '#000';
            b.fillRect(0, 0, big.width, big.height);
            b.drawImage(img, 40, 40, img.width * 2, img.height * 2);
            return { tops, png: big.toDataURL('image/png').split(',')[1] };
          }, r.ok.data);
          const { tops, png } = picture.ok;
          assert.equal(tops.length, lines, `lines of text found at ${tops.join(' ')}`);
          const pitch = tops[1] - tops[0];
          assert.deepEqual(
            tops.map((t, i) => t - tops[0] - i * pitch).filter((d) => d !== 0),
            [],
            `uneven lines at ${tops.join(' ')}`,
          );
          const file = join(tmpdir(), `vantorel-scrollback-${process.pid}.png`);
          writeFileSync(file, Buffer.from(png, 'base64'));
          const text = execFileSync('tesseract', [file, '-', '--psm', '6', '-c', 'tessedit_char_whitelist=0123456789'], {
            encoding: 'utf8',
            env: { ...process.env, OMP_THREAD_LIMIT: '1' },
            stdio: ['ignore', 'pipe', 'ignore'],
          });
          // In order: the numbers read stand at their own line, but for a digit tesseract misses now and then.
          const read = text.split('\n').map((l) => l.trim()).filter(Boolean).map(Number);
          const misread = read.map((n, i) => (n === i + 1 ? null : `${i + 1}:${n}`)).filter(Boolean);
          assert.ok(read.length === lines && misread.length <= 3, `read back (${file}): ${misread.join(' ')} of ${read.length}`);
          rmSync(file, { force: true });
          // The terminal shows the top of its scrollback again, exactly as before.
          if ((await until(shot, (h) => h === before, 10000)) !== before) {
            const left = join(tmpdir(), `vantorel-left-${process.pid}.png`);
            writeFileSync(left, Buffer.from((await invoke('capture_region', top)).ok.data, 'base64'));
            assert.fail(`the terminal was left scrolled: ${left}`);
          }
        } finally {
          term.kill();
        }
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
