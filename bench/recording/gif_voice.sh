#!/usr/bin/env bash
# Recording benchmarks. GIF: 75 frames of 800x600 screen content encoded by the GIF recorder's
# encoder and, in the same run on the same PNG files, by ffmpeg (palettegen + paletteuse at its
# defaults). Voice: CPU use of a running voice recording.
# Usage: bench/recording/gif_voice.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target gif_bench voice_bench >/dev/null
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

nproc_line="$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "GIF encode, 75 frames 800x600 at 15 fps ($nproc_line)"
"$BUILD/bench/recording/gif_bench" "$WORK/frames" "$WORK/ours.gif" 15 >/dev/null  # writes the frames, warms up
"$BUILD/bench/recording/gif_bench" "$WORK/frames" "$WORK/ours.gif" 15

# ffmpeg's peer runs: its defaults (one palette, dithering, and only the changed part of each
# frame stored), and the same with whole frames as our recorder writes them, with one palette
# and with a palette per frame.
peer() {  # $1 label, $2 filter graph, $3.. extra options
  local label="$1" graph="$2" times size
  shift 2
  times=$({ TIMEFORMAT='%R %U %S'; time ffmpeg -v error -y -framerate 15 -i "$WORK/frames/frame_%06d.png" \
    -filter_complex "$graph" "$@" -loop 0 "$WORK/peer.gif"; } 2>&1)
  size=$(stat -c %s "$WORK/peer.gif")
  echo "$times" | awk -v l="$label" -v z="$size" \
    '{ printf "ffmpeg    75 frames  wall %.2f s  cpu %.2f s  size %.2f MB  (%s)\n", $1, $2 + $3, z / 1e6, l }'
}
if command -v ffmpeg >/dev/null; then
  graph="split[a][b];[a]palettegen[p];[b][p]paletteuse"
  peer "palettegen + paletteuse, defaults" "$graph"
  peer "whole frames" "$graph" -gifflags -offsetting-transdiff
  peer "whole frames, a palette per frame" "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1" \
    -gifflags -offsetting-transdiff
fi

echo "Voice recording CPU"
"$BUILD/bench/recording/voice_bench" 10
