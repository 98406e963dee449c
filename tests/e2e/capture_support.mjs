// What the still-capture suites share: a backdrop whose every pixel the test can tell, real X input
// on the app's page, and the image the editor holds.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The backdrop's tile: 61 x 53 (so a wrong offset shows) in two colours. */
export const TILE = { width: 61, height: 53, fg: [0xd0, 0x30, 0x20], bg: [0x20, 0x40, 0xc0] };

/** The bytes of an XBM tile whose bits follow a fixed pseudo-random sequence. */
function patternBits(width, height) {
  let seed = 12345;
  const bytes = [];
  const rowBytes = Math.ceil(width / 8);
  for (let i = 0; i < rowBytes * height; i++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    bytes.push((seed >> 16) & 0xff);
  }
  return bytes;
}

const tileBits = patternBits(TILE.width, TILE.height);
const hex = (c) => c.map((v) => v.toString(16).padStart(2, '0')).join('');

/** Writes the tile as an XBM file and shows it on `backdrop` (harness.mjs's startBackdrop); gives the file. */
export async function showTile(backdrop) {
  const bytes = tileBits.map((b) => `0x${b.toString(16).padStart(2, '0')}`);
  const file = join(mkdtempSync(join(tmpdir(), 'vantorel-tile-')), 'tile.xbm');
  writeFileSync(
    file,
    `#define t_width ${TILE.width}\n#define t_height ${TILE.height}\nstatic unsigned char t_bits[] = {\n${bytes.join(',')}};\n`,
  );
  await backdrop.tile(file, hex(TILE.fg), hex(TILE.bg));
  return file;
}

/** The backdrop's colour at screen point (x, y): the tile repeats from the screen's corner, bits lowest first. */
export function tileColour(x, y) {
  const tx = x % TILE.width;
  const ty = y % TILE.height;
  const byte = tileBits[ty * Math.ceil(TILE.width / 8) + (tx >> 3)];
  return (byte >> (tx & 7)) & 1 ? TILE.fg : TILE.bg;
}

/**
 * Compares an image cut at screen point `origin` with the backdrop: where `inside(i, j)` says
 * true, the screen's colour and full alpha; where it says false, alpha 0; where it says null (a
 * band along a drawn edge), anything. Gives the first few differences.
 */
export function differences(image, origin, inside) {
  const found = [];
  for (let j = 0; j < image.height && found.length < 5; j++)
    for (let i = 0; i < image.width && found.length < 5; i++) {
      const want = inside(i, j);
      if (want === null) continue;
      const at = (j * image.width + i) * 4;
      const got = [...image.rgba.subarray(at, at + 4)];
      const expected = want ? [...tileColour(origin[0] + i, origin[1] + j), 255] : null;
      if (expected ? got.some((v, k) => v !== expected[k]) : got[3] !== 0)
        found.push(`(${i}, ${j}): ${got} where ${expected ? expected : 'transparent'} was due`);
    }
  return found;
}

/**
 * The inside test of a polygon drawn by the pointer through `corners` (screen points), for an
 * image cut at `origin`: true inside, false outside, null within 8 pixels of an edge, where a
 * pixel may fall either way (the path's corners are whatever moves the page heard, and a loaded
 * machine hears fewer).
 */
export function polygonInside(corners, origin) {
  const edges = corners.map((p, k) => [p, corners[(k + 1) % corners.length]]);
  return (i, j) => {
    const [px, py] = [origin[0] + i, origin[1] + j];
    let crossings = 0;
    for (const [p, q] of edges) {
      const length = Math.hypot(q[0] - p[0], q[1] - p[1]);
      const t = Math.max(0, Math.min(1, ((px - p[0]) * (q[0] - p[0]) + (py - p[1]) * (q[1] - p[1])) / length ** 2));
      if (Math.hypot(px - (p[0] + t * (q[0] - p[0])), py - (p[1] + t * (q[1] - p[1]))) <= 8) return null;
      if (py < q[1] !== py < p[1] && px < ((py - q[1]) * (p[0] - q[0])) / (p[1] - q[1]) + q[0]) crossings++;
    }
    return crossings % 2 === 1;
  };
}

/** Real X input through xdotool on `display`. */
export function xdo(display) {
  const env = { ...process.env, DISPLAY: display };
  const x = (...args) => {
    const r = spawnSync('xdotool', args, { env });
    assert.equal(r.status, 0, String(r.stderr));
  };
  return {
    x,
    /** A press at `from`, eight moves to `to`, the release there. */
    drag(from, to) {
      x('mousemove', String(from[0]), String(from[1]));
      x('mousedown', '1');
      for (let i = 1; i <= 8; i++)
        x('mousemove', String(Math.round(from[0] + ((to[0] - from[0]) * i) / 8)), String(Math.round(from[1] + ((to[1] - from[1]) * i) / 8)));
      x('mouseup', '1');
    },
    /** A press at the first corner, strokes through the others, the release at the last. */
    async stroke(corners) {
      x('mousemove', '--sync', String(corners[0][0]), String(corners[0][1]));
      x('mousedown', '1');
      for (let k = 1; k < corners.length; k++) {
        const [p, q] = [corners[k - 1], corners[k]];
        for (let i = 1; i <= 24; i++)
          x('mousemove', String(Math.round(p[0] + ((q[0] - p[0]) * i) / 24)), String(Math.round(p[1] + ((q[1] - p[1]) * i) / 24)));
        // The pointer rests at each corner, so that the corner itself is among the moves heard.
        await sleep(100);
      }
      x('mouseup', '1');
    },
  };
}

/** Waits and looks in the app's page (an AppSession of harness.mjs), with `input` from xdo(). */
export function capturePage(app, input) {
  const waitUntil = async (check, what, ms = 15000) => {
    for (const end = Date.now() + ms; ; await sleep(50)) {
      if (await check()) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    }
  };
  /** The page's view once it is `wanted`, or what it is after `ms`. */
  const view = async (wanted, ms = 15000) => {
    const r = await app.run(
      async (want, limit) => {
        const end = Date.now() + limit;
        while (document.documentElement.dataset.view !== want && Date.now() < end) await new Promise((res) => setTimeout(res, 25));
        return document.documentElement.dataset.view;
      },
      wanted,
      ms,
    );
    return r.ok;
  };
  /** Moves the pointer onto the page's element (`selector`, text starting with `label`) and clicks it once the page sees it there. */
  const clickOn = async (selector, label = null) => {
    let nudge = 0;
    for (const end = Date.now() + 30000; ; await sleep(50)) {
      if (Date.now() > end) throw new Error(`timed out clicking ${label ?? selector}`);
      const at = (
        await app.run(
          (sel, text) => {
            const el = [...document.querySelectorAll(sel)].find((e) => text === null || e.textContent.trim().startsWith(text));
            const b = el?.getBoundingClientRect();
            if (!b || b.width === 0) return null;
            return [Math.round(window.screenX + b.left + b.width / 2), Math.round(window.screenY + b.top + b.height / 2)];
          },
          selector,
          label,
        )
      ).ok;
      if (!at) continue;
      // A pointer already resting on the point sends no motion: it moves by one pixel each try.
      nudge = 1 - nudge;
      input.x('mousemove', '--sync', String(at[0] + nudge), String(at[1]));
      const hovered = await app.run(
        async (sel, text) => {
          for (let i = 0; i < 40; i++) {
            const el = [...document.querySelectorAll(sel)].find((e) => text === null || e.textContent.trim().startsWith(text));
            if (el?.matches(':hover')) return true;
            await new Promise((r) => setTimeout(r, 50));
          }
          return false;
        },
        selector,
        label,
      );
      if (hovered.ok) break;
    }
    input.x('click', '1');
  };
  /** Forgets the last selection's first paint, so that only the next one's counts. */
  const forgetSelection = () => app.run(() => performance.clearMarks('selection:ready'));
  /** Waits for the selection screen's first paint since forgetSelection(). */
  const selectionReady = async () => {
    const ready = await app.run(async () => {
      const end = Date.now() + 60000;
      while (!performance.getEntriesByName('selection:ready').length && Date.now() < end) await new Promise((r) => setTimeout(r, 25));
      return performance.getEntriesByName('selection:ready').length > 0;
    });
    assert.equal(ready.ok, true, 'the selection never became ready');
  };
  const editorImageKey = async () =>
    (
      await app.run(() => {
        const src = document.querySelector('img[alt="Captured screenshot"]')?.src ?? '';
        return `${src.length}:${src.slice(-64)}`;
      })
    ).ok;
  /** The image the editor shows once it is another than `before` (an editorImageKey()): its size and RGBA bytes. */
  const editorImage = async (before) => {
    let key = before;
    await waitUntil(async () => (key = await editorImageKey()) !== before && key !== '0:', 'a new image in the editor', 60000);
    const r = await app.run(async () => {
      const img = document.querySelector('img[alt="Captured screenshot"]');
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const d = ctx.getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < d.length; i += 0x8000) text += String.fromCharCode(...d.subarray(i, i + 0x8000));
      return { width: c.width, height: c.height, rgba: btoa(text) };
    });
    assert.ok(r.ok, JSON.stringify(r));
    return { width: r.ok.width, height: r.ok.height, rgba: Buffer.from(r.ok.rgba, 'base64') };
  };
  /** Opens the editor's capture menu and picks `label`; the selection screen is then up and drawn. */
  const captureFromEditorMenu = async (label) => {
    assert.equal(await view('editor'), 'editor');
    await forgetSelection();
    await clickOn('button[aria-haspopup="menu"]', 'Capture');
    await clickOn('[role="menuitem"]', label);
    assert.equal(await view('selection-overlay'), 'selection-overlay');
    await selectionReady();
  };
  return { waitUntil, view, clickOn, forgetSelection, selectionReady, editorImageKey, editorImage, captureFromEditorMenu };
}
