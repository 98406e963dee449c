#pragma once
// For window and desktop operations whose failure must not stop the work around them: a window
// that is gone or an operation the desktop refuses is skipped.
#include <exception>

namespace vantorel {

template <typename F>
void quietly(F&& op) {
  try {
    op();
  } catch (const std::exception&) {
  }
}

}  // namespace vantorel
