#pragma once
// The image export's command: WebP encoding for the front end.
#include "src/core/command.h"

namespace vantorel {

// `encode_webp`: raw RGBA body, headers `x-width`, `x-height` and `x-quality` (0 to 1); answers
// {"data": WebP as base64}.
void register_image_export_commands(CommandRegistry& registry);

}  // namespace vantorel
