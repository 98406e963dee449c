#pragma once
// The shell host's configuration as plain values: the back end fills it from its own
// configuration, so the host needs nothing of it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace vantorel::platform {

// What the host serves and shows, as plain values: the back end fills it from its configuration.
struct HostConfig {
  using AssetBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
  struct Asset {
    AssetBytes bytes;
    std::string content_type;
  };
  std::optional<WindowOptions> main_window;           // created at start when set
  std::array<std::uint8_t, 16 * 16 * 4> icon_rgba{};  // every window's icon, RGBA rows top to bottom
  // The file an app:// path answers with, or nothing for "not found". Called on the UI thread.
  std::function<std::optional<Asset>(const std::string& path)> serve_asset;
};

}  // namespace vantorel::platform
