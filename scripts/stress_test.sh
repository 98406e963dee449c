#!/usr/bin/env bash
# Checks that the whole suite holds on a small, busy machine, on a fresh clone of this repository:
#   1. `make test` restricted to two processors (taskset), several times in a row;
#   2. `make test` beside a CPU load of twice the processor count (stress-ng when installed, busy
#      loops of this script otherwise).
# Run it under `taskset -c A,B,...` to confine it (the load included) to some processors of a
# shared machine: the processor count is the one this script may use. Both checks run whatever
# the other gave; the last lines sum them up, and the exit status is 0 only when both passed.
#
# usage: scripts/stress_test.sh [--runs N] [--cpus LIST] [--skip-pinned] [--skip-load] [--keep] [REF]
#   REF          the commit to test (default HEAD; uncommitted changes are not part of a clone)
#   --runs N     pinned runs in a row (default 5)
#   --cpus LIST  the processors of the pinned runs (default the first two this script may use)
#   --keep       keep the clone and the logs
# CMAKE_FLAGS in the environment reaches the clone's build (e.g. a compiler launcher).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

runs=5
cpus=
ref=HEAD
pinned=1
load=1
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --skip-pinned) pinned=0; shift ;;
    --skip-load) load=0; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) ref=$1; shift ;;
  esac
done

allowed=$(taskset -pc $$ | sed 's/.*: //')
if [ -z "$cpus" ]; then
  # The first two processors of the allowed list ("0-7", "6,7", "0,2-3" ...).
  cpus=$(python3 -c '
import sys
out = []
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    out += range(int(a), int(b or a) + 1)
print(",".join(map(str, out[:2])))' "$allowed")
fi
count=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-stress-XXXXXX")
load_pids=()
cleanup() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then echo "stress: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

commit=$(git -C "$root" rev-parse "$ref")
echo "stress: fresh clone of $commit in $work/clone"
git clone -q --no-hardlinks "$root" "$work/clone"
git -C "$work/clone" checkout -q "$commit"
# Downloaded tarballs are reused (they are checked by their hashes); everything else is made anew.
if [ -d "$root/.deps/npm" ]; then
  mkdir -p "$work/clone/.deps"
  cp -r "$root/.deps/npm" "$work/clone/.deps/npm"
fi
cd "$work/clone"
# Each clone lives in a folder of its own: with a compiler cache (CMAKE_FLAGS), paths are taken
# relative to the clone, so one clone's objects serve the next.
export CCACHE_BASEDIR="$work/clone" CCACHE_NOHASHDIR=true

stamp() { date +%H:%M:%S; }
# Runs `make test` with the given prefix; on failure shows the failed tests and the log's tail.
suite() { # name, command...
  local name=$1
  shift
  local log="$work/$name.log" start=$SECONDS
  if "$@" >"$log" 2>&1; then
    echo "stress: $(stamp) $name passed in $((SECONDS - start)) s ($(grep -Eo '[0-9]+ tests passed, [0-9]+ tests failed out of [0-9]+|[0-9]+% tests passed.*' "$log" | tail -1))"
    return 0
  fi
  echo "stress: $(stamp) $name FAILED after $((SECONDS - start)) s; log: $log"
  sed -n '/The following tests FAILED/,$p' "$log" | head -40
  keep=1
  return 1
}

echo "stress: $(stamp) build (allowed processors $allowed)"
make build CMAKE_FLAGS="${CMAKE_FLAGS:-}" >"$work/build.log" 2>&1 || { echo "stress: build failed; log: $work/build.log"; keep=1; exit 1; }

status=0
pinned_result="skipped"
load_result="skipped"
if [ "$pinned" = 1 ]; then
  # In a row: the first failure ends the series.
  passed=0
  for i in $(seq 1 "$runs"); do
    suite "pinned-$i-of-$runs-on-cpus-$cpus" taskset -c "$cpus" make test CMAKE_FLAGS="${CMAKE_FLAGS:-}" || { status=1; break; }
    passed=$i
  done
  pinned_result="$passed of $runs in a row passed"
  [ "$passed" = "$runs" ] || pinned_result="$pinned_result, run $((passed + 1)) FAILED"
fi

# Run whatever the pinned series gave: the two checks answer different questions.
if [ "$load" = 1 ]; then
  busy=$((2 * count))
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$busy" --quiet >/dev/null 2>&1 &
    load_pids+=($!)
  else
    for _ in $(seq 1 "$busy"); do
      sh -c 'while :; do :; done' &
      load_pids+=($!)
    done
  fi
  echo "stress: $(stamp) $busy busy workers on $count processors"
  if suite "under-load-of-$busy" make test CMAKE_FLAGS="${CMAKE_FLAGS:-}"; then
    load_result="passed"
  else
    load_result="FAILED"
    status=1
  fi
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  load_pids=()
fi

echo "stress: summary for $commit"
echo "stress:   make test on processors $cpus: $pinned_result"
echo "stress:   make test beside $((2 * count)) busy workers on $count processors: $load_result"
echo "stress: $([ "$status" = 0 ] && echo PASSED || echo FAILED)"
exit $status
