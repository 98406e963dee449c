#!/usr/bin/env bash
# OCR benchmark: the engine (worker settings, then batches of 8 on every processor) next to
# single-threaded tesseract on two rendered images. Usage: bench/ocr/run.sh [build folder]
# Knobs of the engine run: OCR_BENCH_REGION_BATCH (recognition batch size, unset = 64),
# OCR_BENCH_THREADS (ONNX Runtime intra-op threads, unset = runtime default), REPEATS (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out="$root/bench/out/ocr"
repeats=${REPEATS:-5}
mkdir -p "$out"

if ! command -v tesseract >/dev/null; then
  echo "installing tesseract-ocr (Debian) for the comparison"
  apt-get install -y -qq --no-install-recommends tesseract-ocr tesseract-ocr-eng >/dev/null
fi
cmake --build "$build" --target ocr_bench >/dev/null
bench="$build/bench/ocr/ocr_bench"
[ -x "$bench" ] || bench=$(find "$build" -name ocr_bench -type f -executable | head -1)
"$bench" generate "$out"

py=/usr/bin/python3
printf "%-11s %-10s %10s %10s %10s %10s %8s %14s %10s\n" image engine median_ms first_ms det_ms rec_ms cer cer_no_spaces peak_mb
for name in screenshot paragraph; do
  img="$out/$name.png"
  # The worker's settings (runtime thread default, batches of 64), then batches of 8 on one
  # runtime thread per processor, the setting the worker may choose.
  for variant in worker tuned; do
    if [ "$variant" = worker ]; then
      stats=$("$bench" run "$img" "$out/$name.ours.tsv" "$repeats")
    else
      stats=$(OCR_BENCH_REGION_BATCH=8 OCR_BENCH_THREADS=$(nproc) "$bench" run "$img" "$out/$name.ours.tsv" "$repeats")
    fi
    get() { awk -v k="$1" '$1==k {print $2}' <<<"$stats"; }
    read -r _ cer _ cer_ns < <($py "$root/bench/ocr/cer.py" "$out/$name.truth.tsv" "$out/$name.ours.tsv")
    printf "%-11s %-10s %10s %10s %10s %10s %8s %14s %10s\n" "$name" "v-$variant" "$(get median_ms)" "$(get first_ms)" \
      "$(get detection_ms)" "$(get recognition_ms)" "$cer" "$cer_ns" "$(get peak_rss_mb)"
  done

  times=()
  for i in $(seq "$repeats"); do
    start=$(date +%s%N)
    OMP_THREAD_LIMIT=1 /usr/bin/time -f "%M" -o "$out/$name.tess.mem" tesseract "$img" "$out/$name.tess" -l eng tsv >/dev/null 2>&1
    times+=("$(( ($(date +%s%N) - start) / 1000000 ))")
  done
  median=$(printf "%s\n" "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]}')
  read -r _ tcer _ tcer_ns < <($py "$root/bench/ocr/cer.py" "$out/$name.truth.tsv" --tesseract "$out/$name.tess.tsv")
  printf "%-11s %-10s %10s %10s %10s %10s %8s %14s %10s\n" "$name" tesseract "$median" - - - "$tcer" "$tcer_ns" \
    "$(awk '{printf "%.1f", $1/1024}' "$out/$name.tess.mem")"
done
