#!/usr/bin/env bash
# Applies the tree's formatting (clang-format for C and C++, Prettier for the front end), or with
# --check reports what differs and runs the front end's linter, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=apply
[[ "${1:-}" == "--check" ]] && mode=check

mapfile -t cxx < <(git ls-files '*.cpp' '*.h' '*.c' | grep -v '^frontend/')
web_globs=("src/**/*.{ts,tsx,css}" "tests/**/*.{ts,mjs}" "*.ts" "eslint.config.js")

if [[ $mode == apply ]]; then
  clang-format -i "${cxx[@]}"
  (cd frontend && npx --no-install prettier --log-level warn --write "${web_globs[@]}")
  exit 0
fi

status=0
if ! clang-format --dry-run -Werror "${cxx[@]}" 2>/tmp/vantorel-format.$$; then
  grep -o '^[^:]*\.\(cpp\|h\|c\):' /tmp/vantorel-format.$$ | sort -u | sed 's/:$/: not formatted (make format)/'
  status=1
fi
rm -f /tmp/vantorel-format.$$
(cd frontend && npx --no-install prettier --log-level warn --check "${web_globs[@]}") || status=1
(cd frontend && npx --no-install eslint --max-warnings 0 "src/**/*.{ts,tsx}") || status=1
exit $status
