#pragma once
// Microphones through PulseAudio (or a server speaking its protocol). The
// server is the one libpulse finds on its own ($PULSE_SERVER, else the user's
// runtime folder); it is never spawned.
#include <memory>

#include "platform/audio_input.h"

namespace vantorel::platform {

std::shared_ptr<AudioInput> make_pulse_audio_input();

}  // namespace vantorel::platform
