#pragma once
// Start at log-in as an XDG autostart entry: <config>/autostart/com.vantorel.app.desktop.
#include <filesystem>

#include "platform/autostart.h"

namespace vantorel {

class XdgAutostart : public platform::Autostart {
 public:
  // Empty arguments: the user's config folder and the running executable.
  explicit XdgAutostart(std::filesystem::path config_folder = {}, std::filesystem::path executable = {});
  void enable() override;
  void disable() override;
  bool is_enabled() override;

 private:
  std::filesystem::path entry() const;
  std::filesystem::path config_;
  std::filesystem::path exe_;
};

}  // namespace vantorel
