#pragma once
// The region-selection commands: the three starts, cancel, reset and the three completions.
#include <functional>
#include <vector>

#include "src/core/command.h"
#include "src/core/records.h"

namespace vantorel::overlay {

// What the selection needs of the screen: its monitors and one still of all of it. Either may
// throw; the text then reaches the front end.
struct OverlayServices {
  std::function<std::vector<MonitorInfo>()> list_monitors;
  std::function<CapturedFrame()> capture_fullscreen;
};

void register_overlay_commands(CommandRegistry& registry, OverlayServices services);

}  // namespace vantorel::overlay
