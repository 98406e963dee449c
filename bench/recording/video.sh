#!/usr/bin/env bash
# Screen recording benchmark: a 10 s 1920x1080 recording at 30 fps of moving content, ours beside
# `ffmpeg -f x11grab` with libx264 ultrafast at the same bit rate, on one Xvfb screen; then the
# annotated export: its transport (frames pushed from a real page), then a whole export of a 10 s
# 1920x1080 recording with 20 timed items beside ffmpeg.
# Usage: bench/recording/video.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
ROUNDS="${2:-2}"
BENCH="$(find "$BUILD" -name recording_bench -type f -perm -u+x | head -n1)"
if [ -z "$BENCH" ]; then
  cmake --build "$BUILD" --target recording_bench >/dev/null
  BENCH="$(find "$BUILD" -name recording_bench -type f -perm -u+x | head -n1)"
fi
"$BENCH" "$ROUNDS"
node "$ROOT/bench/recording/export.mjs" "$BUILD/vantorel"
node "$ROOT/bench/recording/annotated_export.mjs" "$BUILD/vantorel"
