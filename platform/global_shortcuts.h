#pragma once
// System-wide key combinations ("Ctrl+Shift+F"), reported when pressed and when released.
#include <functional>
#include <string>

namespace vantorel::platform {

enum class ShortcutState { Pressed, Released };

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  // Throws std::runtime_error when the text cannot be parsed or another program holds the
  // combination. `on_event` runs on a thread of the implementation.
  virtual void register_shortcut(const std::string& accelerator, std::function<void(ShortcutState)> on_event) = 0;
  virtual void unregister_shortcut(const std::string& accelerator) = 0;
  virtual bool is_registered(const std::string& accelerator) = 0;
  virtual void unregister_all() = 0;
};

}  // namespace vantorel::platform
