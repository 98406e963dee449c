#!/usr/bin/env bash
# Fails when the program maps at start a library that only recognition or the encoders use: those
# come with libvantorel-ocr.so and libvantorel-media.so, loaded the first time they are needed.
# Also fails when a module is missing beside the program or names a library that cannot be found.
# usage: check_startup_libraries.sh <path to vantorel>
set -uo pipefail
exe=${1:?usage: check_startup_libraries.sh <path to vantorel>}
dir=$(dirname "$exe")
heavy='libopencv|libonnxruntime|libtbb|libpolyclipping|libgdal|libavcodec|libavformat|libavutil|libswscale|libswresample|libx264|libpulse'

status=0
found=$(ldd "$exe" | grep -E "$heavy")
if [[ -n "$found" ]]; then
  echo "$exe maps at start what only a module needs:"
  echo "$found" | sed 's/^/  /'
  status=1
fi
echo "$exe maps $(ldd "$exe" | wc -l) libraries at start"
for module in libvantorel-ocr.so libvantorel-media.so; do
  if [[ ! -f "$dir/$module" ]]; then
    echo "$dir/$module is missing"
    status=1
    continue
  fi
  missing=$(ldd "$dir/$module" | grep 'not found')
  if [[ -n "$missing" ]]; then
    echo "$module names libraries that cannot be found:"
    echo "$missing" | sed 's/^/  /'
    status=1
  fi
done
exit $status
