#pragma once
// FrameGrabber over MIT-SHM on an X11 display, with the pointer from XFixes.
#include <memory>
#include <optional>
#include <string>

#include "platform/frame_grabber.h"

namespace vantorel::platform {

// `display_name` absent means $DISPLAY. Throws ScreenError when the display cannot be opened or
// lacks shared-memory grabs.
std::unique_ptr<FrameGrabber> make_x11_frame_grabber(const std::optional<std::string>& display_name = std::nullopt);

}  // namespace vantorel::platform
