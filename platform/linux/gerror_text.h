#pragma once
// The text of a GLib error, which is freed.
#include <glib.h>

#include <string>

namespace vantorel::platform {

inline std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace vantorel::platform
