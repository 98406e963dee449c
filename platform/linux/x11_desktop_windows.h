#pragma once
// Top-level windows of an X11 display, read from the window manager's hints (EWMH and ICCCM)
// or, without a window manager, from the root window's children.
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_windows.h"

namespace vantorel::platform {

// `display_name` absent means $DISPLAY. Each call opens its own connection.
std::shared_ptr<DesktopWindows> make_x11_desktop_windows(std::optional<std::string> display_name = std::nullopt);

}  // namespace vantorel::platform
