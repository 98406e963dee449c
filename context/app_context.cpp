/*
 * Builds the application's fixed configuration in memory and bundles it with the package data, the
 * asset table and a drawn icon. The version text is written once, in the configuration, and parsed
 * from there into the package, so the two agree. A malformed version makes the whole build throw.
 */
#include "context/app_context.h"

#include <charconv>
#include <stdexcept>

namespace vantorel::context {

// Cuts the optional parts off the end first, then reads three numbers from what remains.
SemVer parse_semver(const std::string& text) {
  SemVer v;
  std::string core = text;
  // The build part must go before the dash is searched, since it may hold dashes itself:
  // "1.2.3+a-b" gives build "a-b" and an empty pre. With "1.2.3-rc-1+7", the first dash splits, so
  // pre is "rc-1".
  if (auto plus = core.find('+'); plus != std::string::npos) {
    v.build = core.substr(plus + 1);
    core.resize(plus);
  }
  if (auto dash = core.find('-'); dash != std::string::npos) {
    v.pre = core.substr(dash + 1);
    core.resize(dash);
  }
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = core.data();
  const char* end = core.data() + core.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    // An unsigned target makes from_chars refuse signs and spaces, and a number too large for it
    // sets ec, so overflow throws instead of wrapping.
    if (ec != std::errc() || next == p) throw std::invalid_argument("invalid version: " + text);
    p = next;
    if (i < 2) {
      if (p == end || *p != '.') throw std::invalid_argument("invalid version: " + text);
      ++p;
    }
  }
  if (p != end) throw std::invalid_argument("invalid version: " + text);
  return v;
}

namespace {

WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = "Vantorel";
  w.width = 524;
  w.height = 110;
  w.min_width = 524;
  w.min_height = 110;
  w.center = true;
  w.resizable = false;
  w.maximizable = false;
  w.minimizable = true;
  w.closable = true;
  w.visible = false;  // the page shows its window once it has rendered
  w.focus = true;
  w.transparent = true;
  w.decorations = false;
  w.shadow = false;
  w.background_rgba = {0, 0, 0, 0};
  return w;
}

// The teal brand mark as a 16 x 16 RGBA icon: a rounded square with a white "V".
std::array<std::uint8_t, 1024> window_icon() {
  std::array<std::uint8_t, 1024> px{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &px[static_cast<std::size_t>((y * 16 + x) * 4)];
      const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
      // The array starts zeroed, so a skipped corner pixel stays fully transparent.
      if (corner) continue;
      const int left = 4 + y / 2, right = 11 - y / 2;
      const bool stroke = y >= 4 && y <= 12 && (x == left || x == right || (left == right && x == left));
      p[0] = stroke ? 255 : 0x35;
      p[1] = stroke ? 255 : 0x9E;
      p[2] = stroke ? 255 : 0x92;
      p[3] = 255;
    }
  }
  return px;
}

}  // namespace

AppContext build_app_context() {
  AppConfig config;
  config.product_name = "Vantorel";
  config.version = "2.0.0";
  config.identifier = "com.vantorel.app";
  config.dev_url = "http://localhost:1420";
  config.windows.push_back(main_window());
  config.asset_protocol_scope = "**";
  config.global_script_interface = true;
  config.freeze_prototype = false;
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  // Nothing reads the updater entry; it is carried so the configuration keeps its shape.
  config.updater_pubkey = std::string(152, 'A');

  PackageInfo package;
  package.name = "Vantorel";
  package.version = parse_semver(config.version);
  package.authors = "you";
  package.description = "Vantorel - A powerful screenshot tool";
  package.crate_name = "vantorel";

  // The version has to be parsed before this line, because config is moved from here.
  return AppContext{std::move(config), std::move(package), AssetTable::embedded(), window_icon()};
}

AppContext make_app_context() { return build_app_context(); }

}  // namespace vantorel::context
