#!/usr/bin/env python3
"""Start-up time: process start to main's page showing its window, under Xvfb, median of N runs,
side by side with a bare WebKitGTK window whose page's first script shows it."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

def measure(cmd, wm_class, env):
    waiter = subprocess.Popen([WAIT_MAP, wm_class], stdout=subprocess.PIPE, text=True, env=env)
    assert waiter.stdout.readline().strip() == "ready"
    t0 = time.monotonic()
    app = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        line = waiter.stdout.readline().strip()
        waiter.wait(timeout=30)
        return float(line) - t0
    finally:
        app.terminate()
        try:
            app.wait(timeout=5)
        except subprocess.TimeoutExpired:
            app.kill()
        time.sleep(0.3)

def main():
    global WAIT_MAP
    app, bare, WAIT_MAP = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(os.environ.get("RUNS", "10"))
    display = ":" + str(170 + os.getpid() % 50)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = tempfile.mkdtemp(prefix="vantorel-bench-")
    try:
        time.sleep(1.0)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        # One warm-up each, so both start with the same file cache.
        measure([bare], "bare-webkit", env)
        measure([app], "com.vantorel.app", env)
        bare_t, app_t = [], []
        for _ in range(runs):
            bare_t.append(measure([bare], "bare-webkit", env))
            app_t.append(measure([app], "com.vantorel.app", env))
        b, a = statistics.median(bare_t), statistics.median(app_t)
        print(f"bare WebKitGTK window: median {b*1000:.0f} ms over {runs} runs")
        print(f"Vantorel main window:  median {a*1000:.0f} ms over {runs} runs")
        print(f"ratio: {a/b:.3f} (goal: at most 1.15)")
    finally:
        xvfb.terminate()
        shutil.rmtree(home, ignore_errors=True)

if __name__ == "__main__":
    main()
