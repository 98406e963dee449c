#!/usr/bin/env bash
# Fails when an include runs against the back end's layers: platform/ sees nothing of src/ or
# context/; nothing outside platform/linux sees a GTK, GDK, WebKit or X11 header; the OCR engine
# knows no shell (GTK, X11, JSON or the dispatcher), its stages do not reach up into the pipeline
# that assembles them, and its runtime sees only the engine's shared files. Inside src/: the core
# (src/core) sees no area and not the app; an area (src/<folder>) sees the core, the platform's
# interfaces and itself, never another area, the app or a platform implementation; only the app
# (src/app) and main.cpp wire areas and implementations together.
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
report "an OCR stage includes the pipeline that assembles it" \
  < <(grep -rnE '#include "ocr_engine/pipeline/' ocr_engine --include='*.h' --include='*.cpp' | grep -v '^ocr_engine/pipeline/')
report "the OCR runtime includes an image, stage or pipeline header" \
  < <(grep -rnE '#include "ocr_engine/(image|page|detection|lines|recognition|pipeline)/' ocr_engine/runtime --include='*.h' --include='*.cpp')
report "the core includes an area or the app" \
  < <(grep -rnE '#include "src/' src/core --include='*.h' --include='*.cpp' | grep -vE '#include "src/core/')
report "the core includes a platform implementation" \
  < <(grep -rnE '#include "(platform/(linux|fakes)|context)/' src/core --include='*.h' --include='*.cpp')

for area in src/*/; do
  area=${area%/}
  name=${area#src/}
  [[ $name == core || $name == app ]] && continue
  report "$area includes another area or the app" \
    < <(grep -rnE '#include "src/' "$area" --include='*.h' --include='*.cpp' | grep -vE "#include \"src/(core|$name)/")
  report "$area includes a platform implementation or the context" \
    < <(grep -rnE '#include "(platform/(linux|fakes)|context)/' "$area" --include='*.h' --include='*.cpp')
done

# The app may use the freedesktop.org files (no window system) but no other implementation.
report "the app includes a platform implementation other than the desktop-entry files" \
  < <(grep -rnE '#include "platform/(linux|fakes)/' src/app --include='*.h' --include='*.cpp' |
    grep -vE '#include "platform/linux/xdg/')
exit $status
