/*
 * Translates the generated application context into the plain values the window host takes.
 * host_config_from picks out the main window, takes over the icon, and installs a lookup to be
 * called later with a path; the lookup holds only a pointer to the asset table.
 */
#include "src/app/host_config.h"

#include "src/core/vocabulary.h"

namespace vantorel {

namespace {
const std::string kMain{kMainWindow};
}  // namespace

platform::WindowOptions window_options_from(const context::WindowConfig& w) {
  platform::WindowOptions o;
  o.url = w.url;
  o.title = w.title;
  o.width = w.width;
  o.height = w.height;
  o.min_width = w.min_width;
  o.min_height = w.min_height;
  o.x = w.x;
  o.y = w.y;
  o.center = w.center;
  o.visible = w.visible;
  o.decorations = w.decorations;
  o.transparent = w.transparent;
  o.resizable = w.resizable;
  o.maximizable = w.maximizable;
  o.always_on_top = w.always_on_top;
  o.skip_taskbar = w.skip_taskbar;
  o.focus = w.focus;
  o.shadow = w.shadow;
  return o;
}

platform::HostConfig host_config_from(const context::AppContext& context) {
  platform::HostConfig config;
  // If several entries match, the last one wins; if none does, main_window keeps its default
  // value.
  for (const auto& w : context.config.windows) {
    if (w.label == kMain && w.create) config.main_window = window_options_from(w);
  }
  config.icon_rgba = context.icon_rgba;
  config.serve_asset = [table =
                            &context.assets](const std::string& path) -> std::optional<platform::HostConfig::Asset> {
    auto served = context::serve(*table, path);
    if (!served) return std::nullopt;
    return platform::HostConfig::Asset{served->bytes, served->content_type};
  };
  return config;
}

}  // namespace vantorel
