#pragma once
// The notification-area icon with its menu.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantorel::platform {

struct TrayMenuItem {
  std::string id;
  std::string label;
};

struct TraySpec {
  std::string app_id;  // names the indicator and its private icon folder
  std::vector<std::uint8_t> icon_png;
  std::string tooltip;
  std::vector<TrayMenuItem> items;
  std::string activate_item;                           // the item the icon's own activation stands for
  std::function<void(const std::string& id)> on_item;  // runs on the UI thread
};

class Tray {
 public:
  virtual ~Tray() = default;
  // False (and nothing shown, nothing logged) when the desktop has no notification area.
  virtual bool create(TraySpec spec) = 0;
  // The icon was made and a StatusNotifier host (an owner of org.kde.StatusNotifierWatcher on the
  // session bus) is there to show it now.
  virtual bool shown() = 0;
};

}  // namespace vantorel::platform
