#!/usr/bin/env python3
"""Start-up time and memory under Xvfb, side by side with a bare WebKitGTK window whose page's
first script shows it.

Time: median of N runs (RUNS, 10 by default) from process start to main's window mapped, and to
the launcher view mounted and ready for a click (its first state-transition line in app.log);
once on an idle machine and once with a busy loop on every processor (LOAD=0 skips that).
Memory: PSS summed over the main, web and network processes once the launcher (or the bare page)
is shown and the figures have stopped moving."""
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

def wait_for_line(path, start, needle, timeout=60):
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

def descendants(root):
    """root and every process below it, as (pid, command name)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        close = stat.rindex(")")
        fields = stat[close + 2:].split()
        children.setdefault(int(fields[1]), []).append((int(entry), stat[stat.index("(") + 1:close]))
    found, todo = [], [(root, "")]
    while todo:
        pid, name = todo.pop()
        found.append((pid, name))
        todo.extend(children.get(pid, []))
    return found

def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

def memory(root):
    """PSS in MiB by kind: main, web, network (and anything else the process started)."""
    kinds = {"main": 0, "web": 0, "network": 0, "other": 0}
    for pid, name in descendants(root):
        kind = ("main" if pid == root else "web" if name.startswith("WebKitWebProces")
                else "network" if name.startswith("WebKitNetworkPr") else "other")
        kinds[kind] += pss_kib(pid)
    return {k: v / 1024 for k, v in kinds.items()}

def settled_memory(root, timeout=30):
    """The figures once three readings half a second apart agree within 1 MiB."""
    readings = []
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        readings.append(memory(root))
        totals = [sum(r.values()) for r in readings[-3:]]
        if len(totals) == 3 and max(totals) - min(totals) < 1.0:
            break
        time.sleep(0.5)
    return readings[-1]

def measure(cmd, wm_class, env, ready_log=None, with_memory=False):
    waiter = subprocess.Popen([WAIT_MAP, wm_class], stdout=subprocess.PIPE, text=True, env=env)
    assert waiter.stdout.readline().strip() == "ready"
    start = log_size(ready_log) if ready_log else 0
    t0 = time.monotonic()
    app = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        line = waiter.stdout.readline().strip()
        waiter.wait(timeout=60)
        mapped = float(line) - t0
        ready = wait_for_line(ready_log, start, READY_LINE) - t0 if ready_log else mapped
        return (mapped, ready, settled_memory(app.pid) if with_memory else None)
    finally:
        app.terminate()
        try:
            app.wait(timeout=5)
        except subprocess.TimeoutExpired:
            app.kill()
        # The web and network processes end with their parent; the next run starts without them.
        time.sleep(0.5)

def timings(app, bare, env, app_log, runs, label):
    # One warm-up each, so both start with the same file cache.
    measure([bare], "bare-webkit", env)
    measure([app], "com.vantorel.app", env, app_log)
    bare_t, map_t, ready_t = [], [], []
    for _ in range(runs):
        bare_t.append(measure([bare], "bare-webkit", env)[0])
        mapped, ready, _ = measure([app], "com.vantorel.app", env, app_log)
        map_t.append(mapped)
        ready_t.append(ready)
    b, m, r = statistics.median(bare_t), statistics.median(map_t), statistics.median(ready_t)
    print(f"[{label}] bare WebKitGTK window shown:  median {b*1000:.0f} ms over {runs} runs")
    print(f"[{label}] Vantorel main window shown:   median {m*1000:.0f} ms over {runs} runs")
    print(f"[{label}] Vantorel launcher ready:      median {r*1000:.0f} ms over {runs} runs")
    print(f"[{label}] ratio shown: {m/b:.3f}, ready: {r/b:.3f} (goal: at most 1.10)", flush=True)

def start_load():
    """A busy process on every processor: stress-ng when Debian's is installed, else Python loops."""
    count = os.cpu_count() or 1
    if shutil.which("stress-ng"):
        return [subprocess.Popen(["stress-ng", "--cpu", str(count), "--quiet"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]

def main():
    global WAIT_MAP
    app, bare, WAIT_MAP = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(os.environ.get("RUNS", "10"))
    # BENCH_DISPLAY picks the X display number where several people share the machine.
    display = ":" + os.environ.get("BENCH_DISPLAY", str(170 + os.getpid() % 50))
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = tempfile.mkdtemp(prefix="vantorel-bench-")
    try:
        time.sleep(1.0)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        app_log = os.path.join(env["XDG_DATA_HOME"], "com.vantorel.app", "logs", "app.log")
        with open("/proc/loadavg") as f:
            print(f"load average at start: {f.read().split()[0]}")
        timings(app, bare, env, app_log, runs, "idle")

        bare_mem = measure([bare], "bare-webkit", env, with_memory=True)[2]
        app_mem = measure([app], "com.vantorel.app", env, app_log, with_memory=True)[2]
        for name, mem in (("bare WebKitGTK window", bare_mem), ("Vantorel at the launcher", app_mem)):
            parts = ", ".join(f"{k} {v:.0f}" for k, v in mem.items() if v)
            print(f"[memory] {name}: PSS {sum(mem.values()):.0f} MiB ({parts})")
        print(f"[memory] ratio: {sum(app_mem.values())/sum(bare_mem.values()):.3f} (goal: at most 1.15)", flush=True)

        if os.environ.get("LOAD", "1") != "0":
            load = start_load()
            try:
                time.sleep(1.0)
                timings(app, bare, env, app_log, runs, f"busy loop on {os.cpu_count()} processors")
            finally:
                for p in load:
                    p.terminate()
                    p.wait()
    finally:
        xvfb.terminate()
        shutil.rmtree(home, ignore_errors=True)

if __name__ == "__main__":
    main()
