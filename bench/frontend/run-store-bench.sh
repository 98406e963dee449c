#!/bin/sh
# Bundles the item-store benchmark and runs it in Node with the collector exposed.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/frontend/node_modules/.bin/rolldown" "$root/bench/frontend/store-bench.ts" --format esm --platform node --file "$out/store-bench.mjs" >/dev/null
node --expose-gc "$out/store-bench.mjs"
