// The desktops people run, on a test display: openbox alone (a window manager that does not
// composite) and openbox with picom (a compositing manager with shadows and fading, as in
// Debian's sample settings). Each is started on the display and ended by the returned stop().
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (check()) return;
    } catch {
      /* not yet */
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function ended(proc) {
  return proc.exitCode !== null || proc.signalCode !== null
    ? Promise.resolve()
    : new Promise((resolve) => proc.once("exit", resolve));
}

/**
 * Starts openbox and, with `compositor`, picom beside it. `probe` is the x11_shape_probe binary,
 * which tells when a compositing manager owns the screen. Returns { composited, stop }.
 */
export async function startDesktop(
  display,
  probe,
  { compositor = false } = {},
) {
  const env = { ...process.env, DISPLAY: display };
  const procs = [];
  const folder = mkdtempSync(join(tmpdir(), "vantorel-desktop-"));
  const stop = async () => {
    for (const p of procs.reverse()) {
      if (p.exitCode === null && p.signalCode === null) p.kill();
      await ended(p);
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const wm = spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" });
    procs.push(wm);
    await waitFor(
      () =>
        execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], {
          env,
          encoding: "utf8",
        }).includes("window id"),
      "openbox to manage the screen",
    );
    if (compositor) {
      const config = join(folder, "picom.conf");
      writeFileSync(
        config,
        [
          'backend = "glx";',
          "vsync = false;",
          "use-damage = false;",
          "shadow = true;",
          "shadow-radius = 7;",
          "shadow-offset-x = -7;",
          "shadow-offset-y = -7;",
          "fading = true;",
          "fade-in-step = 0.03;",
          "fade-out-step = 0.03;",
          "",
        ].join("\n"),
      );
      const cm = spawn("picom", ["--config", config], { env, stdio: "ignore" });
      procs.push(cm);
      await waitFor(
        () =>
          execFileSync(probe, ["--composited"], {
            env,
            encoding: "utf8",
          }).trim() === "true",
        "picom to own the screen",
      );
    }
    return { composited: compositor, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

/**
 * A window of one colour over the whole screen, below everything the app shows: picom paints its
 * own root background, so a test background is a window. Returns the process to end.
 */
export function backgroundWindow(display, colour, geometry = "300x100+0+0") {
  return spawn(
    "xterm",
    [
      "-fullscreen",
      "-geometry",
      geometry,
      "-bg",
      colour,
      "-fg",
      colour,
      "-e",
      "sleep",
      "86400",
    ],
    {
      env: { ...process.env, DISPLAY: display },
      stdio: "ignore",
      detached: true,
    },
  );
}
