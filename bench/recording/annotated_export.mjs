// Annotated export of a 10 s 1920x1080 30 fps recording with sound and 20 timed items, run by the
// editor's own export code in a page of the real app (the page paints the annotation layer where
// it changes, the back end decodes, overlays and encodes), beside ffmpeg burning one PNG overlay
// into the same clip (libx264 ultrafast), at idle and under load.
// Usage: node bench/recording/annotated_export.mjs BUILD_DIR/vantorel [frames]
// ("frames" adds one run of the page-side path, which seeks and paints every frame: slow.)
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { loadavg, cpus, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp, startDisplay } from "../../tests/e2e/harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const binary = process.argv[2];
const W = 1920;
const H = 1080;
const temp = mkdtempSync(join(tmpdir(), "vantorel-annotated-bench-"));
const clip = join(temp, `recording_${Date.now()}.mp4`);
const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(" ");
const seconds = (ms) => (ms / 1000).toFixed(2);

execFileSync("ffmpeg", [
  "-v",
  "error",
  "-y",
  "-f",
  "lavfi",
  "-i",
  `testsrc2=size=${W}x${H}:rate=30`,
  "-f",
  "lavfi",
  "-i",
  "sine=frequency=440:sample_rate=48000",
  "-t",
  "10",
  "-c:v",
  "libx264",
  "-preset",
  "veryfast",
  "-pix_fmt",
  "yuv420p",
  "-g",
  "30",
  "-c:a",
  "aac",
  "-ac",
  "2",
  "-movflags",
  "+faststart",
  clip,
]);
const overlay = join(temp, "overlay.png");
execFileSync("ffmpeg", [
  "-v",
  "error",
  "-y",
  "-f",
  "lavfi",
  "-i",
  `color=c=red@0.0:size=${W}x${H},format=rgba,drawbox=x=200:y=200:w=600:h=300:color=red@1:t=8`,
  "-frames:v",
  "1",
  overlay,
]);

const bundle = join(temp, "bench.js");
execFileSync(
  join(here, "../../frontend/node_modules/.bin/rolldown"),
  [
    join(here, "../frontend/annotated/annotated-export-bench.ts"),
    "--format",
    "iife",
    "--platform",
    "browser",
    "--file",
    bundle,
  ],
  { stdio: "ignore" },
);
const code = readFileSync(bundle, "utf8");

function ffmpegPeer() {
  const t0 = performance.now();
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-y",
    "-i",
    clip,
    "-i",
    overlay,
    "-filter_complex",
    "[0:v][1:v]overlay",
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-c:a",
    "copy",
    join(temp, "peer.mp4"),
  ]);
  return performance.now() - t0;
}

async function ours(app, n, mode = "layers") {
  const out = join(temp, `annotated_${n}.mp4`);
  // The export outlasts a script call's time limit: start it, then ask how it went until it ends.
  const started = await app.run(
    (src, path, w, h, text, how) => {
      if (!window.runAnnotatedExportBench) (0, eval)(text);
      window.benchState = { done: false };
      window.runAnnotatedExportBench(src, path, w, h, how).then(
        (ok) => (window.benchState = { done: true, ok }),
        (e) =>
          (window.benchState = { done: true, err: String(e?.message ?? e) }),
      );
    },
    clip,
    out,
    W,
    H,
    code,
    mode,
  );
  if (started.err) throw new Error(started.err);
  let r;
  const deadline = Date.now() + 20 * 60_000;
  do {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    r = (await app.run(() => window.benchState)).ok;
  } while (!r.done && Date.now() < deadline);
  if (!r.done) throw new Error("the export did not end within 20 minutes");
  if (r.err) throw new Error(r.err);
  const probe = execFileSync(
    "ffprobe",
    [
      "-v",
      "error",
      "-count_frames",
      "-show_entries",
      "stream=codec_type,width,height,nb_read_frames",
      "-of",
      "csv=p=0",
      out,
    ],
    { encoding: "utf8" },
  )
    .trim()
    .replace(/\n/g, " | ");
  return { ...r.ok, probe };
}

function report(label, result, peerMs) {
  const rate = 10_000 / result.exportMs;
  console.log(
    `${label}: ours ${result.frames} frames (${result.layers} layers painted), ${result.items} items, audio ${result.audio}: ${seconds(result.exportMs)} s ` +
      `(${rate.toFixed(2)}× real time, ${(result.exportMs / result.frames).toFixed(1)} ms/frame` +
      (result.pushes !== undefined
        ? `; ${result.pushes} pushes ${seconds(result.pushMs)} s, painting ${seconds(result.paintMs)} s)`
        : `; open+decode ${seconds(result.openMs)} s)`) +
      `   ffmpeg overlay ${seconds(peerMs)} s (${(10_000 / peerMs).toFixed(2)}× real time)   [${result.probe}]`,
  );
}

const screen = await startDisplay();
let app;
let burners = [];
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open("app://localhost/index.html");
  console.log(`load average: ${load()}`);
  report("idle", await ours(app, 1), ffmpegPeer());
  burners = cpus().map(() =>
    spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }),
  );
  console.log(`load average (one busy loop per processor): ${load()}`);
  report("under load", await ours(app, 2), ffmpegPeer());
  burners.forEach((b) => b.kill());
  burners = [];
  if (process.argv[3] === "frames") report("page-side frames, idle", await ours(app, 3, "frames"), ffmpegPeer());
} finally {
  burners.forEach((b) => b.kill());
  await app?.close();
  await screen.stop?.();
  rmSync(temp, { recursive: true, force: true });
}
