#pragma once
// The region-selection commands: the three starts, cancel, reset and the three completions.
#include "src/lib/command.h"

namespace vantorel::overlay {

void register_overlay_commands(CommandRegistry& registry);

}  // namespace vantorel::overlay
