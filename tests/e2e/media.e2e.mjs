// A page of the real app plays one of the app's recordings through the loopback media server,
// seeks to a frame, and draws exactly the frame ffmpeg decodes there.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runCases, startApp, startDisplay } from "./harness.mjs";

const binary = process.argv[2];
const W = 320;
const H = 240;
const BLOCK = 16;
const temp = mkdtempSync(join(tmpdir(), "vantorel-media-"));
const recording = join(temp, "recording_1700000000000.mp4");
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
  "sine=frequency=440",
  "-t",
  "2",
  "-c:v",
  "libx264",
  "-pix_fmt",
  "yuv420p",
  "-g",
  "30",
  "-c:a",
  "aac",
  "-movflags",
  "+faststart",
  recording,
]);

// Mean RGB of each BLOCK×BLOCK square of an RGB(A) buffer, so codec noise and colour conversion
// differences average out while a wrong frame (testsrc2 moves every frame) does not.
function blockMeans(bytes, channels) {
  const out = [];
  for (let by = 0; by < H / BLOCK; by++)
    for (let bx = 0; bx < W / BLOCK; bx++) {
      const sum = [0, 0, 0];
      for (let y = by * BLOCK; y < (by + 1) * BLOCK; y++)
        for (let x = bx * BLOCK; x < (bx + 1) * BLOCK; x++)
          for (let c = 0; c < 3; c++)
            sum[c] += bytes[(y * W + x) * channels + c];
      out.push(...sum.map((s) => s / (BLOCK * BLOCK)));
    }
  return out;
}

const frameRgb = (n) =>
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-i",
    recording,
    "-vf",
    `select=eq(n\\,${n})`,
    "-vframes",
    "1",
    "-f",
    "rawvideo",
    "-pix_fmt",
    "rgb24",
    "-",
  ]);

const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open("app://localhost/index.html");
  const json = { "Content-Type": "application/json" };
  const invoke = (command, args) =>
    app.run(
      (c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h),
      command,
      args,
      json,
    );

  const ok = await runCases([
    [
      "a recording plays to its end, and a seek shows the frame ffmpeg decodes there",
      async () => {
        const url = await invoke("media_url", { path: recording });
        assert.ok(
          typeof url.ok === "string" && url.ok.startsWith("http://127.0.0.1:"),
          JSON.stringify(url),
        );
        const result = await app.run(
          async (src, w, h) => {
            const video = document.createElement("video");
            video.crossOrigin = "anonymous";
            video.muted = true;
            video.src = src;
            document.body.appendChild(video);
            const event = (name, ms) =>
              new Promise((resolve, reject) => {
                const t = setTimeout(
                  () =>
                    reject(
                      new Error(
                        `no ${name} within ${ms} ms (error ${video.error?.code})`,
                      ),
                    ),
                  ms,
                );
                video.addEventListener(
                  name,
                  () => (clearTimeout(t), resolve()),
                  { once: true },
                );
                video.addEventListener(
                  "error",
                  () => (
                    clearTimeout(t),
                    reject(new Error(`media error ${video.error?.code}`))
                  ),
                  {
                    once: true,
                  },
                );
              });
            await event("loadedmetadata", 60000);
            const duration = video.duration;
            const ended = event("ended", 60000);
            await video.play();
            await ended;
            const seeked = event("seeked", 30000);
            video.currentTime = 30.5 / 30;
            await seeked;
            const canvas = document.createElement("canvas");
            canvas.width = w;
            canvas.height = h;
            const g = canvas.getContext("2d", { willReadFrequently: true });
            // On a loaded machine the sought frame can reach the element after "seeked": read
            // until two draws agree.
            let last = null;
            let pixels = null;
            for (const end = Date.now() + 20000; Date.now() < end; ) {
              g.drawImage(video, 0, 0, w, h);
              pixels = g.getImageData(0, 0, w, h).data;
              if (last && pixels.every((v, i) => v === last[i])) break;
              last = pixels;
              await new Promise((res) => setTimeout(res, 100));
            }
            return { duration, pixels: Array.from(pixels) };
          },
          url.ok,
          W,
          H,
        );
        assert.ok(result.ok, JSON.stringify(result.err));
        assert.ok(
          Math.abs(result.ok.duration - 2) < 0.1,
          `duration ${result.ok.duration}`,
        );
        const shown = blockMeans(result.ok.pixels, 4);
        const distance = (ref) =>
          shown.reduce((s, v, i) => s + Math.abs(v - ref[i]), 0) / shown.length;
        const at30 = distance(blockMeans(frameRgb(30), 3));
        const at29 = distance(blockMeans(frameRgb(29), 3));
        const at31 = distance(blockMeans(frameRgb(31), 3));
        assert.ok(
          at30 < 6,
          `frame 30 differs by ${at30.toFixed(2)} on average`,
        );
        assert.ok(
          at30 < at29 && at30 < at31,
          `frame 30 ${at30}, 29 ${at29}, 31 ${at31}`,
        );
      },
    ],
    [
      "a file nobody admitted gets no address from another window, and no bytes without the secret",
      async () => {
        const refused = await app.run(
          async (c, a, h) => {
            const viaOverlay = await window.__VANTOREL__
              .invoke(c, JSON.stringify(a), h)
              .then(
                () => "served",
                (e) => String(e),
              );
            return viaOverlay;
          },
          "media_url",
          { path: "/etc/passwd" },
          json,
        );
        assert.match(
          String(refused.ok),
          /not a video or GIF|cannot be opened here/,
        );
        const url = (await invoke("media_url", { path: recording })).ok;
        const port = new URL(url).port;
        const status = (
          await fetch(
            `http://127.0.0.1:${port}/wrong-secret/${url.split("/").pop()}`,
          )
        ).status;
        assert.equal(status, 403);
        assert.equal(
          (await fetch(url, { headers: { Range: "bytes=0-3" } })).status,
          206,
        );
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
