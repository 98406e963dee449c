// Cases of the OCR provider against a fake `run_ocr_on_image`: each call waits until the case
// answers it, so the order of runs and tiles and what the entry shows in between can be read.
import { useEffect, useRef, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { createFakeShell, type FakeShell } from '../../src/core/fake-shell';
import { setShellTransport } from '../../src/core/transport';
import { dispatchWindowEvent } from '../../src/core/events';
import { PictureRefusedError, useNotice } from '../../src/core';
import { OcrProvider, useOcr, type OcrContextValue } from '../../src/ocr/OcrProvider';
import { OcrProgressCard, OcrCanvasProgressOverlay } from '../../src/ocr/OcrProgress';
import { OcrRegionHighlights } from '../../src/ocr/OcrRegionHighlights';
import { useOcrBoxPointer } from '../../src/ocr/canvasBoxes';
import { useEditorOcr } from '../../src/ocr/canvasOcr';
import { dataUrlFingerprint } from '../../src/ocr/keys';
import { bumpOcrSession, cancelAllOcr, currentOcrSession } from '../../src/ocr/session';
import type { CopyStrategies } from '../../src/ocr/clipboardCopy';
import { useImagePaste, type PastedImage, type PastedImageReaders } from '../../src/ocr/useImagePaste';
import { useZoomShortcuts } from '../../src/ocr/useZoomShortcuts';
import { editorHostOf } from '../../src/shell/root/views/EditorView';
import type { ScreenshotContextValue } from '../../src/shell/modes';
import { expectEqual, exposeCases, test } from '../domCases';

/** Polls until `check` holds; the deadline is generous for a loaded machine. */
async function waitFor(what: string, check: () => boolean, ms = 15000): Promise<void> {
  const start = performance.now();
  while (!check()) {
    if (performance.now() - start > ms) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 5));
  }
}

// ---- the fake back end ----
interface HeldCall {
  dataUrl: string;
  answer(regions: { text: string; x: number; y: number; w: number; h: number; confidence?: number }[]): void;
  fail(message: string): void;
}
let shell: FakeShell;
let held: HeldCall[] = [];
function installShell() {
  shell = createFakeShell('main');
  held = [];
  shell.handle('run_ocr_on_image', (args) => {
    const dataUrl = (args as { request: { dataUrl: string } }).request.dataUrl;
    return new Promise((ok, fail) => {
      held.push({
        dataUrl,
        answer: (regions) => {
          ok({
            imageWidth: 0,
            imageHeight: 0,
            regions: regions.map((r, i) => ({
              id: `ocr-region-${i}`,
              text: r.text,
              confidence: r.confidence ?? 0.9,
              rect: { x: r.x, y: r.y, width: r.w, height: r.h },
              points: [],
            })),
          });
        },
        fail: (message) => {
          fail(message);
        },
      });
    });
  });
  setShellTransport(shell);
}
const calls = () => shell.callsOf('run_ocr_on_image').length;
/** The next call not yet answered, once it has arrived. */
async function nextCall(n: number): Promise<HeldCall> {
  await waitFor(`call ${n}`, () => held.length >= n);
  return held[n - 1];
}

// ---- images ----
const images = new Map<string, string>();
function image(width: number, height: number, shade = 255): string {
  const key = `${width}x${height}x${shade}`;
  if (!images.has(key)) {
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    const g = c.getContext('2d')!;
    g.fillStyle = `rgb(${shade},${shade},${shade})`;
    g.fillRect(0, 0, width, height);
    images.set(key, c.toDataURL('image/png'));
  }
  return images.get(key)!;
}
async function jpegSize(dataUrl: string): Promise<[number, number]> {
  const img = new Image();
  img.src = dataUrl;
  await img.decode();
  return [img.naturalWidth, img.naturalHeight];
}

// ---- mounting ----
let root: Root | null = null;
let ocr: OcrContextValue;
function Probe() {
  ocr = useOcr();
  return null;
}
const copied: string[] = [];
let copyWorks = true;
const strategies: CopyStrategies = {
  inShell: () => true,
  shell: async (text) => {
    if (!copyWorks) throw new Error('refused');
    copied.push(text);
  },
  browser: null,
  hiddenField: () => {
    if (!copyWorks) throw new Error('refused');
    return true;
  },
};
async function mountHooks() {
  await mount(<Hooks />);
  await waitFor('hooks listening', () => hooksListening);
}
async function mount(extra: React.ReactNode = null) {
  installShell();
  copied.length = 0;
  copyWorks = true;
  ocr = undefined as unknown as OcrContextValue;
  root = createRoot(document.getElementById('root')!);
  root.render(
    <OcrProvider copyStrategies={strategies}>
      <Probe />
      {extra}
    </OcrProvider>,
  );
  await waitFor('provider', () => typeof ocr?.ensureOcr === 'function');
}
async function unmount() {
  // Every case cancels what it left running (while the provider still listens), so that nothing
  // of it holds up the next case's runs.
  cancelAllOcr();
  root?.unmount();
  root = null;
  setShellTransport(null);
}
const entry = (key: string) => ocr.entries[key];
const request = (key: string, dataUrl: string, extra: object = {}) => ({
  sourceKey: key,
  dataUrl,
  fingerprint: dataUrlFingerprint(dataUrl),
  ...extra,
});

test('runs queue one after another: the second image waits for the first', async () => {
  await mount();
  void ocr.ensureOcr(request('screenshot-base:a', image(300, 200)));
  void ocr.ensureOcr(request('screenshot-base:b', image(200, 300)));
  const first = await nextCall(1);
  expectEqual(await jpegSize(first.dataUrl), [300, 200], 'the first image, sent unscaled as JPEG');
  expectEqual(first.dataUrl.startsWith('data:image/jpeg;base64,'), true, 'JPEG data URL');
  // The second run may not send anything while the first is unanswered.
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  expectEqual(calls(), 1, 'one call in flight');
  first.answer([{ text: 'alpha', x: 1, y: 2, w: 30, h: 10 }]);
  const second = await nextCall(2);
  expectEqual(await jpegSize(second.dataUrl), [200, 300], 'then the second');
  second.answer([]);
  await waitFor(
    'both ready',
    () => entry('screenshot-base:a')?.status === 'ready' && entry('screenshot-base:b')?.status === 'ready',
  );
  expectEqual(
    entry('screenshot-base:a').regions.map((r) => [r.id, r.text, r.rect]),
    [['ocr-tile-0-0-0', 'alpha', { x: 1, y: 2, width: 30, height: 10 }]],
    'regions',
  );
  await unmount();
});

test("a wide tile goes at 640 x 42 and its regions come back doubled; each tile's regions appear as it finishes", async () => {
  await mount();
  const key = 'whiteboard-image:w';
  void ocr.ensureOcr(request(key, image(1300, 84)));
  const first = await nextCall(1);
  expectEqual(await jpegSize(first.dataUrl), [640, 42], 'first tile encoded size');
  first.answer([{ text: 'left', x: 10, y: 5, w: 50, h: 10 }]);
  const second = await nextCall(2);
  expectEqual(await jpegSize(second.dataUrl), [84, 84], 'the 84 px rest, unscaled');
  await waitFor('the first tile shown', () => entry(key).regions.length === 1);
  expectEqual(
    entry(key).regions.map((r) => [r.text, r.rect.x, r.rect.width]),
    [['left', 20, 100]],
    'the first tile shown before the second is read',
  );
  expectEqual(entry(key).status, 'loading', 'loading');
  second.answer([{ text: 'right', x: 1, y: 1, w: 20, h: 10 }]);
  await waitFor('regions', () => entry(key).regions.length === 2);
  expectEqual(
    entry(key).regions.map((r) => [r.text, r.rect.x, r.rect.width]),
    [
      ['left', 20, 100],
      ['right', 1217, 20],
    ],
    'mapped back',
  );
  expectEqual([entry(key).progressPercent, entry(key).tilesCompleted, entry(key).tilesTotal], [100, 2, 2], 'progress');
  await waitFor('ready 450 ms after done', () => entry(key).status === 'ready');
  await unmount();
});

test('a failing second tile gives "Failed to run OCR", keeps what the first read and sends no more; the next request runs again', async () => {
  await mount();
  const key = 'screenshot-base:f';
  const url = image(2500, 300);
  void ocr.ensureOcr(request(key, url, { maxTilesOverride: 3 }));
  (await nextCall(1)).answer([{ text: 'kept back', x: 0, y: 0, w: 10, h: 10 }]);
  (await nextCall(2)).fail('OCR inference failed: boom');
  await waitFor('error', () => entry(key)?.status === 'error');
  expectEqual(
    [entry(key).error, entry(key).regions.map((r) => r.text)],
    ['Failed to run OCR', ['kept back']],
    'error, the first tile kept',
  );
  expectEqual(calls(), 2, 'the third tile is not sent');
  void ocr.ensureOcr(request(key, url, { maxTilesOverride: 3 }));
  await nextCall(3);
  await unmount();
});

test('a cancel ends the run silently and the entry can be run again', async () => {
  await mount();
  const key = 'screenshot-base:c';
  const url = image(300, 200);
  const done = ocr.ensureOcr(request(key, url));
  const call = await nextCall(1);
  expectEqual(entry(key).status, 'loading', 'loading while the call is out');
  const session = currentOcrSession();
  cancelAllOcr();
  expectEqual(currentOcrSession(), session + 1, 'the session moved on');
  await waitFor('entry given back', () => entry(key) === undefined);
  expectEqual(ocr.readingProgress, null, 'no progress card left behind');
  call.answer([{ text: 'late', x: 0, y: 0, w: 10, h: 10 }]);
  await done;
  expectEqual(entry(key), undefined, 'the late answer changes nothing');
  void ocr.ensureOcr(request(key, url));
  (await nextCall(2)).answer([{ text: 'fresh', x: 0, y: 0, w: 10, h: 10 }]);
  await waitFor('ready', () => entry(key)?.status === 'ready');
  expectEqual(entry(key).regions[0].text, 'fresh', 'recognised again');
  await unmount();
});

test('a cancel in the moment between done and "ready" keeps the finished result; a bump from elsewhere gives the entry back', async () => {
  await mount();
  const key = 'screenshot-base:d';
  const url = image(300, 200);
  const done = ocr.ensureOcr(request(key, url));
  (await nextCall(1)).answer([{ text: 'whole', x: 0, y: 0, w: 10, h: 10 }]);
  await done;
  cancelAllOcr();
  await waitFor('ready at once', () => entry(key)?.status === 'ready' && ocr.readingProgress === null);
  expectEqual(
    entry(key).regions.map((r) => r.text),
    ['whole'],
    'regions kept',
  );
  // The capture flow may advance the counter itself: the run notices at its next check.
  const other = 'screenshot-base:e';
  const running = ocr.ensureOcr(request(other, image(200, 300)));
  const call = await nextCall(2);
  bumpOcrSession();
  call.answer([]);
  await running;
  await waitFor('given back', () => entry(other) === undefined);
  void ocr.ensureOcr(request(other, image(200, 300)));
  await nextCall(3);
  await unmount();
});

test('a viewport outside every tile: start with 0 tiles, then done; never run again for that content', async () => {
  await mount();
  const key = 'screenshot-image:v';
  const url = image(300, 200);
  await ocr.ensureOcr(request(key, url, { viewportRect: { x: 5000, y: 5000, width: 10, height: 10 } }));
  await waitFor('done with no tiles', () => entry(key)?.progressPercent === 100 && entry(key).tilesTotal === 0);
  expectEqual([entry(key).imageWidth, entry(key).regions], [300, []], 'size known, no regions');
  await waitFor('ready', () => entry(key).status === 'ready');
  await ocr.ensureOcr(request(key, url, { viewportRect: { x: 5000, y: 5000, width: 10, height: 10 } }));
  expectEqual(calls(), 0, 'no call at all');
  await unmount();
});

test('an error keeps the regions; ocr-cancel-all keeps them; new-screenshot-captured clears everything', async () => {
  await mount();
  const key = 'screenshot-base:s';
  const url = image(2500, 300);
  const left = { x: 0, y: 0, width: 100, height: 100 };
  const right = { x: 2450, y: 0, width: 40, height: 100 };
  void ocr.ensureOcr(request(key, url, { viewportRect: left, maxTilesOverride: 1 }));
  (await nextCall(1)).answer([{ text: 'first', x: 0, y: 0, w: 10, h: 10 }]);
  await waitFor('ready', () => entry(key)?.status === 'ready');
  // The view moves on to a tile not read yet, which fails.
  void ocr.ensureOcr(request(key, url, { viewportRect: right, maxTilesOverride: 1 }));
  (await nextCall(2)).fail('Invalid data URL');
  await waitFor('error', () => entry(key).status === 'error');
  expectEqual(
    entry(key).regions.map((r) => r.text),
    ['first'],
    'error keeps the regions',
  );
  ocr.selectRegion({ sourceKey: key, regionId: entry(key).regions[0].id }, { x: 5, y: 5 });
  await waitFor('selected', () => ocr.selectedRegion !== null);
  cancelAllOcr();
  await waitFor('still there', () => ocr.selected !== null && entry(key)?.regions.length === 1);
  dispatchWindowEvent('new-screenshot-captured');
  await waitFor(
    'cleared',
    () => Object.keys(ocr.entries).length === 0 && ocr.selected === null && ocr.actionAnchor === null,
  );
  await unmount();
});

test('content changed during a run is read again once the run is over, for the newest content only', async () => {
  await mount();
  const key = 'whiteboard-image:r';
  const [v1, v2, v3] = [image(300, 200, 250), image(300, 200, 240), image(300, 200, 230)];
  void ocr.ensureOcr(request(key, v1));
  const first = await nextCall(1);
  void ocr.ensureOcr(request(key, v2));
  void ocr.ensureOcr(request(key, v3));
  first.answer([{ text: 'old', x: 0, y: 0, w: 10, h: 10 }]);
  const second = await nextCall(2);
  second.answer([{ text: 'new', x: 0, y: 0, w: 10, h: 10 }]);
  await waitFor(
    'newest shown',
    () => entry(key)?.status === 'ready' && entry(key).fingerprint === dataUrlFingerprint(v3),
  );
  expectEqual(
    entry(key).regions.map((r) => r.text),
    ['new'],
    'boxes of the newest content',
  );
  expectEqual(calls(), 2, 'one rerun, not one per change');
  await unmount();
});

test('equal-length content under one key is told apart and read again', async () => {
  await mount();
  const key = 'screenshot-image:e';
  const [a, b] = [image(300, 200, 10), image(300, 200, 20)];
  expectEqual(a.length === b.length && a.slice(0, 64) === b.slice(0, 64), true, 'same length and header');
  void ocr.ensureOcr(request(key, a));
  (await nextCall(1)).answer([{ text: 'a', x: 0, y: 0, w: 10, h: 10 }]);
  await waitFor('a ready', () => entry(key)?.status === 'ready');
  void ocr.ensureOcr(request(key, b));
  (await nextCall(2)).answer([{ text: 'b', x: 0, y: 0, w: 10, h: 10 }]);
  await waitFor('b shown', () => entry(key)?.regions[0]?.text === 'b');
  await unmount();
});

test('tiles coming into view later are read then, and "copy all text" reads every remaining tile first', async () => {
  await mount();
  const key = 'screenshot-base:4k';
  const url = image(3840, 2160);
  const corner = { x: 0, y: 0, width: 200, height: 200 };
  void ocr.ensureOcr(request(key, url, { viewportRect: corner, maxTilesOverride: 3 }));
  (await nextCall(1)).answer([{ text: 'top left', x: 10, y: 10, w: 100, h: 20 }]);
  await waitFor('ready', () => entry(key)?.status === 'ready');
  expectEqual(calls(), 1, 'only the tile in view');
  // Scrolled to the bottom right: that tile only, merged with what was there.
  void ocr.ensureOcr(
    request(key, url, { viewportRect: { x: 3750, y: 2000, width: 50, height: 100 }, maxTilesOverride: 3 }),
  );
  const later = await nextCall(2);
  expectEqual(
    await jpegSize(later.dataUrl),
    [192, 944].map((n) => Math.round((n * 640) / 944)),
    'the corner tile',
  );
  later.answer([{ text: 'bottom right', x: 5, y: 300, w: 40, h: 20 }]);
  await waitFor('merged', () => entry(key).regions.length === 2 && entry(key).status === 'ready');
  // Reading the same view again reads nothing.
  await ocr.ensureOcr(request(key, url, { viewportRect: corner, maxTilesOverride: 3 }));
  expectEqual(calls(), 2, 'nothing read twice');
  ocr.selectRegion({ sourceKey: key, regionId: entry(key).regions[0].id });
  await waitFor('selected', () => ocr.selected !== null);
  const copying = ocr.copyAllText();
  for (let n = 3; n <= 8; n++)
    (await nextCall(n)).answer(n === 3 ? [{ text: 'middle', x: 5, y: 5, w: 40, h: 20 }] : []);
  await copying;
  expectEqual(calls(), 8, 'all eight tiles read once');
  expectEqual(copied, ['top left\nmiddle\nbottom right'], 'every line, in reading order');
  await unmount();
});

test('Ctrl+Shift+C copies the picked line, Cmd+C does not; a refused clipboard shows "Copy failed"', async () => {
  await mount();
  const key = 'screenshot-base:k';
  void ocr.ensureOcr(request(key, image(300, 200)));
  (await nextCall(1)).answer([{ text: 'Invoice 42', x: 0, y: 0, w: 60, h: 10 }]);
  await waitFor('regions', () => entry(key)?.regions.length === 1);
  ocr.selectRegion({ sourceKey: key, regionId: entry(key).regions[0].id }, { x: 100, y: 100 });
  await waitFor('button', () => document.querySelector('[data-ocr-copy-button]') !== null);
  const press = (init: KeyboardEventInit) =>
    window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
  press({ key: 'c', code: 'KeyC', metaKey: true });
  press({ key: 'C', code: 'KeyC', ctrlKey: true, altKey: true });
  await new Promise((r) => requestAnimationFrame(r));
  expectEqual(copied, [], 'Cmd+C and Ctrl+Alt+C leave it alone');
  press({ key: 'C', code: 'KeyC', ctrlKey: true, shiftKey: true });
  await waitFor('copied', () => copied.length === 1);
  expectEqual(copied, ['Invoice 42'], 'the line');
  await waitFor('toast', () => document.querySelector('[data-ocr-toast]')?.textContent === 'Copied text');
  copyWorks = false;
  (document.querySelector('[data-ocr-copy-button]') as HTMLButtonElement).click();
  await waitFor('failed toast', () => document.querySelector('[data-ocr-toast]')?.textContent === 'Copy failed');
  press({ key: 'Escape', code: 'Escape' });
  await waitFor('unpicked', () => ocr.selected === null);
  await unmount();
});

test('the text menu previews the line, copies it and closes', async () => {
  await mount();
  const key = 'screenshot-base:m';
  const long = 'x'.repeat(90);
  void ocr.ensureOcr(request(key, image(300, 200)));
  (await nextCall(1)).answer([{ text: long, x: 0, y: 0, w: 60, h: 10 }]);
  await waitFor('regions', () => entry(key)?.regions.length === 1);
  ocr.selectRegion({ sourceKey: key, regionId: entry(key).regions[0].id });
  ocr.openTextMenu({ x: 50, y: 60 });
  await waitFor('menu', () => document.querySelector('[role="menu"]') !== null);
  const menu = document.querySelector('[role="menu"]')!;
  expectEqual(menu.firstElementChild!.textContent, `${'x'.repeat(77)}…`, 'preview');
  expectEqual(document.querySelector('[data-ocr-copy-button]'), null, 'no floating button under the menu');
  ([...menu.querySelectorAll('button')].find((b) => b.textContent === 'Copy text') as HTMLButtonElement).click();
  await waitFor('copied and closed', () => copied[0] === long && document.querySelector('[role="menu"]') === null);
  ocr.openTextMenu({ x: 50, y: 60 });
  await waitFor('menu again', () => document.querySelector('[role="menu"]') !== null);
  document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
  await waitFor('a press elsewhere closes it', () => document.querySelector('[role="menu"]') === null);
  await unmount();
});

// ---- progress card, boxes and pointer ----
test('the card rounds its percentage and keeps its bar minimums', async () => {
  installShell();
  root = createRoot(document.getElementById('root')!);
  root.render(
    <div>
      <div id="a">
        <OcrProgressCard percent={37.6} slot="top-right" />
      </div>
      <div id="b">
        <OcrProgressCard percent={0} preparing slot="top-right" />
      </div>
      <div id="c">
        <OcrProgressCard percent={0} slot="above-toolbar" />
      </div>
    </div>,
  );
  await waitFor('cards', () => document.querySelectorAll('[data-ocr-bar]').length === 3);
  const read = (id: string) => [
    document.querySelector(`#${id} [data-ocr-percent]`)!.textContent,
    (document.querySelector(`#${id} [data-ocr-bar]`) as HTMLElement).style.width,
  ];
  expectEqual(read('a'), ['38%', '38%'], '37.6');
  expectEqual(read('b'), ['0%', '6%'], 'preparing');
  expectEqual(read('c'), ['0%', '2%'], 'not preparing');
  expectEqual(
    document.querySelector('#a [role="status"]')!.getAttribute('aria-label'),
    'Extracting text locally… 38%',
    'label',
  );
  await unmount();
});

test('the number and the bar move together when the run jumps to its end', async () => {
  installShell();
  root = createRoot(document.getElementById('root')!);
  const card = (percent: number) => (
    <div id="m" style={{ position: 'relative', width: 320, height: 100 }}>
      <OcrProgressCard percent={percent} slot="top-right" />
    </div>
  );
  root.render(card(5));
  await waitFor('card', () => document.querySelector('#m [data-ocr-bar]') !== null);
  const bar = document.querySelector('#m [data-ocr-bar]') as HTMLElement;
  const read = () => [
    Number.parseInt(document.querySelector('#m [data-ocr-percent]')!.textContent ?? '', 10),
    (bar.getBoundingClientRect().width / bar.parentElement!.getBoundingClientRect().width) * 100,
  ];
  // The card on screen at 5 % first, as it is while the tiles are read.
  await new Promise((resolve) => requestAnimationFrame(resolve));
  expectEqual(read().map(Math.round), [5, 5], 'at 5 %');
  root.render(card(100));
  // Every frame until the end: what the number says is where the bar is.
  const worst = await new Promise<number>((resolve) => {
    let gap = 0;
    const end = performance.now() + 2000;
    const frame = () => {
      const [text, width] = read();
      gap = Math.max(gap, Math.abs(text - width));
      if ((text === 100 && width > 99.5) || performance.now() > end) resolve(gap);
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  expectEqual(worst <= 1, true, `number and bar ${worst.toFixed(1)} points apart`);
  expectEqual(read()[0], 100, 'the number at the end');
  expectEqual(Math.round(read()[1]), 100, 'the bar at the end');
  await unmount();
});

test('the overlay follows the stored placement: "both" shows two captioned cards', async () => {
  localStorage.setItem('ocr-progress-placement', 'both');
  await mount(<OcrCanvasProgressOverlay />);
  void ocr.ensureOcr(request('screenshot-base:p', image(300, 200)));
  await waitFor('two cards', () => document.querySelectorAll('[data-ocr-progress]').length === 2);
  expectEqual(
    document.body.textContent?.includes('Canvas top right') && document.body.textContent.includes('Above toolbar'),
    true,
    'captions',
  );
  window.dispatchEvent(new CustomEvent('ocr-progress-placement-changed', { detail: 'nonsense' }));
  await waitFor('one card', () => document.querySelectorAll('[data-ocr-progress]').length === 1);
  expectEqual(
    document.querySelector('[data-ocr-progress]')!.getAttribute('data-ocr-progress'),
    'top-right',
    'top right',
  );
  localStorage.removeItem('ocr-progress-placement');
  await unmount();
});

function BoxHost() {
  const ref = useRef<HTMLDivElement>(null);
  const boxes = [
    { sourceKey: 's', regionId: 'under', left: 10, top: 10, width: 40, height: 20 },
    { sourceKey: 's', regionId: 'over', left: 30, top: 10, width: 3, height: 5 },
  ].map((b) => ({ ...b, width: Math.max(8, b.width), height: Math.max(8, b.height) }));
  // An annotation drawn over the left part of the lower box, as the editor's canvas reports it.
  const pressesItem = (x: number, y: number) => x >= 110 && x <= 125 && y >= 110 && y <= 130;
  const { hoveredKey, selectedKey, ...pointer } = useOcrBoxPointer(boxes, ref, true, pressesItem);
  const [drawn, setDrawn] = useState(0);
  return (
    <div
      ref={ref}
      id="host"
      style={{ position: 'absolute', left: 100, top: 100, width: 300, height: 200 }}
      onPointerDownCapture={pointer.onPointerDownCapture}
      onPointerMove={pointer.onPointerMove}
      onContextMenuCapture={pointer.onContextMenuCapture}
    >
      <div
        id="drawing"
        style={{ position: 'absolute', inset: 0 }}
        onPointerDown={() => setDrawn((n) => n + 1)}
        data-drawn={drawn}
      />
      <OcrRegionHighlights regions={boxes} hoveredKey={hoveredKey} selectedKey={selectedKey} />
    </div>
  );
}

test('a 3 x 5 region is an 8 x 8 box; the later box gets the hover and the press, which stops there; a press on an annotation over a box goes to the annotation', async () => {
  await mount(<BoxHost />);
  const over = document.querySelector('[data-ocr-box="s:over"]') as HTMLElement;
  const r = over.getBoundingClientRect();
  expectEqual([r.left, r.top, r.width, r.height], [130, 110, 8, 8], 'box');
  const drawing = document.getElementById('drawing')!;
  const at = (type: string, x: number, y: number, extra: PointerEventInit = {}) =>
    drawing.dispatchEvent(
      new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, ...extra }),
    );
  at('pointermove', 132, 112);
  await waitFor('hovered', () => over.dataset.state === 'hovered');
  at('pointerdown', 132, 112);
  await waitFor('selected', () => over.dataset.state === 'selected' && ocr.selected?.regionId === 'over');
  expectEqual(drawing.dataset.drawn, '0', 'the drawing under the box never saw the press');
  at('pointerdown', 115, 115);
  await waitFor('cleared by the annotation', () => ocr.selected === null);
  expectEqual(drawing.dataset.drawn, '1', 'a press on an annotation inside a box reaches the drawing');
  at('pointerdown', 132, 112);
  await waitFor('selected again', () => ocr.selected?.regionId === 'over');
  at('pointerdown', 300, 250);
  await waitFor('cleared', () => ocr.selected === null);
  expectEqual(drawing.dataset.drawn, '2', 'a press elsewhere reaches the drawing');
  drawing.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 145, clientY: 125 }));
  await waitFor('menu', () => ocr.selected?.regionId === 'under' && ocr.textMenu !== null);
  await unmount();
});

let editorRenders = 0;
const shot = { captureId: 'c1', dataUrl: image(400, 300) };
function EditorHost() {
  editorRenders++;
  const frame = useRef<HTMLDivElement>(null);
  const text = useEditorOcr({
    screenshot: shot,
    attachments: [],
    displayScale: 1,
    scroll: { left: 0, top: 0, width: 400, height: 300 },
    container: frame,
    pointerEnabled: true,
  });
  return (
    <div style={{ position: 'relative', width: 600, height: 400 }}>
      {text.progress}
      <div
        ref={frame}
        id="frame"
        onPointerMove={text.pointer.onPointerMove}
        onPointerDownCapture={text.pointer.onPointerDownCapture}
        style={{ position: 'absolute', left: 0, top: 0, width: 400, height: 300 }}
      >
        {text.boxes}
      </div>
    </div>
  );
}

test('the editor view asks for its text and is not drawn again while it is read, hovered and picked', async () => {
  editorRenders = 0;
  await mount(<EditorHost />);
  (await nextCall(1)).answer([{ text: 'hello', x: 10, y: 20, w: 100, h: 20 }]);
  await waitFor('the box', () => document.querySelector('[data-ocr-box]') !== null);
  await waitFor('ready', () => entry('screenshot-base:c1')?.status === 'ready');
  const box = document.querySelector('[data-ocr-box]') as HTMLElement;
  const frame = document.getElementById('frame')!;
  const at = (type: string, x: number, y: number) =>
    frame.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0 }));
  const r = frame.getBoundingClientRect();
  at('pointermove', r.left + 20, r.top + 25);
  await waitFor('hovered', () => box.dataset.state === 'hovered');
  at('pointerdown', r.left + 20, r.top + 25);
  await waitFor('picked', () => box.dataset.state === 'selected' && ocr.selected !== null);
  expectEqual(editorRenders, 1, 'one render of the view for admission, progress, boxes, hover and pick');
  await unmount();
});

// The editor as the app hosts it: its text comes through the shell's host, attached pictures too.
const appHost = editorHostOf({ flow: { get: () => ({ screenshot: null }) } } as unknown as ScreenshotContextValue);
const attached = {
  id: 'att',
  dataUrl: image(200, 100, 128),
  x: 200,
  y: 100,
  width: 100,
  height: 50,
  sourceWidth: 200,
  sourceHeight: 100,
};
function AppEditorHost() {
  const frame = useRef<HTMLDivElement>(null);
  const text = appHost.useImageText!({
    screenshot: { ...shot, width: 400, height: 300 },
    displayScale: 1,
    scroll: { left: 0, top: 0, width: 400, height: 300 },
    container: frame,
    pointerEnabled: true,
    attachments: [attached],
    pressesItem: () => false,
  });
  return (
    <div ref={frame} id="frame" style={{ position: 'absolute', left: 0, top: 0, width: 400, height: 300 }}>
      {text.boxes}
    </div>
  );
}

test('the app reads an attached picture too and lays its lines over the picture', async () => {
  await mount(<AppEditorHost />);
  // The base image and the picture are each read once; every tile finds one line at its corner.
  let answered = 0;
  await waitFor('the picture is read', () => {
    while (answered < held.length) held[answered++].answer([{ text: 'world', x: 10, y: 10, w: 50, h: 10 }]);
    return entry('screenshot-image:att')?.status === 'ready';
  });
  await waitFor('its box', () => document.querySelector('[data-ocr-box^="screenshot-image:att"]') !== null);
  const frame = document.getElementById('frame')!.getBoundingClientRect();
  const r = document.querySelector('[data-ocr-box^="screenshot-image:att"]')!.getBoundingClientRect();
  const [x, y] = [r.left - frame.left, r.top - frame.top];
  expectEqual(x > 200 && x < 300 && y > 100 && y < 150, true, `box at ${x}, ${y} lies on the picture at 200, 100`);
  await unmount();
});

// ---- canvas hooks ----
let pasted: PastedImage[] = [];
let zooms: string[] = [];
let releaseRead: (() => void) | null = null;
const picture = { dataUrl: 'data:image/png;base64,AAAA', width: 2, height: 3 };
const heldRead = (): Promise<PastedImage | null> => new Promise((ok) => (releaseRead = () => ok(picture)));
let readPasted = heldRead;
const readers: PastedImageReaders = {
  pasteEventHasImage: () => true,
  readPastedImage: () => readPasted(),
  readClipboardImage: async () => picture,
};
let onPasted: (() => void) | null = null;
let hooksListening = false;
function Hooks() {
  const { showNotice, hideNotice, notice } = useNotice();
  useImagePaste({
    enabled: true,
    onPaste: (i) => (pasted.push(i), onPasted?.()),
    readers,
    enableKeyboardPasteFallback: true,
    inShell: () => true,
    notices: { show: showNotice, hide: hideNotice },
  });
  useZoomShortcuts({
    onZoomIn: () => zooms.push('in'),
    onZoomOut: () => zooms.push('out'),
    onZoomReset: () => zooms.push('reset'),
  });
  // Effects run in order: once this one has, the hooks above listen.
  useEffect(() => {
    hooksListening = true;
    return () => void (hooksListening = false);
  }, []);
  return (
    <>
      {notice}
      <input id="field" />
      <select id="choice">
        <option>a</option>
      </select>
    </>
  );
}
const paste = (target: EventTarget) => {
  const e = new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: new DataTransfer() });
  target.dispatchEvent(e);
  return e;
};

test('paste: a text field keeps its paste; a paste during a read or within 120 ms after is ignored', async () => {
  pasted = [];
  await mountHooks();
  const field = document.getElementById('field')!;
  const intoField = paste(field);
  expectEqual(intoField.defaultPrevented, false, 'the field gets its paste');
  expectEqual(releaseRead, null, 'no image read for the field');
  const e = paste(document.body);
  expectEqual(e.defaultPrevented, true, 'the page paste is taken');
  paste(document.body);
  const handed = new Promise<void>((ok) => (onPasted = ok));
  releaseRead!();
  await handed;
  // Past the read's end by a few microtasks: no timer can have run yet.
  for (let i = 0; i < 5; i++) await Promise.resolve();
  const read = releaseRead;
  paste(document.body);
  expectEqual(releaseRead, read, 'a paste right after the read is ignored');
  // Once the guard is over the next paste is read.
  await waitFor('guard released', () => {
    paste(document.body);
    return releaseRead !== read;
  });
  releaseRead!();
  await waitFor('second paste', () => pasted.length === 2);
  await unmount();
});

test('paste: a slow read shows its progress until the picture lands; a refused one says why on screen', async () => {
  pasted = [];
  const status = () => document.querySelector('[role="status"]')?.textContent ?? null;
  await mountHooks();
  try {
    paste(document.body);
    await waitFor('the progress notice', () => status() === 'Pasting picture…');
    const handed = new Promise<void>((ok) => (onPasted = ok));
    releaseRead!();
    await handed;
    await waitFor('the progress notice taken down', () => status() === null);
    const why = 'This picture is 20,000 × 20,000 pixels; at most 16,384 × 16,384 pixels can be pasted.';
    readPasted = () => Promise.reject(new PictureRefusedError(why));
    const log = console.error;
    console.error = () => undefined;
    try {
      await waitFor('a refused paste', () => {
        paste(document.body);
        return status() === why;
      });
    } finally {
      console.error = log;
    }
    expectEqual(pasted.length, 1, 'nothing more was pasted');
  } finally {
    readPasted = heldRead;
    await unmount();
  }
});

test('zoom keys: Ctrl+= in, Ctrl+- out, Ctrl+0 reset; nothing with Alt or from a select box', async () => {
  zooms = [];
  await mountHooks();
  const press = (target: EventTarget, init: KeyboardEventInit) => {
    const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(e);
    return e.defaultPrevented;
  };
  const cases: [KeyboardEventInit, EventTarget, string | null][] = [
    [{ key: '=', code: 'Equal', ctrlKey: true }, document.body, 'in'],
    [{ key: '-', code: 'Minus', ctrlKey: true }, document.body, 'out'],
    [{ key: '0', code: 'Digit0', ctrlKey: true }, document.body, 'reset'],
    [{ key: '+', code: 'NumpadAdd', metaKey: true }, document.body, 'in'],
    [{ key: '=', code: 'Equal', ctrlKey: true, altKey: true }, document.body, null],
    [{ key: '=', code: 'Equal', ctrlKey: true }, document.getElementById('choice')!, null],
    [{ key: '=', code: 'Equal' }, document.body, null],
  ];
  for (const [init, target, wanted] of cases) {
    const before = zooms.length;
    const prevented = press(target, init);
    expectEqual([zooms.slice(before)[0] ?? null, prevented], [wanted, wanted !== null], JSON.stringify(init));
  }
  await unmount();
});

test('Ctrl+V inside the shell reads the clipboard without a paste event', async () => {
  pasted = [];
  await mountHooks();
  window.dispatchEvent(
    new KeyboardEvent('keydown', { key: 'v', code: 'KeyV', ctrlKey: true, bubbles: true, cancelable: true }),
  );
  await waitFor('pasted', () => pasted.length === 1);
  await unmount();
});

exposeCases(unmount);
