#pragma once
// What the recorders need of the sound server: the microphones (never the
// monitors of outputs), the default one, and a capture stream in the source's
// own format.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel::platform {

// The sample formats a recorder can take as they come; every other format is
// `Other` and keeps its server name in AudioSource::format_name.
enum class SampleFormat { S16, U16, F32, Other };

struct AudioSource {
  std::string name;         // the server's own id of the source
  std::string description;  // the friendly name people see and pick
  SampleFormat format = SampleFormat::Other;
  std::string format_name;  // e.g. "s16le", "float32le", "s24le"
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;

  std::size_t bytes_per_sample() const {
    switch (format) {
      case SampleFormat::S16:
      case SampleFormat::U16:
        return 2;
      case SampleFormat::F32:
        return 4;
      case SampleFormat::Other:
        break;
    }
    return 0;
  }
};

// A failure of the sound server; the text is the server's own (e.g. "Connection
// refused").
class AudioInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Interleaved samples in the source's format, whole frames only, with the
// moment the block's first sample was captured on the steady clock: the server
// hands sound on later than it heard it, and a recorder that lays sound under
// pictures must know by how much. Runs on the server connection's own thread:
// keep it short, and never stop or destroy the capture from inside it.
using AudioDataCallback =
    std::function<void(const void* data, std::size_t bytes, std::chrono::steady_clock::time_point captured_at)>;
// The stream broke (the server went away, the source vanished); no data
// follows.
using AudioErrorCallback = std::function<void(const std::string& text)>;

// A running capture. stop() (or destruction) returns only when no callback runs
// any more.
class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  virtual void stop() = 0;
};

class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // Every input source except monitors of outputs. Throws AudioInputError.
  virtual std::vector<AudioSource> sources() = 0;
  // The server's default input, unless it is a monitor or there is none. Throws
  // AudioInputError when the server cannot be asked.
  virtual std::optional<AudioSource> default_source() = 0;
  // Starts capturing from `source` in its own rate, channel count and format.
  // Throws AudioInputError when the stream cannot be made or started.
  virtual std::unique_ptr<AudioCapture> open(const AudioSource& source, AudioDataCallback on_data,
                                             AudioErrorCallback on_error) = 0;
};

}  // namespace vantorel::platform
