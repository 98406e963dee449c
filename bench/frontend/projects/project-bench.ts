// Opening a 20 MB screenshot project (gunzip, parse, checks), median of several runs, beside a
// peer that only inflates and parses the same bytes with the platform's native gzip: the floor
// any reader of this format pays. Shared by the Node and the Chromium runner.
import { encodeScreenshotProject, readScreenshotProject, type ScreenshotProjectArgs } from '../../../frontend/src/projects';
import { arrowAt, penAt, shapeAt, textAt } from '../../../frontend/src/engine/model/testing';

const TARGET_FILE_BYTES = 20 * 1024 * 1024;
const RUNS = 7;

export type Peer = (bytes: Uint8Array) => Promise<unknown>;

function base64OfRandom(byteCount: number): string {
  const bytes = new Uint8Array(byteCount);
  // Random bytes stand in for PNG data: both are close to incompressible.
  for (let at = 0; at < byteCount; at += 65_536) crypto.getRandomValues(bytes.subarray(at, Math.min(byteCount, at + 65_536)));
  let binary = '';
  for (let at = 0; at < byteCount; at += 32_768) binary += String.fromCharCode(...bytes.subarray(at, at + 32_768));
  return btoa(binary);
}

function projectArgs(password?: string): ScreenshotProjectArgs {
  // base64 of random bytes gzips to about 76 % of its text, so this many raw bytes give a file
  // of about the target size.
  const dataUrl = `data:image/png;base64,${base64OfRandom(Math.round(TARGET_FILE_BYTES * 0.99))}`;
  const items = Array.from({ length: 200 }, (_, i) => i);
  return {
    screenshot: { dataUrl, width: 3840, height: 2160 },
    shapes: items.map((i) => shapeAt(`drawable_${i}_1`, i, { x: i * 5 })),
    penStrokes: items.map((i) => penAt(`drawable_${1000 + i}_1`, 1000 + i, { points: Array.from({ length: 50 }, (_, k) => ({ x: k, y: i, pressure: 0.5, timestamp: k })) })),
    highlighterStrokes: [],
    lineStrokes: [],
    arrowStrokes: items.map((i) => arrowAt(`drawable_${2000 + i}_1`, 2000 + i)),
    textItems: items.map((i) => textAt(`drawable_${3000 + i}_1`, 3000 + i)),
    screenshotImages: [],
    effectRegions: [],
    watermark: { isApplied: false, settings: null },
    password,
  };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function time(run: () => Promise<unknown>): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await run();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

export async function runProjectBench(peerName: string, peer: Peer): Promise<string[]> {
  const args = projectArgs();
  const saveStart = performance.now();
  const plain = await encodeScreenshotProject(args);
  const save = performance.now() - saveStart;
  const locked = await encodeScreenshotProject({ ...args, password: 'bench password' });
  const mb = (plain.length / 1024 / 1024).toFixed(1);
  const ours = await time(() => readScreenshotProject(plain));
  const oursLocked = await time(() => readScreenshotProject(locked, { requestPassword: () => 'bench password' }));
  const floor = await time(() => peer(plain));
  return [
    `open ${mb} MB screenshot project: ${ours.toFixed(0)} ms (median of ${RUNS}; limit 1000 ms)`,
    `open the same, password-protected: ${oursLocked.toFixed(0)} ms (one 150,000-round key derivation, two inflates)`,
    `peer, ${peerName} inflate + JSON.parse of the same bytes: ${floor.toFixed(0)} ms`,
    `save (encode) the same project once: ${save.toFixed(0)} ms`,
  ];
}
