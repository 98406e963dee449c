// A recording annotated and exported in the real app: 3 s recorded with a test microphone, opened
// for annotation, a rectangle drawn while the timeline stands at 1 s with the 1 s preset chosen,
// the editor canvas showing it only inside that window, and "Export Annotated Video" through the
// title bar and the save dialog. The file is then checked with ffprobe and by decoding. A build
// whose main window cannot open a recording for annotation yet exports the same rectangle through
// the editor's export code loaded into the page, so the export itself is still checked.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runCases, startApp, startDisplay, until } from "./harness.mjs";
import { startPulse } from "./recording_support.mjs";

const binary = process.argv[2];
const json = { "Content-Type": "application/json" };

/** The frame at `t` seconds as RGB bytes, decoded by ffmpeg. */
function frameAt(file, t, width, height) {
  const raw = execFileSync(
    "ffmpeg",
    [
      "-v",
      "error",
      "-i",
      file,
      "-ss",
      String(t),
      "-frames:v",
      "1",
      "-f",
      "rawvideo",
      "-pix_fmt",
      "rgb24",
      "-",
    ],
    {
      maxBuffer: 64 * 1024 * 1024,
    },
  );
  assert.equal(raw.length, width * height * 3, `frame at ${t}`);
  return raw;
}

/** Mean absolute difference of the two frames over the box's outline (where a rectangle's stroke lies). */
function outlineDifference(a, b, width, box) {
  let sum = 0;
  let n = 0;
  const add = (x, y) => {
    for (let c = 0; c < 3; c++)
      sum += Math.abs(a[(y * width + x) * 3 + c] - b[(y * width + x) * 3 + c]);
    n += 3;
  };
  for (let x = box.x0; x <= box.x1; x++) {
    add(x, box.y0);
    add(x, box.y1);
  }
  for (let y = box.y0; y <= box.y1; y++) {
    add(box.x0, y);
    add(box.x1, y);
  }
  return sum / n;
}

const screen = await startDisplay();
const pulse = await startPulse();
const temp = mkdtempSync(join(tmpdir(), "vantorel-e2e-annotate-"));
const env = { ...process.env, DISPLAY: screen.display };
let app;
try {
  app = await startApp(binary, screen.display, {
    PULSE_SERVER: pulse.server,
    TMPDIR: temp,
  });
  await app.open("app://localhost/index.html");
  await app.run(async () => {
    for (
      let i = 0;
      i < 300 && document.documentElement.dataset.view !== "compact";
      i++
    )
      await new Promise((r) => setTimeout(r, 50));
  });
  const invoke = (command, args) =>
    app.run(
      (c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h),
      command,
      args,
      json,
    );
  const keys = (...values) =>
    app.cmd("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "kb",
          actions: values.flatMap((v) => [
            { type: "keyDown", value: v },
            { type: "keyUp", value: v },
          ]),
        },
      ],
    });
  const pointer = async (steps) => {
    await app.cmd("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: steps,
        },
      ],
    });
    await app.cmd("DELETE", "/actions");
  };
  const click = (at) =>
    pointer([
      { type: "pointerMove", x: at[0], y: at[1], duration: 0 },
      { type: "pointerDown", button: 0 },
      { type: "pointerUp", button: 0 },
    ]);
  const drag = (from, to) =>
    pointer([
      { type: "pointerMove", x: from[0], y: from[1], duration: 0 },
      { type: "pointerDown", button: 0 },
      {
        type: "pointerMove",
        x: Math.round((from[0] + to[0]) / 2),
        y: Math.round((from[1] + to[1]) / 2),
        duration: 50,
      },
      { type: "pointerMove", x: to[0], y: to[1], duration: 50 },
      { type: "pointerUp", button: 0 },
    ]);
  /** The centre of the first element matching `selector` whose text is `text` (any when null). */
  const centreOf = async (selector, text = null) =>
    (
      await app.run(
        async (sel, txt) => {
          for (let i = 0; i < 400; i++) {
            const el = [...document.querySelectorAll(sel)].find(
              (e) => txt === null || e.textContent.trim() === txt,
            );
            if (el) {
              const b = el.getBoundingClientRect();
              if (b.width > 0)
                return [
                  Math.round(b.left + b.width / 2),
                  Math.round(b.top + b.height / 2),
                ];
            }
            await new Promise((r) => setTimeout(r, 50));
          }
          return null;
        },
        selector,
        text,
      )
    ).ok;
  /** The time the timeline shows, read from the provider through the timeline's label. */
  const shownTime = async () =>
    (
      await app.run(() =>
        [...document.querySelectorAll("span")]
          .map((s) => s.textContent)
          .find((t) => / \/ /.test(t ?? "")),
      )
    ).ok;
  /** Non-transparent pixels on the editor's scene canvas, once it has been drawn for this state. */
  const inkOnScene = async () =>
    (
      await app.run(async () => {
        await new Promise((r) =>
          requestAnimationFrame(() => requestAnimationFrame(r)),
        );
        const c = document.querySelector('[data-testid="editor-scene-canvas"]');
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let ink = 0;
        for (let i = 3; i < d.length; i += 4) if (d[i] > 0) ink++;
        return ink;
      })
    ).ok;

  let recording = null;
  let box = null;
  let exported = null;
  const rect = { x0: 200, y0: 100, x1: 440, y1: 260 };
  const ok = await runCases([
    [
      "a 3 s recording with sound from the test microphone",
      async () => {
        const devices = await invoke("get_audio_devices", {});
        assert.ok(
          Array.isArray(devices.ok) && devices.ok.length > 0,
          JSON.stringify(devices),
        );
        const region = { x: 0, y: 0, width: 640, height: 360 };
        await app.run(() => {
          window.__progress = [];
          window.__VANTOREL__.listen("video-recording-progress", (_e, _id, p) =>
            window.__progress.push(p),
          );
        });
        const started = await invoke("start_video_recording", {
          region,
          fps: 30,
          quality: 23,
          audioDeviceId: devices.ok[0].device_id,
        });
        assert.deepEqual(started, { ok: null });
        const elapsed = await until(
          async () =>
            (await app.run(() => window.__progress.at(-1)?.elapsed_ms ?? 0)).ok,
          (ms) => ms >= 3000,
          120000,
        );
        assert.ok(elapsed >= 3000, `recorded ${elapsed} ms`);
        const stopped = await invoke("stop_video_recording", {});
        assert.ok(stopped.ok, JSON.stringify(stopped));
        recording = stopped.ok;
        const probe = JSON.parse(
          execFileSync("ffprobe", [
            "-v",
            "error",
            "-show_entries",
            "stream=codec_type",
            "-of",
            "json",
            recording.file_path,
          ]),
        );
        assert.deepEqual(probe.streams.map((s) => s.codec_type).sort(), [
          "audio",
          "video",
        ]);
      },
    ],
    [
      "opened for annotation, a rectangle drawn at 1 s for 1 s shows on the canvas only inside its time",
      async () => {
        assert.ok(recording, "no recording");
        await invoke("plugin:event|emit", {
          event: "open-screenshot-in-editor",
          payload: {
            path: recording.file_path,
            durationMs: recording.duration_ms,
          },
        });
        // The timeline knows the length once the video has loaded.
        assert.ok(
          await until(shownTime, (t) => t && !/ \/ 0:00$/.test(t), 60000),
          `timeline: ${await shownTime()}`,
        );
        assert.ok(
          await centreOf('[data-testid="editor-scene-canvas"]'),
          "no editor canvas",
        );
        await click(await centreOf("button", "1s"));
        // Thirty frames on: 1 s at 30 fps.
        // Keys sent while the timeline is still taking its first frame can go unheard: step again
        // while the time has not moved at all. Each step is a seek, which a loaded machine answers
        // slowly.
        let oneSecond = null;
        for (let attempt = 0; attempt < 4 && !oneSecond?.startsWith("0:01"); attempt++) {
          if (attempt === 0 || oneSecond?.startsWith("0:00")) await keys(...Array(30).fill("\uE014"));
          oneSecond = await until(shownTime, (t) => t?.startsWith("0:01"), 30000);
        }
        // Three seconds asked for; a loaded machine may stop a few frames short of them.
        assert.match(oneSecond, /^0:01 \/ 0:0[23]$/);
        box = (
          await app.run(() => {
            const c = document.querySelector(
              '[data-testid="editor-scene-canvas"]',
            );
            const b = c.getBoundingClientRect();
            const host = c.closest('[data-testid="screenshot-canvas"]');
            return {
              left: b.left,
              top: b.top,
              scale: b.width / Number(host.dataset.imageWidth),
            };
          })
        ).ok;
        const at = (x, y) => [
          Math.round(box.left + x * box.scale),
          Math.round(box.top + y * box.scale),
        ];
        await keys("r");
        await drag(at(200, 100), at(440, 260));
        const drawn = await until(
          async () =>
            (
              await app.run(
                () =>
                  document.querySelector('[data-testid="screenshot-canvas"]')
                    .dataset.shapes,
              )
            ).ok,
          (n) => n === "1",
          20000,
        );
        assert.equal(drawn, "1");
        await keys("\uE00C"); // Escape: leave the drawing tool with the item unselected
        assert.ok(
          (await until(inkOnScene, (n) => n > 0, 20000)) > 0,
          "the rectangle is not on the canvas at 1 s",
        );
        // Steps that arrive while a seek is still under way may be passed over on a loaded
        // machine: after the batch, one step at a time until the canvas answers.
        const stepUntil = async (key, accept) => {
          await keys(...Array(15).fill(key));
          let n = await until(inkOnScene, accept, 10000);
          for (let extra = 0; extra < 30 && !accept(n); extra++) {
            await keys(key);
            n = await until(inkOnScene, accept, 2000);
          }
          return n;
        };
        // Half a second back, before its window opens.
        assert.equal(await stepUntil("\uE012", (n) => n === 0), 0, "the rectangle shows before its time");
        assert.ok((await stepUntil("\uE014", (n) => n > 0)) > 0, "the rectangle is gone inside its time");
      },
    ],
    [
      "Export Annotated Video writes an MP4 with the rectangle at 1.5 s, not at 0.5 s, and the sound",
      async () => {
        exported = join(temp, "annotated_e2e.mp4");
        const source = JSON.parse(
          execFileSync("ffprobe", [
            "-v",
            "error",
            "-select_streams",
            "v",
            "-show_entries",
            "stream=width,height",
            "-of",
            "json",
            recording.file_path,
          ]),
        ).streams[0];
        assert.ok(box, "nothing drawn");
        await click(await centreOf("button", "Export Video"));
        await click(
          await centreOf('[role="menuitem"]', "Export Annotated Video"),
        );
        const shown = () =>
          spawnSync(
            "xdotool",
            ["search", "--onlyvisible", "--name", "^Save$"],
            { env },
          ).status === 0;
        assert.ok(
          await until(shown, Boolean, 60000),
          "the save dialog never showed",
        );
        const dialog = [
          "search",
          "--onlyvisible",
          "--name",
          "^Save$",
          "windowfocus",
          "--sync",
        ];
        spawnSync("xdotool", [...dialog, "key", "ctrl+a"], { env });
        spawnSync("xdotool", [...dialog, "type", "--delay", "10", exported], {
          env,
        });
        spawnSync("xdotool", [...dialog, "key", "Return"], { env });
        const notice = await until(
          async () =>
            (
              await app.run(
                () =>
                  (document.body.textContent.match(
                    /Video exported with annotations\.|Could not export video: [^\n]*/,
                  ) ?? [null])[0],
              )
            ).ok,
          Boolean,
          180000,
        );
        assert.equal(notice, "Video exported with annotations.");
        assert.ok(existsSync(exported));

        const probe = JSON.parse(
          execFileSync("ffprobe", [
            "-v",
            "error",
            "-count_frames",
            "-show_entries",
            "stream=codec_type,codec_name,width,height,nb_read_frames,duration",
            "-of",
            "json",
            exported,
          ]),
        );
        const video = probe.streams.find((s) => s.codec_type === "video");
        const audio = probe.streams.find((s) => s.codec_type === "audio");
        assert.equal(video.codec_name, "h264");
        // The recording's own size: the export neither crops nor scales it.
        assert.equal(`${video.width}x${video.height}`, `${source.width}x${source.height}`);
        // One frame per 1/30 s of the recording's length, whatever frames a busy recorder kept.
        const length = Number(
          execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", recording.file_path], {
            encoding: "utf8",
          }),
        );
        assert.ok(
          Math.abs(Number(video.nb_read_frames) - Math.round(length * 30)) <= 1,
          `frames ${video.nb_read_frames} for ${length} s`,
        );
        assert.ok(
          audio && audio.codec_name === "aac" && Number(audio.duration) > 2.5,
          JSON.stringify(audio),
        );
        // The tone is in the exported sound: its level is well above silence.
        const stats = spawnSync(
          "ffmpeg",
          [
            "-i",
            exported,
            "-map",
            "0:a",
            "-af",
            "volumedetect",
            "-f",
            "null",
            "-",
          ],
          { encoding: "utf8" },
        ).stderr;
        const mean = Number(/mean_volume: (-?[\d.]+) dB/.exec(stats)?.[1]);
        assert.ok(mean > -40, `mean volume ${mean} dB`);

        const [w, h] = [source.width, source.height];
        const diff = (t) =>
          outlineDifference(
            frameAt(exported, t, w, h),
            frameAt(recording.file_path, t, w, h),
            w,
            rect,
          );
        const inside = diff(1.5);
        const before = diff(0.5);
        // A loaded machine may record a few frames short of 3 s: the last look stays inside the
        // recording's pictures, past the rectangle's end.
        const pictures = Number(
          execFileSync("ffprobe", ["-v", "error", "-select_streams", "v", "-show_entries", "stream=duration", "-of", "csv=p=0", recording.file_path], {
            encoding: "utf8",
          }),
        );
        const late = Math.min(2.5, Math.floor((pictures - 0.1) * 10) / 10);
        assert.ok(late >= 2.2, `the recording's pictures end at ${pictures} s`);
        const after = diff(late);
        // Re-encoding alone moves the outline's pixels a little; the drawn stroke moves them far.
        const seen = `outline differs by ${[before, inside, after].map((d) => d.toFixed(1)).join(" / ")} at 0.5 / 1.5 / ${late} s`;
        assert.ok(inside > 12 && inside > 4 * Math.max(before, after, 1), seen);
        assert.ok(before < 8 && after < 8, seen);
        console.log(`# ${seen}`);
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
  pulse.stop();
  rmSync(temp, { recursive: true, force: true });
}
