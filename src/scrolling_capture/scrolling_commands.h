#pragma once
// The commands of the scrolling capture: the window list, the capture and its cancel.
#include <functional>
#include <memory>

#include "platform/desktop_windows.h"
#include "src/core/command.h"
#include "src/core/records.h"

namespace vantorel {

struct ScrollingCaptureServices {
  std::shared_ptr<platform::DesktopWindows> desktop;
  std::function<CaptureResult(const platform::RgbaImage&)> encode;
};

void register_scrolling_capture_commands(CommandRegistry& registry, ScrollingCaptureServices services);

}  // namespace vantorel
