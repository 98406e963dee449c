#include "src/lib/tray_menu.h"

#include "src/lib/launch_actions.h"
#include "src/lib/quit.h"

namespace vantorel {

const std::vector<platform::TrayMenuItem>& tray_menu_items() {
  static const std::vector<platform::TrayMenuItem> items{
      {"show", "Show Window"},           {"capture_full", "Capture Fullscreen"}, {"capture_rect", "Capture Custom"},
      {"capture_circle", "Capture Circle"}, {"capture_lasso", "Capture Freeform"}, {"capture_scroll", "Capture Scrolling"},
      {"record_gif", "Record GIF"},      {"record_video", "Record Video"},       {"quit", "Quit"},
  };
  return items;
}

void on_tray_menu_event(AppServices& app, const std::string& id) {
  auto& w = app.windows;
  if (id == "show") {
    // Show and focus only; unlike the launch action there is no separate unminimize.
    if (!w.exists("main")) return;
    try {
      w.show("main");
    } catch (...) {
    }
    try {
      w.set_focus("main");
    } catch (...) {
    }
  } else if (id == "quit") {
    request_quit(app, 0);
  } else {
    dispatch_action(w, id);
  }
}

void build_tray(AppServices& app, platform::Tray& tray, std::vector<std::uint8_t> icon_png) {
  if (icon_png.empty()) return;
  platform::TraySpec spec;
  spec.icon_png = std::move(icon_png);
  spec.tooltip = "Vantorel";
  spec.items = tray_menu_items();
  spec.activate_item = "show";
  spec.on_item = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  try {
    tray.create(std::move(spec));
  } catch (...) {
    // No tray is no error: the jump list and a second launch still reach the window.
  }
}

}  // namespace vantorel
