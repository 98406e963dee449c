#pragma once
// Starting other programs and asking the desktop's file manager to show files.
#include <string>
#include <vector>

namespace vantorel::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Asks the session's file manager to open the folder of `file_uri` with the item selected.
  // False when no file manager answers; the caller then falls back to the opener.
  virtual bool show_items(const std::string& file_uri) = 0;
  // Starts argv[0] (searched on PATH) with exactly these arguments: no shell, no waiting.
  // Throws std::runtime_error with the system's text when the program cannot be started.
  virtual void spawn(const std::vector<std::string>& argv) = 0;
};

}  // namespace vantorel::platform
