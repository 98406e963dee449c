// Builds a small page with Vite, serves it on 127.0.0.1 and opens it in Debian's headless
// Chromium through playwright-core. Shared by the pixel tests and the engine benchmarks.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, resolve, normalize } from 'node:path';
import { build } from 'vite';
import { chromium } from 'playwright-core';

const CHROMIUM = process.env.VANTOREL_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

/** Bundles `root/index.html` into a temporary folder. */
export async function bundle(root) {
  const outDir = mkdtempSync(join(tmpdir(), 'vantorel-page-'));
  await build({
    configFile: false,
    root,
    base: './',
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      minify: false,
      rollupOptions: { input: join(root, 'index.html') },
    },
  });
  return outDir;
}

export function serve(dir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

/**
 * Opens the page built from `root` and hands it to `use(page)`; cleans everything up after.
 * The page should set `window.__ready = true` once its module has run.
 */
export async function withPage(root, use) {
  const outDir = await bundle(resolve(root));
  const server = await serve(outDir);
  const profile = mkdtempSync(join(tmpdir(), 'vantorel-chromium-'));
  // A persistent context on a fresh folder is how playwright takes a user-data-dir of our own.
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    args: CHROMIUM_ARGS,
    viewport: { width: 1920, height: 1080 },
  });
  try {
    const page = browser.pages()[0] ?? (await browser.newPage());
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.__ready === true, null, { timeout: 30000 });
    return await use(page);
  } finally {
    await browser.close();
    server.close();
    rmSync(outDir, { recursive: true, force: true });
    rmSync(profile, { recursive: true, force: true });
  }
}
