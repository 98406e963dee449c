// Seek-to-frame in the real app: a 10 s 1920x1080 30 fps recording served by the app's media
// server, moved to 20 scattered frames; the time until the element has the frame ("seeked"), and
// until that frame is an image the editor can show (drawn, encoded and decoded, as the annotator
// does while paused). Idle and with every processor busy. Usage: node seek_frame.mjs BUILD/vantorel
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, startDisplay } from "../../tests/e2e/harness.mjs";

const binary = process.argv[2];
const temp = mkdtempSync(join(tmpdir(), "vantorel-seek-bench-"));
const clip = join(temp, `recording_${Date.now()}.mp4`);
execFileSync("ffmpeg", [
  "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "10",
  "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60", "-movflags", "+faststart", clip,
]);
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

async function measure(app) {
  const r = await app.run(async (path) => {
    const json = { "Content-Type": "application/json" };
    const url = await window.__VANTOREL__.invoke("media_url", JSON.stringify({ path }), json);
    const v = document.createElement("video");
    v.crossOrigin = "anonymous";
    v.muted = true;
    v.preload = "auto";
    await new Promise((resolve, reject) => {
      v.addEventListener("loadeddata", resolve, { once: true });
      v.addEventListener("error", () => reject(new Error(`media error ${v.error?.code}`)), { once: true });
      v.src = url;
    });
    const c = document.createElement("canvas");
    c.width = v.videoWidth;
    c.height = v.videoHeight;
    const seeked = [];
    const shown = [];
    for (let k = 0; k < 20; k++) {
      const t = ((k * 37) % 300) / 30 + 0.001;
      const t0 = performance.now();
      await new Promise((resolve) => {
        v.addEventListener("seeked", resolve, { once: true });
        v.currentTime = t;
      });
      seeked.push(performance.now() - t0);
      c.getContext("2d").drawImage(v, 0, 0);
      const img = new Image();
      img.src = c.toDataURL("image/png");
      await img.decode();
      shown.push(performance.now() - t0);
    }
    const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
    return { seeked: median(seeked), shown: median(shown), worst: Math.max(...shown) };
  }, clip);
  if (r.err) throw new Error(r.err);
  return r.ok;
}

const screen = await startDisplay();
let app;
let burners = [];
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open("app://localhost/index.html");
  const report = (label, m) =>
    console.log(
      `${label}: seek to frame median ${m.seeked.toFixed(0)} ms to "seeked", ${m.shown.toFixed(0)} ms to an image ` +
        `the editor shows (worst ${m.worst.toFixed(0)} ms); goal under 100 ms`,
    );
  console.log(`load average: ${load()}`);
  report("idle", await measure(app));
  burners = cpus().map(() => spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }));
  console.log(`load average (one busy loop per processor): ${load()}`);
  report("under load", await measure(app));
} finally {
  burners.forEach((b) => b.kill());
  await app?.close();
  await screen.stop?.();
  rmSync(temp, { recursive: true, force: true });
}
