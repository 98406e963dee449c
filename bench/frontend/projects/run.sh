#!/bin/sh
# Opening a 20 MB screenshot project, in Node, headless Chromium and WebKitGTK.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "-- Node $(node --version)"
"$root/frontend/node_modules/.bin/rolldown" "$here/node-main.ts" --format esm --platform node --file "$out/project-bench.mjs" >/dev/null
node "$out/project-bench.mjs"
echo "-- Chromium"
node "$here/run-browser.mjs"
echo "-- WebKitGTK (MiniBrowser under Xvfb)"
node "$here/run-webkit.mjs"
