#!/usr/bin/env bash
# Loopback media server throughput: a 1 GiB file read whole and from its middle with Range, by
# curl, at idle and with every processor busy twice over. Beside it, the same bytes read straight
# from the page cache (cat), the ceiling any server on this machine could reach.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'kill ${load_pids:-} 2>/dev/null || true; exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT
file="$work/recording_1.mp4"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$file"
cat "$file" >/dev/null  # warm the page cache for both readers

# Seek-to-frame through the app's own server and page, idle and under load (its own busy loops).
node "$(dirname "$0")/seek_frame.mjs" "$build/vantorel"

coproc SERVE { "$build/bench/media/bench_media_serve" "$file"; }
exec 3>&"${SERVE[1]}"
read -r url <&"${SERVE[0]}"

measure() {  # label
  local whole mid cat_s
  whole=$(curl -s -o /dev/null -w '%{speed_download}' "$url")
  mid=$(curl -s -o /dev/null -w '%{speed_download}' -H 'Range: bytes=536870912-' "$url")
  cat_s=$( { /usr/bin/time -f '%e' cat "$file" >/dev/null; } 2>&1 )
  awk -v l="$1" -v w="$whole" -v m="$mid" -v c="$cat_s" 'BEGIN {
    printf "%-10s whole file %6.2f GB/s   from the middle (Range) %6.2f GB/s   cat from page cache %6.2f GB/s\n",
      l, w / 1e9, m / 1e9, 1.073741824 / c }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure idle
load_pids=""
for _ in $(seq $(( $(nproc) * 2 ))); do (while :; do :; done) & load_pids="$load_pids $!"; done
sleep 1
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "under load"
