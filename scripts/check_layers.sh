#!/usr/bin/env bash
# Fails when an include runs against the back end's layers: platform/ sees nothing of src/ or
# context/; nothing outside platform/linux sees a GTK, GDK, WebKit or X11 header; the OCR engine
# knows no shell (GTK, X11, JSON or the dispatcher).
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
report() {  # $1 = what is wrong; grep's matches come on stdin
  local found
  found=$(cat)
  if [[ -n "$found" ]]; then
    echo "$1:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
}

report "platform/ includes the back end or the context" \
  < <(grep -rnE '#include "(src|context)/' platform --include='*.h' --include='*.cpp')
report "a window-system header outside platform/linux" \
  < <(grep -rnE '#include <(gtk|gdk|webkit2|X11|libsoup)/' src context ocr_engine --include='*.h' --include='*.cpp')
report "the OCR engine reaches into the shell" \
  < <(grep -rnE '#include ["<](nlohmann/|src/|platform/|context/)' ocr_engine --include='*.h' --include='*.cpp')
exit $status
