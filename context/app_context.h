#pragma once
// Everything the program carries inside the executable: configuration, package information,
// window icon and the front end's assets. Nothing of it is read from disk at run time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "context/assets.h"

namespace vantorel::context {

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 0, height = 0;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  std::array<std::uint8_t, 4> background_rgba{255, 255, 255, 255};
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool drag_drop_enabled = true;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string dev_url;  // development builds only
  std::vector<WindowConfig> windows;
  std::string asset_protocol_scope;
  bool global_script_interface = true;
  bool freeze_prototype = false;
  std::vector<std::string> bundle_icons;
  std::string updater_pubkey;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  AssetTable assets;
  std::array<std::uint8_t, 16 * 16 * 4> icon_rgba{};
};

// Parses "major.minor.patch[-pre][+build]"; throws std::invalid_argument on anything else.
SemVer parse_semver(const std::string& text);

AppContext build_app_context();
AppContext make_app_context();

}  // namespace vantorel::context
