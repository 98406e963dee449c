#pragma once
// The five annotated-export commands over one process-wide export.
#include "src/annotated_encoder/annotated_export.h"
#include "src/core/command.h"

namespace vantorel {

void register_annotated_encoder_commands(CommandRegistry& registry, annotated_encoder::ExportPlatform platform);

}  // namespace vantorel
