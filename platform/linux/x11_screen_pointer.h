#pragma once
// The pointer by XQueryPointer, Escape by XQueryKeymap, grabs of the root window.
#include <memory>
#include <optional>
#include <string>

#include "platform/screen_pointer.h"

namespace vantorel::platform {

// `display_name` absent means $DISPLAY. Throws ScreenError when the display cannot be opened.
std::unique_ptr<ScreenPointer> make_x11_screen_pointer(std::optional<std::string> display_name = std::nullopt);

}  // namespace vantorel::platform
