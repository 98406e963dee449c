#!/usr/bin/env bash
# OCR benchmark: run_ocr_on_image in process (data URL to JSON, the worker's settings) next to
# single-threaded tesseract, in the same run, on three rendered images: a screenshot-like page,
# a paragraph, and a page in font families no rule was tuned on (10 to 28 px, light and dark);
# then the accuracy on the tuning pages. Times are medians of REPEATS calls (default 5) after
# the first; the first call, which loads the models, is shown apart; cpu_ms is processor time per call, a steadier
# figure than the clock on a busy machine. CER is counted with spaces and without.
# Usage: bench/ocr/run.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out="$root/bench/out/ocr"
repeats=${REPEATS:-5}
mkdir -p "$out"

command -v tesseract >/dev/null || { echo "tesseract is missing (scripts/deps/ocr.apt)" >&2; exit 1; }
cmake --build "$build" --target ocr_bench >/dev/null
bench="$build/bench/ocr/ocr_bench"
[ -x "$bench" ] || bench=$(find "$build" -name ocr_bench -type f -executable | head -1)
"$bench" generate "$out"

py=/usr/bin/python3
printf "%-11s %-10s %10s %10s %10s %8s %14s %12s %10s\n" image engine median_ms first_ms cpu_ms cer cer_no_spaces word_recall \
  peak_mb
for name in screenshot paragraph held_out; do
  img="$out/$name.png"
  stats=$("$bench" run "$img" "$out/$name.ours.tsv" "$repeats")
  get() { awk -v k="$1" '$1==k {print $2}' <<<"$stats"; }
  read -r _ cer _ cer_ns _ recall < <($py "$root/bench/ocr/cer.py" "$out/$name.truth.tsv" "$out/$name.ours.tsv")
  ours=$(get median_ms)
  printf "%-11s %-10s %10s %10s %10s %8s %14s %12s %10s\n" "$name" vantorel "$ours" "$(get first_ms)" "$(get cpu_ms)" "$cer" \
    "$cer_ns" "$recall" \
    "$(get peak_rss_mb)"

  times=()
  cpus=()
  for i in $(seq "$repeats"); do
    start=$(date +%s%N)
    OMP_THREAD_LIMIT=1 /usr/bin/time -f "%M %U %S" -o "$out/$name.tess.mem" tesseract "$img" "$out/$name.tess" -l eng tsv >/dev/null 2>&1
    times+=("$(( ($(date +%s%N) - start) / 1000000 ))")
    cpus+=("$(awk '{printf "%.0f", ($2 + $3) * 1000}' "$out/$name.tess.mem")")
  done
  tcpu=$(printf "%s\n" "${cpus[@]}" | awk '{s += $1} END {printf "%.1f", s / NR}')
  median=$(printf "%s\n" "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]}')
  read -r _ tcer _ tcer_ns _ trecall < <($py "$root/bench/ocr/cer.py" "$out/$name.truth.tsv" --tesseract "$out/$name.tess.tsv")
  printf "%-11s %-10s %10s %10s %10s %8s %14s %12s %10s\n" "$name" tesseract "$median" - "$tcpu" "$tcer" "$tcer_ns" "$trecall" \
    "$(awk '{printf "%.1f", $1/1024}' "$out/$name.tess.mem")"
  awk -v a="$ours" -v b="$median" 'BEGIN {printf "%-11s time ratio vantorel / tesseract: %.2f\n", "", a / b}'
done

# The pages the rules were tuned on (every font Debian and our npm packages ship but the
# held-out families): accuracy only, one call per page.
"$bench" tuning "$out" >/dev/null
ours_pairs=()
tess_pairs=()
for img in "$out"/tuning_*.png; do
  page=${img%.png}
  "$bench" run "$img" "$page.ours.tsv" 0 >/dev/null
  OMP_THREAD_LIMIT=1 tesseract "$img" "$page.tess" -l eng tsv >/dev/null 2>&1
  ours_pairs+=("$page.truth.tsv" "$page.ours.tsv")
  tess_pairs+=("$page.truth.tsv" "$page.tess.tsv")
done
read -r _ cer _ cer_ns _ recall < <($py "$root/bench/ocr/cer.py" "${ours_pairs[@]}")
printf "%-11s %-10s %10s %10s %10s %8s %14s %12s %10s\n" tuning vantorel - - - "$cer" "$cer_ns" "$recall" -
read -r _ cer _ cer_ns _ recall < <($py "$root/bench/ocr/cer.py" --tesseract "${tess_pairs[@]}")
printf "%-11s %-10s %10s %10s %10s %8s %14s %12s %10s\n" tuning tesseract - - - "$cer" "$cer_ns" "$recall" -

echo "== the engine let go after a quiet spell (2 s here, a minute in the app): memory held and the next call"
"$bench" release "$out/screenshot.png" 2000

echo "== in the app: editor shown to first boxes and to every tile, beside tesseract"
node "$root/bench/ocr/app_bench.mjs" "$build/vantorel"
