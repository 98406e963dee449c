#pragma once
// The tray icon's menu: show the window, the seven captures and recordings, and quit.
#include <cstdint>
#include <vector>

#include "platform/tray.h"
#include "src/core/command.h"

namespace vantorel {

const std::vector<platform::TrayMenuItem>& tray_menu_items();

// Reacts to a chosen menu item (on the UI thread).
void on_tray_menu_event(AppServices& app, const std::string& id);

// Creates the icon once; without a notification area, or without an icon, there is simply none.
void build_tray(AppServices& app, platform::Tray& tray, std::vector<std::uint8_t> icon_png);

}  // namespace vantorel
