#!/usr/bin/env bash
# Recording benchmarks: the screen recorder and the annotated export (video.sh), then the GIF
# encoder and the voice recorder (gif_voice.sh). Usage: bench/recording/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/video.sh" "$@"
"$here/gif_voice.sh" "$@"
node "$here/app_recording.mjs" "${1:-$here/../../build}" 10 0
node "$here/app_recording.mjs" "${1:-$here/../../build}" 10 4
