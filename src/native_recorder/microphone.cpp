/*
 * Adapts the platform's audio input to the two functions the recorder uses, one listing device
 * names and one opening a device by name. An opened device delivers raw blocks, which
 * samples_to_float converts before they go on to the caller with their capture time. The returned
 * stream owns the capture, so dropping it ends the recording of sound.
 */
#include "src/native_recorder/microphone.h"

#include <cstring>

namespace vantorel::native_recorder {

namespace {

class Stream : public MicrophoneStream {
 public:
  explicit Stream(std::unique_ptr<platform::AudioCapture> capture) : capture_(std::move(capture)) {}
  ~Stream() override {
    // Capture is stopped explicitly before its owner is destroyed; a null capture is tolerated.
    if (capture_) capture_->stop();
  }

 private:
  std::unique_ptr<platform::AudioCapture> capture_;
};

std::string friendly_name(const platform::AudioSource& s) { return s.description.empty() ? "Unknown" : s.description; }

}  // namespace

void samples_to_float(platform::SampleFormat format, const void* data, std::size_t bytes, std::vector<float>& out) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  switch (format) {
    case platform::SampleFormat::S16:
      // An odd trailing byte is left out by the division. Each sample is copied with memcpy
      // because the data need not be aligned for 16-bit reads.
      out.resize(bytes / 2);
      for (std::size_t i = 0; i < out.size(); ++i) {
        std::int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
        out[i] = static_cast<float>(v) / 32768.0f;
      }
      return;
    case platform::SampleFormat::U16:
      out.resize(bytes / 2);
      for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        // Unsigned silence sits at 32768, which becomes 0; the value 0 becomes -1.
        out[i] = (static_cast<float>(v) - 32768.0f) / 32768.0f;
      }
      return;
    case platform::SampleFormat::F32:
      out.resize(bytes / 4);
      std::memcpy(out.data(), p, out.size() * 4);
      return;
    case platform::SampleFormat::Other:
      break;
  }
  // An unsupported format leaves no samples, rather than those of the previous block.
  out.clear();
}

MicrophoneAccess microphone_access(std::shared_ptr<platform::AudioInput> input) {
  MicrophoneAccess access;
  access.list = [input] {
    std::vector<std::string> names;
    for (const auto& s : input->sources()) names.push_back(friendly_name(s));
    return names;
  };
  access.open = [input](const std::string& name, MicrophoneFormat& format,
                        std::function<void(std::span<const float>, std::chrono::steady_clock::time_point)> on_data,
                        std::function<void(const std::string&)> on_error) -> std::unique_ptr<MicrophoneStream> {
    std::optional<platform::AudioSource> chosen;
    for (const auto& s : input->sources())
      if (s.description == name) {
        // When several devices share a description, the first one listed is taken.
        chosen = s;
        break;
      }
    if (!chosen) throw std::runtime_error("no input device named \"" + name + "\"");
    if (chosen->format == platform::SampleFormat::Other)
      throw std::runtime_error("the device's sample format " + chosen->format_name + " is not supported");
    // Filled in before the device opens, so the format is known before a block can arrive.
    format = {chosen->rate, chosen->channels};
    // The conversion buffer lives with the stream and is reused by every block.
    auto buffer = std::make_shared<std::vector<float>>();
    const auto sample_format = chosen->format;
    auto capture = input->open(
        *chosen,
        [buffer, sample_format, on_data = std::move(on_data)](const void* data, std::size_t bytes,
                                                              std::chrono::steady_clock::time_point at) {
          samples_to_float(sample_format, data, bytes, *buffer);
          // The span points into the shared buffer, which the next block overwrites, so on_data
          // must copy what it wants to keep.
          on_data(*buffer, at);
        },
        std::move(on_error));
    return std::make_unique<Stream>(std::move(capture));
  };
  return access;
}

}  // namespace vantorel::native_recorder
