#pragma once
// pick_screen_color over the process's eyedropper.
#include "src/eyedropper/eyedropper.h"
#include "src/core/command.h"

namespace vantorel {

// The services must outlive the registry: the toast's helper threads use the window host.
void register_eyedropper_commands(CommandRegistry& registry, eyedropper::EyedropperServices services);

}  // namespace vantorel
