#pragma once
// The screen recorder's commands over one process-wide recorder.
#include "src/core/command.h"
#include "src/native_recorder/video_recorder.h"

namespace vantorel {

// Registers start/stop/pause/resume/cancel_video_recording and get_audio_devices.
void register_native_recorder_commands(CommandRegistry& registry, native_recorder::RecorderPlatform platform);

}  // namespace vantorel
