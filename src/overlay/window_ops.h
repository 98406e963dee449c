#pragma once
// Window operations never stop a selection: a missing window or a refused operation is skipped.
#include <exception>

#include "src/overlay/region_selection.h"
#include "src/core/log.h"

namespace vantorel::overlay {

template <typename F>
void quietly(F&& op) {
  try {
    op();
  } catch (const std::exception& e) {
    // The selection goes on without the operation; the log keeps why it failed.
    write_log("WARN", std::string("[capture.overlay] window operation failed: ") + e.what());
  }
}

inline bool main_exists(OverlayEnv& env) {
  try {
    return env.windows.exists(kMainWindow);
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[capture.overlay] main could not be looked up: ") + e.what());
    return false;
  }
}

}  // namespace vantorel::overlay
