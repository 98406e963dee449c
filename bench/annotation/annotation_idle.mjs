// What screen annotation costs while it sits open and nobody draws, beside its peer, the launcher
// alone, in the same run: the CPU of the app and its web processes over windows of WINDOW_S
// seconds, median of ROUNDS, idle and with a busy loop on every processor. With --openbox a window
// manager runs (it restacks windows, as desktops do).
// Usage: node bench/annotation/annotation_idle.mjs BUILD_DIR [ROUNDS] [--openbox]
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { startApp, startDisplay } from "../../tests/e2e/harness.mjs";
import { startDesktop } from "../../tests/support/desktop.mjs";

const args = process.argv.slice(2);
const build = args[0];
const rounds = Number(args.find((a, i) => i > 0 && /^\d+$/.test(a)) ?? 3);
const withWm = args.includes("--openbox");
const WINDOW_S = 10;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const screen = await startDisplay({ width: 1920, height: 1080 });
const env = { ...process.env, DISPLAY: screen.display };
const probeBin = `${build}/tests/e2e/x11_shape_probe`;
const probe = (title) =>
  JSON.parse(execFileSync(probeBin, [title], { env, encoding: "utf8" }));
const json = { "Content-Type": "application/json" };

/** CPU ticks of the app's processes on this display; processes that start or end inside a window count for their part. */
const ticks = () => {
  let sum = 0;
  const seen = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      if (!/vantorel|WebKitWebProces|WebKitNetworkPr/.test(name)) continue;
      if (
        !readFileSync(`/proc/${entry}/environ`, "utf8").includes(
          `DISPLAY=${screen.display}\0`,
        )
      )
        continue;
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const t = Number(f[11]) + Number(f[12]);
      seen.set(entry, t);
      sum += t;
    } catch {
      /* gone or not ours */
    }
  }
  return seen;
};
/** % of one core the app used over WINDOW_S seconds. */
async function cpuWindow() {
  const a = ticks();
  await sleep(WINDOW_S * 1000);
  const b = ticks();
  let used = 0;
  for (const [pid, t] of b) used += t - (a.get(pid) ?? 0);
  return (used / 100 / WINDOW_S) * 100;
}

function busyLoops() {
  const n = availableParallelism();
  const procs = [];
  for (let i = 0; i < n; i++)
    procs.push(
      spawn(process.execPath, ["-e", "for(;;){}"], { stdio: "ignore" }),
    );
  return () => procs.forEach((p) => p.kill());
}

const desktop = withWm ? await startDesktop(screen.display, probeBin) : null;
const app = await startApp(build + "/vantorel", screen.display);
try {
  await app.open("app://localhost/index.html");
  const invoke = (c, a = {}) =>
    app.run(
      (n, x, h) => window.__VANTOREL__.invoke(n, JSON.stringify(x), h),
      c,
      a,
      json,
    );
  const open = async () => {
    await app.run(async () => {
      for (
        let k = 0;
        k < 300 && !document.querySelector('[aria-label="Screen Annotation"]');
        k++
      )
        await new Promise((r) => setTimeout(r, 50));
      document.querySelector('[aria-label="Screen Annotation"]').click();
    });
    for (const end = Date.now() + 60000; ; await sleep(20)) {
      const o = probe("annotation-overlay");
      if (o && o.input.length > 0) break;
      if (Date.now() > end) throw new Error("the overlay never took input");
    }
    // Settled: the pen is picked and the first beats have passed.
    await sleep(3000);
  };
  const close = async () => {
    await invoke("cleanup_annotations");
    while (probe("annotation-overlay") !== null) await sleep(20);
    await sleep(2000);
  };
  const results = {};
  for (const load of ["idle", "loaded"]) {
    const stop = load === "loaded" ? busyLoops() : () => undefined;
    try {
      const launcher = [];
      const annotation = [];
      for (let r = 0; r < rounds; r++) {
        launcher.push(await cpuWindow());
        await open();
        annotation.push(await cpuWindow());
        await close();
      }
      results[load] = { launcher, annotation };
    } finally {
      stop();
    }
  }
  console.log(
    `load average ${loadavg()[0].toFixed(1)} (${availableParallelism()} cores)${withWm ? ", openbox" : ", no window manager"}`,
  );
  for (const [load, r] of Object.entries(results)) {
    const fmt = (xs) =>
      `median ${median(xs).toFixed(2)} % (${xs.map((x) => x.toFixed(2)).join(", ")})`;
    console.log(
      `${load}: launcher alone ${fmt(r.launcher)}; screen annotation open and idle ${fmt(r.annotation)}`,
    );
  }
} finally {
  await app.close();
  await desktop?.stop();
  await screen.stop();
}
