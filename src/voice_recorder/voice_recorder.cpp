#include "src/voice_recorder/voice_recorder.h"

#include <unistd.h>

#include <cstdio>
#include <span>
#include <vector>

#include "src/voice_recorder/samples.h"
#include "src/voice_recorder/wav.h"
#include "src/lib/vocabulary.h"
#include "src/lib/log.h"

namespace vantorel::voice_recorder {

using namespace std::chrono_literals;

// The samples in fixed blocks: growing never copies what is there, and never needs twice the
// memory for a moment, however long the recording runs.
struct VoiceRecorder::Buffer {
  static constexpr std::size_t kBlockSamples = std::size_t{1} << 19;  // 1 MiB

  explicit Buffer(platform::SampleFormat f, std::uint64_t cap) : format(f), cap(cap) {}
  const platform::SampleFormat format;
  const std::uint64_t cap;
  std::mutex mutex;
  std::vector<std::vector<std::int16_t>> blocks;
  std::uint64_t count = 0;
  bool full = false;

  std::vector<std::span<const std::int16_t>> parts() const {
    std::vector<std::span<const std::int16_t>> out;
    for (const auto& b : blocks) out.emplace_back(b);
    return out;
  }
};

nlohmann::ordered_json to_json(const VoiceResult& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["file_path"] = r.file_path;
  j["file_size"] = r.file_size;
  j["duration_ms"] = r.duration_ms;
  j["size_limit_reached"] = r.size_limit_reached;
  return j;
}

bool means_default_device(const std::optional<std::string>& id) {
  return !id || id->empty() || *id == "default" || *id == "none";
}

namespace {

std::uint64_t memory_budget_samples() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page) / 4 / 2;
}

std::uint64_t wall_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace

VoiceRecorder::VoiceRecorder(VoicePlatform platform) : platform_(std::move(platform)) {}

VoiceRecorder::~VoiceRecorder() {
  discarding_ = true;
  std::unique_ptr<platform::AudioCapture> stream;
  {
    std::lock_guard lock(mutex_);
    stream = std::move(stream_);
  }
  stream.reset();
  recording_ = false;
  stop_ticker();
}

platform::AudioSource VoiceRecorder::choose_source(const std::optional<std::string>& device_id) {
  auto& input = *platform_.input;
  try {
    if (means_default_device(device_id)) {
      auto def = input.default_source();
      if (!def) throw VoiceError("No default input device");
      return *def;
    }
    for (auto& s : input.sources())
      if (s.description == *device_id) return s;
    // An id from another machine or a device that went away: record from the default instead.
    if (auto def = input.default_source()) return *def;
    throw VoiceError("Audio device not found: " + *device_id);
  } catch (const platform::AudioInputError& e) {
    throw VoiceError(e.what());
  }
}

void VoiceRecorder::start(const std::optional<std::string>& device_id) {
  std::lock_guard life(lifecycle_);
  // Claiming the flag in one step keeps two racing starts from both opening a stream.
  bool idle = false;
  if (!recording_.compare_exchange_strong(idle, true)) throw VoiceError("Voice recording already in progress");
  try {
    {
      std::lock_guard lock(mutex_);
      reset_locked();
    }
    const platform::AudioSource source = choose_source(device_id);
    if (source.bytes_per_sample() == 0) throw VoiceError("Unsupported sample format: " + source.format_name);

    std::uint64_t cap = platform_.max_samples;
    if (cap == 0) cap = std::min(max_wav_samples(source.channels), memory_budget_samples());
    cap = std::min(cap, max_wav_samples(source.channels));
    const std::uint64_t frame = source.channels == 0 ? 1 : source.channels;
    cap = cap / frame * frame;
    auto buffer = std::make_shared<Buffer>(source.format, cap);

    std::unique_ptr<platform::AudioCapture> stream;
    try {
      stream = platform_.input->open(
          source, [this, buffer](const void* data, std::size_t bytes) { on_samples(*buffer, data, bytes); },
          [](const std::string& text) { std::fprintf(stderr, "Voice input stream error: %s\n", text.c_str()); });
    } catch (const platform::AudioInputError& e) {
      throw VoiceError(e.what());
    }

    std::filesystem::path folder = platform_.temp_folder;
    if (folder.empty()) folder = std::filesystem::temp_directory_path();
    std::lock_guard lock(mutex_);
    stream_ = std::move(stream);
    buffer_ = std::move(buffer);
    sample_rate_ = source.rate;
    channels_ = source.channels;
    output_path_ = folder / ("voiceover_" + std::to_string(wall_ms()) + ".wav");
    started_at_ = platform_.now();
  } catch (...) {
    recording_ = false;
    throw;
  }
  start_ticker();
}

void VoiceRecorder::on_samples(Buffer& buffer, const void* data, std::size_t bytes) {
  if (paused_ || discarding_) return;
  const std::size_t width = buffer.format == platform::SampleFormat::F32 ? 4 : 2;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t offered = bytes / width;
  std::lock_guard lock(buffer.mutex);
  while (offered > 0 && !buffer.full) {
    if (buffer.count >= buffer.cap) {
      buffer.full = true;
      break;
    }
    try {
      if (buffer.blocks.empty() || buffer.blocks.back().size() == Buffer::kBlockSamples) {
        buffer.blocks.emplace_back();
        buffer.blocks.back().reserve(Buffer::kBlockSamples);
      }
    } catch (const std::bad_alloc&) {
      // Memory ran out before the budget did: keep what is there, as a full recording.
      buffer.full = true;
      break;
    }
    auto& block = buffer.blocks.back();
    const std::uint64_t limit =
        std::min<std::uint64_t>(Buffer::kBlockSamples - block.size(), buffer.cap - buffer.count);
    const std::size_t n = append_converted(buffer.format, p, offered * width, block, static_cast<std::size_t>(limit));
    buffer.count += n;
    offered -= n;
    p += n * width;
  }
}

void VoiceRecorder::pause() {
  if (!recording_) throw VoiceError("No voice recording in progress");
  std::lock_guard lock(mutex_);
  if (paused_) return;
  pause_started_at_ = platform_.now();
  paused_ = true;
}

void VoiceRecorder::resume() {
  if (!recording_) throw VoiceError("No voice recording in progress");
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  if (pause_started_at_) paused_total_ += platform_.now() - *pause_started_at_;
  pause_started_at_.reset();
  paused_ = false;
}

std::uint64_t VoiceRecorder::elapsed_locked(Clock::time_point now) const {
  if (!started_at_) return 0;
  Clock::duration total = paused_total_;
  if (pause_started_at_) total += now - *pause_started_at_;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - *started_at_ - total).count();
  std::uint64_t elapsed = ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
  // A full buffer takes no more sound, so the clock stops where the sound does.
  if (buffer_ && sample_rate_ > 0 && channels_ > 0) {
    std::lock_guard lock(buffer_->mutex);
    if (buffer_->full) elapsed = std::min<std::uint64_t>(elapsed, buffer_->count * 1000 / channels_ / sample_rate_);
  }
  return elapsed;
}

std::uint64_t VoiceRecorder::elapsed_ms() const {
  std::lock_guard lock(mutex_);
  return elapsed_locked(platform_.now());
}

VoiceResult VoiceRecorder::stop() {
  std::lock_guard life(lifecycle_);
  if (!recording_) throw VoiceError("No voice recording in progress");
  std::unique_ptr<platform::AudioCapture> stream;
  {
    std::lock_guard lock(mutex_);
    stream = std::move(stream_);
  }
  recording_ = false;
  stream.reset();  // no callback runs after this
  stop_ticker();

  std::filesystem::path path;
  std::uint32_t rate;
  std::uint16_t channels;
  std::uint64_t duration;
  std::shared_ptr<Buffer> buffer;
  {
    std::lock_guard lock(mutex_);
    if (!output_path_) throw VoiceError("Missing output path");
    path = *output_path_;
    rate = sample_rate_;
    channels = channels_;
    // A pause still running counts as paused up to now.
    duration = elapsed_locked(platform_.now());
    buffer = buffer_;
  }
  paused_ = false;
  if (!buffer) throw VoiceError("No recorded samples");

  // The stream is gone: nothing writes to the buffer any more, so it is written out as it is.
  bool full;
  {
    std::lock_guard lock(buffer->mutex);
    full = buffer->full;
    if (auto error = write_wav_file(path, buffer->parts(), rate, channels)) throw VoiceError(*error);
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw VoiceError(ec.message());

  {
    std::lock_guard lock(mutex_);
    reset_locked();
  }
  return {path.string(), size, duration, full};
}

void VoiceRecorder::cancel() {
  std::lock_guard life(lifecycle_);
  if (!recording_) return;
  discarding_ = true;
  std::unique_ptr<platform::AudioCapture> stream;
  {
    std::lock_guard lock(mutex_);
    stream = std::move(stream_);
  }
  recording_ = false;
  paused_ = false;
  stream.reset();
  stop_ticker();
  std::lock_guard lock(mutex_);
  if (output_path_) {
    std::error_code ec;
    std::filesystem::remove(*output_path_, ec);
  }
  reset_locked();
}

void VoiceRecorder::reset_locked() {
  paused_ = false;
  discarding_ = false;
  stream_.reset();
  buffer_.reset();
  output_path_.reset();
  started_at_.reset();
  pause_started_at_.reset();
  paused_total_ = {};
}

void VoiceRecorder::start_ticker() {
  stop_ticker();
  {
    std::lock_guard lock(ticker_mutex_);
    ticker_stop_ = false;
  }
  ticker_ = std::thread([this] { ticker_loop(); });
}

void VoiceRecorder::stop_ticker() {
  {
    std::lock_guard lock(ticker_mutex_);
    ticker_stop_ = true;
  }
  ticker_cv_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

void VoiceRecorder::ticker_loop() {
  std::unique_lock lock(ticker_mutex_);
  while (!ticker_stop_ && recording_) {
    lock.unlock();
    const std::uint64_t elapsed = elapsed_ms();
    if (platform_.emit) {
      try {
        platform_.emit(std::string(events::kVoiceRecordingProgress),
                       {{"elapsed_ms", elapsed}, {"is_paused", paused_.load()}});
      } catch (const std::exception& e) {
        // A window that is going away must not end the recording.
        write_log("WARN", std::string("[voice] progress was not delivered: ") + e.what());
      } catch (...) {
        write_log("WARN", "[voice] progress was not delivered: unknown error");
      }
    }
    lock.lock();
    ticker_cv_.wait_for(lock, 100ms, [this] { return ticker_stop_; });
  }
}

}  // namespace vantorel::voice_recorder
