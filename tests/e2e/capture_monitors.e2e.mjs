// End-to-end: still captures on a desktop of two monitors, the primary one right of or below the
// other, so that the other lies at negative coordinates from the primary's corner. The selection
// screen covers the primary monitor (its frozen copy); a drag that runs off it onto the other
// monitor keeps the part on the primary, with exactly the screen's pixels there, and the next
// capture works. Real X input through xdotool; the screen shows the pattern of capture_support.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { capturePage, differences, polygonInside, showTile, xdo } from './capture_support.mjs';
import { runCases, startApp, startBackdrop, startDisplay } from './harness.mjs';

const [binary] = process.argv.slice(2);
const json = { 'Content-Type': 'application/json' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const LAYOUTS = [
  {
    name: 'left',
    screen: { width: 3840, height: 1080 },
    side: { x: 0, y: 0 },
    primary: { x: 1920, y: 0 },
  },
  {
    name: 'above',
    screen: { width: 1920, height: 2160 },
    side: { x: 0, y: 0 },
    primary: { x: 0, y: 1080 },
  },
];

async function runLayout(layout) {
  const { primary } = layout;
  // A point given from the primary monitor's corner, on the screen.
  const at = (px, py) => [primary.x + px, primary.y + py];
  const screen = await startDisplay({
    ...layout.screen,
    monitors: [
      { name: 'SIDE', ...layout.side, width: 1920, height: 1080 },
      { name: 'MAIN', ...primary, width: 1920, height: 1080, primary: true },
    ],
  });
  const env = { ...process.env, DISPLAY: screen.display };
  const input = xdo(screen.display);
  const { x } = input;
  const backdrop = await startBackdrop(screen.display);
  let app;
  try {
    await showTile(backdrop);
    app = await startApp(binary, screen.display);
    await app.open('app://localhost/index.html');
    const page = capturePage(app, input);
    const { view, waitUntil, editorImage, editorImageKey } = page;
    const invoke = (command, args = {}) =>
      app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
    const windowBox = async () =>
      (await app.run(() => [window.screenX, window.screenY, window.innerWidth, window.innerHeight])).ok;
    /** The quick-capture hotkey's selection, up and drawn. */
    const hotkeySelection = async () => {
      await page.forgetSelection();
      x('key', '--clearmodifiers', 'ctrl+shift+c');
      assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
      await page.selectionReady();
    };

    assert.equal(await view('compact', 60000), 'compact');
    await waitUntil(
      async () => (await invoke('plugin:global-shortcut|is_registered', { shortcut: 'Ctrl+Shift+C' })).ok === true,
      'the hotkey registered',
      60000,
    );
    /** Local to the layout: (along, across) of a drag toward the other monitor, as a primary point. */
    const toward = (along, across) => (layout.name === 'left' ? [along, across] : [across, along]);
    const extent = (along, across) => (layout.name === 'left' ? [along, across] : [across, along]);

    return await runCases([
      [
        `${layout.name}: the launcher and the selection screen sit on the primary monitor`,
        async () => {
          const [lx, ly, lw, lh] = await windowBox();
          assert.ok(
            lx >= primary.x && ly >= primary.y && lx + lw <= primary.x + 1920 && ly + lh <= primary.y + 1080,
            `launcher at ${[lx, ly, lw, lh]}`,
          );
          await hotkeySelection();
          let box = null;
          await waitUntil(async () => String((box = await windowBox())) === String([primary.x, primary.y, 1920, 1080]), 'the overlay').catch(
            () => undefined,
          );
          assert.deepEqual(box, [primary.x, primary.y, 1920, 1080]);
          x('key', 'Escape');
          assert.equal(await view('compact'), 'compact');
        },
      ],
      [
        `${layout.name}: the quick capture's drag that leaves for the other monitor ends where it left, with the screen's pixels`,
        async () => {
          await hotkeySelection();
          const before = await editorImageKey();
          // The quick-capture screen follows the pointer on itself only and takes leaving it for the
          // release: the selection ends at the last point it saw, 40 pixels from the edge.
          const start = at(...toward(300, 401));
          x('mousemove', '--sync', String(start[0]), String(start[1]));
          x('mousedown', '1');
          const last = at(...toward(40, 600));
          for (let i = 1; i <= 8; i++)
            x('mousemove', String(Math.round(start[0] + ((last[0] - start[0]) * i) / 8)), String(Math.round(start[1] + ((last[1] - start[1]) * i) / 8)));
          await sleep(150);
          const away = at(...toward(-200, 701));
          x('mousemove', String(away[0]), String(away[1]));
          x('mouseup', '1');
          assert.equal(await view('editor', 30000), 'editor');
          const image = await editorImage(before);
          assert.deepEqual([image.width, image.height], extent(260, 199));
          assert.deepEqual(differences(image, at(...toward(40, 401)), () => true), []);
          // Its card sits in the primary monitor's corner.
          let geometry = '';
          await waitUntil(() => {
            const found = spawnSync('xdotool', ['search', '--name', '^media-notification$'], { env, encoding: 'utf8' });
            const id = found.stdout.trim().split('\n')[0];
            if (!id) return false;
            geometry = spawnSync('xdotool', ['getwindowgeometry', id], { env, encoding: 'utf8' }).stdout;
            return /Geometry: 300x288/.test(geometry);
          }, 'the card');
          assert.match(geometry, new RegExp(`Position: ${primary.x + 1596},${primary.y + 720}`));
        },
      ],
      [
        `${layout.name}: the editor's Rectangle dragged onto the other monitor holds the primary's pixels up to its edge`,
        async () => {
          const before = await editorImageKey();
          await page.captureFromEditorMenu('Rectangle');
          input.drag(at(...toward(300, 401)), at(...toward(-200, 701)));
          assert.equal(await view('editor', 30000), 'editor');
          const image = await editorImage(before);
          assert.deepEqual([image.width, image.height], [300, 300]);
          assert.deepEqual(differences(image, at(...toward(0, 401)), () => true), []);
        },
      ],
      [
        `${layout.name}: a lasso that runs onto the other monitor keeps the whole of its part on the primary`,
        async () => {
          const before = await editorImageKey();
          await page.captureFromEditorMenu('Lasso');
          // A triangle with one corner 300 pixels onto the other monitor: on the primary it is cut
          // at the edge, and the cut runs 240 pixels along it.
          const corners = [toward(200, 300), toward(-300, 500), toward(200, 700)].map(([a, b]) => at(a, b));
          await input.stroke(corners);
          assert.equal(await view('editor', 30000), 'editor');
          const image = await editorImage(before);
          assert.deepEqual([image.width, image.height], extent(200, 400));
          const origin = at(...toward(0, 300));
          assert.deepEqual(differences(image, origin, polygonInside(corners, origin)), []);
        },
      ],
      [
        `${layout.name}: Multi-Screen holds both monitors where they are`,
        async () => {
          const before = await editorImageKey();
          assert.equal(await view('editor'), 'editor');
          await page.clickOn('button[aria-haspopup="menu"]', 'Capture');
          await page.clickOn('[role="menuitem"]', 'Multi-Screen');
          const image = await editorImage(before);
          assert.deepEqual([image.width, image.height], [layout.screen.width, layout.screen.height]);
          assert.deepEqual(differences(image, [0, 0], () => true), []);
        },
      ],
    ]);
  } finally {
    await app?.close();
    await backdrop.stop();
    await screen.stop();
  }
}

let ok = true;
for (const layout of LAYOUTS) ok = (await runLayout(layout)) && ok;
process.exitCode = ok ? 0 : 1;
