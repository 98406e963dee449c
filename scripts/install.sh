#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine. Idempotent and quiet
# when everything is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Debian packages: every scripts/deps/*.apt lists one package a line.
mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root"/scripts/deps/*.apt | tr -d ' \t' | sort -u)
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null | awk '$2=="installed"{print $1}' || true)
missing=()
for p in "${wanted[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install: Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages of the front end, only when the lock file changed since the last install.
fe="$root/frontend"
if [ ! -f "$fe/node_modules/.install-stamp" ] || [ "$fe/package-lock.json" -nt "$fe/node_modules/.install-stamp" ]; then
  echo "install: npm packages of the front end"
  (cd "$fe" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$fe/node_modules/.install-stamp"
fi

# Further steps of an area (runtime libraries, model files): scripts/deps/*.sh, each idempotent.
for step in "$root"/scripts/deps/*.sh; do
  [ -e "$step" ] || continue
  bash "$step" "$root"
done
