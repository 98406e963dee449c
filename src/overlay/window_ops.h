#pragma once
// Window operations never stop a selection: a missing window or a refused operation is skipped.
#include <exception>

#include "src/overlay/region_selection.h"

namespace vantorel::overlay {

template <typename F>
void quietly(F&& op) {
  try {
    op();
  } catch (const std::exception&) {
  }
}

inline bool main_exists(OverlayEnv& env) {
  try {
    return env.windows.exists(kMainWindow);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vantorel::overlay
