#!/usr/bin/env bash
# Capture benchmark: capture_fullscreen (grab + PNG + base64) against ffmpeg's x11grab writing a
# PNG of the same Xvfb screen with a photo-like picture, at 1920x1080 and 3840x2160; and
# complete_region_capture of a 1000x800 lasso selection.
# Usage: bench/capture/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
RUNS="${2:-7}"
BENCH="$BUILD/tests/capture/capture_bench"
[ -x "$BENCH" ] || BENCH="$(find "$BUILD" -name capture_bench -type f -perm -u+x | head -n1)"
if [ ! -x "$BENCH" ]; then
  cmake --build "$BUILD" --target capture_bench >/dev/null
  BENCH="$(find "$BUILD" -name capture_bench -type f -perm -u+x | head -n1)"
fi

# The peer is ffmpeg, one of the packages the build already installs (scripts/deps).
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing: run scripts/install.sh" >&2; exit 1; }

WORK="$(mktemp -d)"
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

start_xvfb() {  # $1 = WxH
  rm -f "$WORK/displayfd"; mkfifo "$WORK/displayfd"
  Xvfb -displayfd 5 -screen 0 "$1x24" -noreset -nolisten tcp 5>"$WORK/displayfd" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n=""
  read -r -t 10 n <"$WORK/displayfd" || true
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$n"
}

# Median wall time in ms of RUNS runs of a command (after one warm-up run).
median_ms() {
  "$@" >/dev/null 2>&1
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    times+=("$(( (t1 - t0) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] / 1000}'
}

for size in 1920x1080 3840x2160; do
  w=${size%x*}; h=${size#*x}
  start_xvfb "$size"
  "$BENCH" paint
  read -r ours_ms ours_min ours_bytes < <("$BENCH" fullscreen "$RUNS" "$WORK/ours.png")
  ffmpeg_ms=$(median_ms ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 "$WORK/ffmpeg.png")
  size_of() { stat -c %s "$1"; }
  echo "== capture_fullscreen at $size (median of $RUNS) =="
  printf '%-22s %9s ms %12s bytes\n' "vantorel (default)" "$ours_ms" "$ours_bytes"
  printf '%-22s %9s ms %12s bytes\n' "ffmpeg x11grab" "$ffmpeg_ms" "$(size_of "$WORK/ffmpeg.png")"
  awk -v o="$ours_ms" -v b="$ffmpeg_ms" -v ob="$ours_bytes" -v bb="$(size_of "$WORK/ffmpeg.png")" \
    'BEGIN {printf "time ratio vs ffmpeg x11grab: %.2f (goal <= 0.70); size ratio: %.3f (goal <= 1)\n", o / b, ob / bb}'
  kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""
done

read -r lasso_ms lasso_min < <("$BENCH" lasso "$RUNS")
echo "== complete_region_capture, 1000x800 lasso of 400 points (median of $RUNS) =="
echo "median ${lasso_ms} ms, best ${lasso_min} ms (goal < 30 ms; the 50 ms settle pause before the event is not counted)"
