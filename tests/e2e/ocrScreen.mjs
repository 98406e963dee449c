// Shared by the OCR end-to-end test and the OCR benchmark: a terminal showing known text on the
// test display, a screenshot of it taken by the app, and that screenshot opened in the app's
// editor the way a person opens a saved screenshot (the launcher's Upload; the native file
// dialog is answered with the file's path).
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const frontend = resolve(here, '../../frontend');

export const PARAGRAPH = [
  'The quarterly report was sent to every team on Monday morning.',
  'Please review the budget figures before the planning meeting.',
  'Shipping costs rose by four percent while returns fell slightly.',
  'Our new office opens in Lisbon next spring with forty desks.',
  'Send questions about the schedule to the operations desk.',
];

/** Shows `lines` in an xterm at the top left, black on white; resolves once it is mapped. */
export async function showTerminal(display, lines, { columns = 80, rows = lines.length + 2, fontSize = 14 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'vantorel-ocr-text-'));
  const file = join(dir, 'text.txt');
  writeFileSync(file, lines.join('\n') + '\n');
  const env = { ...process.env, DISPLAY: display };
  const term = spawn(
    'xterm',
    [
      '-geometry',
      `${columns}x${rows}+0+0`,
      '-fa',
      'DejaVu Sans Mono',
      '-fs',
      String(fontSize),
      '-bg',
      'white',
      '-fg',
      'black',
      '+sb',
      '-bw',
      '0',
      '-T',
      'ocr-text',
      '-e',
      'sh',
      '-c',
      `cat '${file}'; tput civis; exec sleep 100000`,
    ],
    { env, stdio: 'ignore' },
  );
  const found = spawnSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', 'ocr-text'], {
    env,
    timeout: 30000,
  });
  if (found.status !== 0) throw new Error('the terminal did not appear');
  return { stop: () => term.kill('SIGTERM') };
}

let encoder = null;
/** Bundles the project encoder of the front end once, for Node. */
async function projectEncoder() {
  if (encoder) return encoder;
  const { build } = await import(pathToFileURL(join(frontend, 'node_modules/vite/dist/node/index.js')).href);
  const outDir = mkdtempSync(join(tmpdir(), 'vantorel-project-encoder-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      outDir,
      lib: {
        entry: join(frontend, 'src/projects/screenshotFile.ts'),
        formats: ['es'],
        fileName: () => 'encoder.mjs',
      },
      minify: false,
      emptyOutDir: true,
    },
  });
  encoder = await import(pathToFileURL(join(outDir, 'encoder.mjs')).href);
  return encoder;
}

/** Writes a saved screenshot (no items, no watermark) holding the PNG and gives its path. */
export async function writeScreenshotProject(pngBase64, width, height) {
  const { encodeScreenshotProject } = await projectEncoder();
  const empty = {
    shapes: [],
    penStrokes: [],
    highlighterStrokes: [],
    lineStrokes: [],
    arrowStrokes: [],
    textItems: [],
    effectRegions: [],
    screenshotImages: [],
  };
  const bytes = await encodeScreenshotProject({
    ...empty,
    screenshot: {
      dataUrl: `data:image/png;base64,${pngBase64}`,
      width,
      height,
    },
    watermark: { isApplied: false, settings: null },
  });
  const path = join(mkdtempSync(join(tmpdir(), 'vantorel-ocr-shot-')), 'screen.halvorne_screenshot');
  writeFileSync(path, bytes);
  return path;
}

const json = { 'Content-Type': 'application/json' };

/** The screen as the app captures it, with its main window out of the way. */
export async function captureScreen(app) {
  const r = await app.run(async (h) => {
    const call = (c, a) => window.__VANTOREL__.invoke(c, JSON.stringify(a ?? {}), h);
    await call('plugin:window|hide');
    try {
      return await call('capture_fullscreen', {});
    } finally {
      await call('plugin:window|show');
    }
  }, json);
  if (!r.ok) throw new Error(`capture failed: ${JSON.stringify(r)}`);
  return r.ok;
}

/** Types `path` into the file dialog titled "Open" and confirms it, with real X input. */
function answerOpenDialog(display, path) {
  const env = { ...process.env, DISPLAY: display };
  const found = spawnSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^Open$'], {
    env,
    encoding: 'utf8',
    timeout: 30000,
  });
  const id = found.stdout?.trim().split('\n')[0];
  if (!id) throw new Error('the file dialog did not appear');
  const x = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8', timeout: 10000 });
  const open = () => x('search', '--onlyvisible', '--name', '^Open$').stdout.trim() !== '';
  // A dialog just mapped may drop the first keys: type again until it has closed.
  for (let attempt = 0; attempt < 10 && open(); attempt++) {
    x('windowfocus', '--sync', id);
    x('mousemove', '--window', id, '60', '60');
    x('key', '--clearmodifiers', 'ctrl+l');
    x('type', '--delay', '5', path);
    x('key', 'Return');
    for (const end = Date.now() + 3000; open() && Date.now() < end;) x('sleep', '0.1');
  }
  if (open()) throw new Error('the file dialog did not take the path');
}

/**
 * Opens the saved screenshot at `path` through the launcher's Upload and its file dialog, and
 * starts the page's measurements: when the editor view was drawn, when reading began (the progress
 * card appeared) and each percentage the card showed, when the first box appeared, and how long
 * the page's thread was held, three ways: the longest gap of a 10 ms timer, the longest gap
 * between display frames (with `frames`), and the longest task the page itself reports where it
 * can ("longtask" entries). Each held stretch over 30 ms is kept with its time, so that a
 * benchmark can tell those of recognition from the editor's own.
 */
export async function openInEditor(app, path, display, { frames = false } = {}) {
  const r = await app.run(async (watchFrames) => {
    const probe = (window.__ocrProbe = {
      editorAt: null,
      readingAt: null,
      progress: [],
      firstBoxAt: null,
      maxGap: 0,
      maxFrameGap: 0,
      longTasks: null,
      stalls: [],
    });
    const stall = (kind, start, length) => {
      if (length > 30 && probe.stalls.length < 500) probe.stalls.push({ kind, start, length });
    };
    let last = performance.now();
    probe.heartbeat = setInterval(() => {
      const now = performance.now();
      probe.maxGap = Math.max(probe.maxGap, now - last);
      stall('timer', last, now - last);
      last = now;
    }, 10);
    let lastFrame = null;
    const frame = (now) => {
      if (probe.stopped) return;
      if (lastFrame !== null) {
        probe.maxFrameGap = Math.max(probe.maxFrameGap, now - lastFrame);
        stall('frame', lastFrame, now - lastFrame);
      }
      lastFrame = now;
      // Asking for every frame keeps the page drawing, which costs the page time of its own.
    if (watchFrames) requestAnimationFrame(frame);
    };
    // Asking for every frame keeps the page drawing, which costs the page time of its own.
    if (watchFrames) requestAnimationFrame(frame);
    if (typeof PerformanceObserver !== 'undefined' && PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
      probe.longTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) probe.longTasks.push({ start: e.startTime, length: e.duration });
      }).observe({ type: 'longtask' });
    }
    new MutationObserver(() => {
      if (probe.editorAt === null && document.documentElement.dataset.view === 'editor')
        probe.editorAt = performance.now();
      const card = document.querySelector('[data-ocr-progress]');
      if (card) {
        if (probe.readingAt === null) probe.readingAt = performance.now();
        const percent = /(\d+)%/.exec(card.textContent)?.[1];
        if (percent !== undefined && percent !== probe.progress.at(-1)?.percent)
          probe.progress.push({ at: performance.now(), percent });
      }
      // Looked for only until found: the probe must not hold the thread it measures.
      if (probe.firstBoxAt === null && document.querySelector('[data-ocr-box]')) probe.firstBoxAt = performance.now();
    }).observe(document.documentElement, {
      subtree: true,
      childList: true,
      attributes: true,
    });
    const upload = [...document.querySelectorAll('button')].find(
      (b) => b.getAttribute('aria-label') === 'Upload' || b.title === 'Upload' || b.textContent.trim() === 'Upload',
    );
    if (!upload) throw new Error('no Upload button');
    upload.click();
  }, frames);
  if (r.err) throw new Error(r.err);
  answerOpenDialog(display, path);
}

export async function waitInPage(app, what, check, ms = 120000, ...args) {
  const end = Date.now() + ms;
  for (;;) {
    const r = await app.run(check, ...args);
    if (r.ok) return r.ok;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (${JSON.stringify(r)})`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

/** Opens the text menu on the first box and picks "Copy all text". */
export async function copyAllText(app) {
  const r = await app.run(() => {
    const box = document.querySelector('[data-ocr-box]');
    const rect = box.getBoundingClientRect();
    const x = rect.left + rect.width / 2;
    const y = rect.top + rect.height / 2;
    const target = document.elementFromPoint(x, y);
    target.dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 2 }),
    );
  });
  if (r.err) throw new Error(r.err);
  await waitInPage(app, 'the text menu', () =>
    [...document.querySelectorAll('[role="menu"] button')].some((b) => b.textContent === 'Copy all text'),
  );
  const picked = await app.run(() => {
    window.__ocrProbe.copyStartedAt = performance.now();
    [...document.querySelectorAll('[role="menu"] button')].find((b) => b.textContent === 'Copy all text').click();
  });
  if (picked.err) throw new Error(picked.err);
}

/** Character error rate: edit distance over the length of the truth. */
export function characterErrorRate(truth, read) {
  const a = [...truth];
  const b = [...read];
  let prev = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const cur = [i];
    for (let j = 1; j <= b.length; j++)
      cur[j] = Math.min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
    prev = cur;
  }
  return prev[b.length] / Math.max(1, a.length);
}

export function readXClipboard(display) {
  const r = spawnSync('xclip', ['-o', '-selection', 'clipboard'], {
    env: { ...process.env, DISPLAY: display },
    encoding: 'utf8',
    timeout: 10000,
  });
  return r.status === 0 ? r.stdout : null;
}
