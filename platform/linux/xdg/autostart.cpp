/*
 * Switches start at log-in on and off by writing or deleting one desktop file. That file is the
 * only record of the setting: enable() replaces it whole, disable() removes it and is_enabled()
 * reads it again on each call.
 */
#include "platform/linux/xdg/autostart.h"

#include <fstream>
#include <stdexcept>

#include "platform/linux/xdg/desktop_entry.h"

namespace vantorel::platform {

namespace fs = std::filesystem;

XdgAutostart::XdgAutostart(std::string app_id, fs::path config_folder, fs::path executable)
    : app_id_(std::move(app_id)), config_(std::move(config_folder)), exe_(std::move(executable)) {}

fs::path XdgAutostart::entry() const {
  fs::path config = config_.empty() ? xdg::config_home() : config_;
  // With an empty folder the path would become relative and land in the working directory.
  if (config.empty()) throw std::runtime_error("no configuration folder (HOME is not set)");
  return config / "autostart" / (app_id_ + ".desktop");
}

void XdgAutostart::enable() {
  fs::path exe = exe_;
  // The executable is looked up at each enable(), so enabling again after the program has moved
  // records its new place.
  if (exe.empty()) {
    std::string error;
    auto found = xdg::executable_path(&error);
    if (!found) throw std::runtime_error(error);
    exe = *found;
  }
  // A log-in start runs the executable exactly as a plain launch.
  xdg::write_file_atomically(entry(),
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Vantorel\n"
                             "Exec=" +
                                 xdg::exec_line({exe.string()}) +
                                 "\n"
                                 "Terminal=false\n"
                                 "X-GNOME-Autostart-enabled=true\n");
}

void XdgAutostart::disable() {
  std::error_code ec;
  // A file that is already absent sets no error, so disabling twice succeeds.
  fs::remove(entry(), ec);
  if (ec) throw std::runtime_error("cannot remove " + entry().string() + ": " + ec.message());
}

bool XdgAutostart::is_enabled() {
  std::ifstream in(entry());
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // An entry can be present and still switched off by either of these keys, so existence alone
    // does not decide.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

}  // namespace vantorel::platform
