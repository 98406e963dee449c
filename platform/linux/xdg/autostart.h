#pragma once
// Start at log-in as an XDG autostart entry: <config>/autostart/<app id>.desktop.
#include <filesystem>
#include <string>

#include "platform/autostart.h"

namespace vantorel::platform {

class XdgAutostart : public Autostart {
 public:
  // Empty arguments: the user's config folder and the running executable.
  explicit XdgAutostart(std::string app_id, std::filesystem::path config_folder = {},
                        std::filesystem::path executable = {});
  void enable() override;
  void disable() override;
  bool is_enabled() override;

 private:
  std::filesystem::path entry() const;
  std::string app_id_;
  std::filesystem::path config_;
  std::filesystem::path exe_;
};

}  // namespace vantorel::platform
