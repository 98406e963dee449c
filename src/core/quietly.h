#pragma once
// For window and desktop operations whose failure must not stop the work around them: a window
// that is gone or an operation the desktop refuses is skipped, and the log says what was skipped.
#include <exception>
#include <string>

#include "src/core/log.h"

namespace vantorel {

template <typename F>
void quietly(F&& op) {
  try {
    op();
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[window] an operation failed and was skipped: ") + e.what());
  }
}

}  // namespace vantorel
