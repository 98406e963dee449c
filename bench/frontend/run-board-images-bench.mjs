// The whiteboard with pictures: pasting a 4K screenshot, panning and zooming a board of fifty
// full-HD pictures and 2,000 items, and saving that board as PNG. In WebKitGTK (the engine users
// run, software raster) and, as the peer, in headless Chromium. While WebKitGTK runs, the memory
// of its web process (proportional set size, so shared libraries count once) is sampled.
// Usage: node bench/frontend/run-board-images-bench.mjs [BUILD_DIR]
import { readdirSync, readFileSync } from 'node:fs';
import { runPageBench } from './pageBench.mjs';

const read = (path) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return '';
  }
};
const parentOf = (pid) => Number(/^\d+ \(.*\) \S+ (\d+)/s.exec(read(`/proc/${pid}/stat`))?.[1] ?? 0);

/** The web processes of the page runner this script started (other runs on the machine are left out). */
function ourWebProcesses() {
  const pids = readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number);
  const runners = new Set(pids.filter((p) => parentOf(p) === process.pid && read(`/proc/${p}/comm`).startsWith('webkit_page')));
  return pids.filter((p) => runners.has(parentOf(p)) && read(`/proc/${p}/comm`).startsWith('WebKitWebProces'));
}

let peakKb = 0;
const sample = () => {
  for (const pid of ourWebProcesses()) {
    const kb = Number(/^Pss:\s+(\d+) kB/m.exec(read(`/proc/${pid}/smaps_rollup`))?.[1] ?? 0);
    peakKb = Math.max(peakKb, kb);
  }
};
const sampler = setInterval(sample, 100);
await runPageBench('board-images', 'runBoardImagesBench');
clearInterval(sampler);
console.log(`WebKitGTK web process peak memory (PSS, sampled every 100 ms): ${(peakKb / 1024).toFixed(0)} MB (goal < 1.5 GB)`);
