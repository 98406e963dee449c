/*
 * Keeps the log-in setting solely in the desktop entry file: enabling writes it, disabling deletes
 * it, and the state is read back from it on each query, so changes made by other programs are
 * seen.
 */
#include "src/lib/autostart.h"

#include <fstream>
#include <stdexcept>

#include "src/jump_list/desktop_entry.h"

namespace vantorel {

namespace fs = std::filesystem;

XdgAutostart::XdgAutostart(fs::path config_folder, fs::path executable)
    : config_(std::move(config_folder)), exe_(std::move(executable)) {}

// Worked out on each call. All three operations go through here, so each throws when no config
// folder is found.
fs::path XdgAutostart::entry() const {
  fs::path config = config_.empty() ? jump_list::config_home() : config_;
  if (config.empty()) throw std::runtime_error("no configuration folder (HOME is not set)");
  return config / "autostart" / "com.vantorel.app.desktop";
}

void XdgAutostart::enable() {
  fs::path exe = exe_;
  if (exe.empty()) {
    std::string error;
    auto found = jump_list::executable_path(&error);
    if (!found) throw std::runtime_error(error);
    exe = *found;
  }
  // A log-in start runs the executable exactly as a plain launch.
  jump_list::write_file_atomically(entry(),
                                   "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Vantorel\n"
                                   "Exec=" + jump_list::exec_line({exe.string()}) + "\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n");
}

void XdgAutostart::disable() {
  std::error_code ec;
  // A file that isn't there is no error for this call, so disabling twice is fine.
  fs::remove(entry(), ec);
  if (ec) throw std::runtime_error("cannot remove " + entry().string() + ": " + ec.message());
}

bool XdgAutostart::is_enabled() {
  std::ifstream in(entry());
  // An entry that can't be opened counts as off.
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Desktop tools can switch an entry off by these keys and leave the file in place, so its
    // existence alone isn't enough. Lines must match exactly.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

}  // namespace vantorel
