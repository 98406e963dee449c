#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Usage: bench/run_all.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
uptime

echo "== start-up (process start to the launcher shown and ready)"
python3 "$root/bench/shell/startup.py" "$build/vantorel" "$build/bench/shell/bench_bare_webkit" "$build/bench/shell/bench_wait_map"
echo "== serving embedded files"
"$build/bench/shell/bench_serve" | tail -n 1
echo "== transport"
node "$root/bench/shell/transport.mjs" "$build/tests/platform_host/transport_host" "$build/bench/shell/bench_bare_upload"
echo "== screen capture"
"$root/bench/capture/run.sh" "$build"
echo "== drawing engine (Chromium)"
node "$root/bench/frontend/run-engine-bench.mjs"
echo "== item stores"
"$root/bench/frontend/run-store-bench.sh"
echo "== project files"
"$root/bench/frontend/projects/run.sh"
echo "== text recognition"
"$root/bench/ocr/run.sh" "$build"
uptime
