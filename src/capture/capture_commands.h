#pragma once
// The front end's direct still-capture commands over the capture core.
#include <cstdint>
#include <memory>

#include "src/capture/capture_core.h"
#include "src/core/command.h"

namespace vantorel::capture {

CaptureResult capture_monitor(CaptureCore& core, std::size_t monitor_index);
CaptureResult capture_region(CaptureCore& core, std::int32_t x, std::int32_t y, std::uint32_t width,
                             std::uint32_t height, bool fast);
CaptureResult capture_all_monitors(CaptureCore& core);

}  // namespace vantorel::capture

namespace vantorel {

// What the still captures run on: the app's screen (null when there is none: every capture then
// fails with "Screen capture is not available").
struct CaptureServices {
  std::shared_ptr<platform::ScreenSource> screen;
};

// Registers the still-capture commands under their names.
void register_capture_commands(CommandRegistry& registry, CaptureServices services);

}  // namespace vantorel
