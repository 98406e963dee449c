#pragma once
// The recorder's view of the sound server: devices by friendly name, samples as floats.
#include <memory>

#include "platform/audio_input.h"
#include "src/native_recorder/video_recorder.h"

namespace vantorel::native_recorder {

MicrophoneAccess microphone_access(std::shared_ptr<platform::AudioInput> input);

// Source samples to floats in [-1, 1]; `out` is resized to the sample count.
void samples_to_float(platform::SampleFormat format, const void* data, std::size_t bytes, std::vector<float>& out);

}  // namespace vantorel::native_recorder
