#!/usr/bin/env python3
"""Start-up time under Xvfb, median of N runs: process start to main's window mapped, and to the
launcher view mounted and ready for a click (its first state-transition line in app.log), side by
side with a bare WebKitGTK window whose page's first script shows it."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

READY_LINE = b"[app.state] init \xe2\x86\x92 compact"

def log_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0

def wait_for_line(path, start, needle, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(path, "rb") as f:
                f.seek(start)
                if needle in f.read():
                    return time.monotonic()
        except OSError:
            pass
        time.sleep(0.002)
    raise TimeoutError("the launcher never became ready")

def measure(cmd, wm_class, env, ready_log=None):
    waiter = subprocess.Popen([WAIT_MAP, wm_class], stdout=subprocess.PIPE, text=True, env=env)
    assert waiter.stdout.readline().strip() == "ready"
    start = log_size(ready_log) if ready_log else 0
    t0 = time.monotonic()
    app = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        line = waiter.stdout.readline().strip()
        waiter.wait(timeout=30)
        mapped = float(line) - t0
        if not ready_log:
            return mapped
        return mapped, wait_for_line(ready_log, start, READY_LINE) - t0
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
        app_log = os.path.join(env["XDG_DATA_HOME"], "com.vantorel.app", "logs", "app.log")
        # One warm-up each, so both start with the same file cache.
        measure([bare], "bare-webkit", env)
        measure([app], "com.vantorel.app", env, app_log)
        bare_t, map_t, ready_t = [], [], []
        for _ in range(runs):
            bare_t.append(measure([bare], "bare-webkit", env))
            mapped, ready = measure([app], "com.vantorel.app", env, app_log)
            map_t.append(mapped)
            ready_t.append(ready)
        b, m, r = statistics.median(bare_t), statistics.median(map_t), statistics.median(ready_t)
        print(f"bare WebKitGTK window shown:  median {b*1000:.0f} ms over {runs} runs")
        print(f"Vantorel main window shown:   median {m*1000:.0f} ms over {runs} runs")
        print(f"Vantorel launcher ready:      median {r*1000:.0f} ms over {runs} runs")
        print(f"ratio shown: {m/b:.3f}, ready: {r/b:.3f} (goal: at most 1.15)")
    finally:
        xvfb.terminate()
        shutil.rmtree(home, ignore_errors=True)

if __name__ == "__main__":
    main()
