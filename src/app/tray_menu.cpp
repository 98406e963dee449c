/*
 * Builds the tray menu from the launch actions plus a closing quit entry, and routes a chosen
 * item's id back to the code that handles it. build_tray gives the tray the items and a callback
 * into on_tray_menu_event, which handles "show" and "quit" itself and passes other ids to
 * dispatch_action. The callback refers to the app services without owning them, so they must
 * outlive its last call.
 */
#include "src/app/tray_menu.h"

#include "src/app/launch_actions.h"
#include "src/core/log.h"
#include "src/core/vocabulary.h"
#include "src/app/quit.h"

namespace vantorel {

namespace {
const std::string kMain{kMainWindow};
}  // namespace

const std::vector<platform::TrayMenuItem>& tray_menu_items() {
  // Built on the first call; later calls return the same vector.
  static const std::vector<platform::TrayMenuItem> items = [] {
    std::vector<platform::TrayMenuItem> out;
    for (const auto& a : launch_actions()) out.push_back({std::string(a.id), std::string(a.title)});
    out.push_back({"quit", "Quit"});
    return out;
  }();
  return items;
}

void on_tray_menu_event(AppServices& app, const std::string& id) {
  auto& w = app.windows;
  if (id == "show") {
    // Show and focus only; unlike the launch action there is no separate unminimize.
    if (!w.exists(kMain)) return;
    // Each operation has its own try, so a failing show does not keep set_focus from running.
    for (auto op : {&platform::WindowHost::show, &platform::WindowHost::set_focus}) {
      try {
        (w.*op)(kMain);
      } catch (const std::exception& e) {
        write_log("WARN", std::string("[tray] showing the main window failed: ") + e.what());
      }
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
  spec.app_id = std::string(kAppId);
  try {
    tray.create(std::move(spec));
  } catch (const std::exception& e) {
    // No tray is no error: the jump list and a second launch still reach the window.
    write_log("WARN", std::string("[tray] no tray icon: ") + e.what());
  }
}

}  // namespace vantorel
