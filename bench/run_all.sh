#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Usage: bench/run_all.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
uptime

echo "== start-up (process start to the launcher shown and ready, idle and under load; memory at the launcher)"
python3 "$root/bench/shell/startup.py" "$build/vantorel" "$build/bench/shell/bench_bare_webkit" "$build/bench/shell/bench_wait_map"
echo "== the web process's memory around a use of the whiteboard"
node "$root/bench/shell/whiteboard_memory.mjs" "$build/vantorel"
echo "== peak memory of each process under hostile pastes and parallel exports"
node "$root/bench/shell/hostile_memory.mjs" "$build/vantorel"
echo "== the app's memory back at the launcher, 60 s after screen annotation and the whiteboard"
node "$root/bench/shell/memory_after_use.mjs" "$build"
echo "== serving embedded files"
"$build/bench/shell/bench_serve" | tail -n 1
echo "== transport"
node "$root/bench/shell/transport.mjs" "$build/tests/platform_host/transport_host" "$build/bench/shell/bench_bare_upload"
echo "== screen capture"
"$root/bench/capture/run.sh" "$build"
echo "== still capture in the app (hotkey to overlay, release to editor)"
node "$root/bench/capture/overlay.mjs" "$build"
echo "== scrolling capture and eyedropper"
"$root/bench/scrolling/run.sh" "$build"
echo "== screen recording and annotated export"
"$root/bench/recording/run.sh" "$build"
echo "== drawing engine (Chromium)"
node "$root/bench/frontend/run-engine-bench.mjs"
echo "== render engine (WebKitGTK, headless Chromium beside it)"
node "$root/bench/frontend/run-renderer-bench.mjs" "$build"
echo "== whiteboard (WebKitGTK and Chromium)"
node "$root/bench/frontend/run-whiteboard-bench.mjs" "$build"
echo "== whiteboard pictures: 4K paste, a board of 50 pictures, its PNG (WebKitGTK and Chromium)"
node "$root/bench/frontend/run-board-images-bench.mjs" "$build"
echo "== screenshot editor (WebKitGTK and Chromium)"
node "$root/bench/frontend/run-editor-bench.mjs" "$build"
echo "== image export (WebKitGTK, Chromium, capture back end)"
node "$root/bench/frontend/run-export-bench.mjs" "$build"
echo "== item stores"
"$root/bench/frontend/run-store-bench.sh"
echo "== project files"
"$root/bench/frontend/projects/run.sh"
echo "== recording (GIF encode, voice CPU)"
"$root/bench/recording/run.sh" "$build"
echo "== local media server"
"$root/bench/media/run.sh" "$build"
echo "== screen annotation (real app under Xvfb)"
node "$root/bench/annotation/app_annotation.mjs" "$build"
node "$root/bench/annotation/app_annotation.mjs" "$build" 5 loaded
node "$root/bench/annotation/annotation_idle.mjs" "$build" 10
echo "== text recognition"
"$root/bench/ocr/run.sh" "$build"
uptime
