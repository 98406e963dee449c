#!/usr/bin/env bash
# Scrolling capture of a 1920x1080 fixture window over 20 steps (stitching work per step, with
# the overlap search and the PNG encode apart, beside a brute-force overlap search), and the
# eyedropper's sample-to-magnifier latency and idle CPU. Each run starts its own Xvfb.
# Usage: bench/scrolling/run.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
BENCH="$(find "$BUILD" -name scrolling_bench -type f -perm -u+x | head -n1)"
if [ -z "$BENCH" ]; then
  cmake --build "$BUILD" --target scrolling_bench -j3 >/dev/null
  BENCH="$(find "$BUILD" -name scrolling_bench -type f -perm -u+x | head -n1)"
fi
"$BENCH"
