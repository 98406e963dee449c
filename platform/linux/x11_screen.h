#pragma once
// The screen of an X11 display: monitors from XRandR, grabs through MIT-SHM with a plain
// XGetImage fallback. Each thread that uses the source gets its own display connection.
#include <memory>
#include <optional>
#include <string>

#include "platform/screen_source.h"

namespace vantorel::platform {

// `display_name` absent means $DISPLAY. Opening is lazy: the first call on each thread connects.
std::shared_ptr<ScreenSource> make_x11_screen_source(std::optional<std::string> display_name = std::nullopt);

}  // namespace vantorel::platform
