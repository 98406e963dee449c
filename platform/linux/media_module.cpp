/*
 * Turns requests for an encoder, a video reader or microphones into calls through the module's
 * function table, and turns a ModuleError met while fetching that table into the error type the
 * caller expects. The two video makers fetch the table on every call. The audio input is created
 * without touching the module; its first question makes the real input, which later questions
 * share.
 */
#include "platform/linux/media_module.h"

#include <mutex>

#include "platform/linux/shared_module.h"

namespace vantorel::platform {
namespace {

const MediaModule& media_module() { return module_table<MediaModule>(kMediaModuleFile, kMediaModuleEntry); }

class ModuleAudioInput final : public AudioInput {
 public:
  std::vector<AudioSource> sources() override { return real().sources(); }
  std::optional<AudioSource> default_source() override { return real().default_source(); }
  std::unique_ptr<AudioCapture> open(const AudioSource& source, AudioDataCallback on_data,
                                     AudioErrorCallback on_error) override {
    return real().open(source, std::move(on_data), std::move(on_error));
  }

 private:
  AudioInput& real() {
    {
      std::lock_guard lock(mutex_);
      if (input_) return *input_;
    }
    // Made with the mutex released, so loading never blocks a thread that holds or wants it. Two
    // first callers may each make an input; the first stored wins and the other is dropped. A
    // failure stores nothing, so the next call tries again.
    std::shared_ptr<AudioInput> made;
    try {
      made = media_module().make_audio_input();
    } catch (const ModuleError& e) {
      throw AudioInputError(e.what());
    }
    std::lock_guard lock(mutex_);
    if (!input_) input_ = std::move(made);
    return *input_;
  }

  std::mutex mutex_;
  std::shared_ptr<AudioInput> input_;  // set once, never replaced
};

}  // namespace

std::unique_ptr<VideoEncoder> make_module_mp4_encoder(const VideoEncoderSettings& settings, const std::string& path) {
  const MediaModule* module = nullptr;
  try {
    module = &media_module();
  } catch (const ModuleError& e) {
    // Only the table lookup is translated; what the maker itself throws passes through unchanged.
    throw EncoderError(e.what());
  }
  return module->make_mp4_encoder(settings, path);
}

std::unique_ptr<VideoSource> make_module_video_source(const std::string& path) {
  const MediaModule* module = nullptr;
  try {
    module = &media_module();
  } catch (const ModuleError& e) {
    throw EncoderError(e.what());
  }
  return module->make_video_source(path);
}

std::shared_ptr<AudioInput> make_module_audio_input() { return std::make_shared<ModuleAudioInput>(); }

}  // namespace vantorel::platform
