#pragma once
// The voice recorder's commands.
#include <memory>

#include "platform/audio_input.h"
#include "src/core/command.h"

namespace vantorel {

// Registers the five voice commands over one process-wide recorder on `input`.
void register_voice_commands(CommandRegistry& registry, std::shared_ptr<platform::AudioInput> input);

}  // namespace vantorel
