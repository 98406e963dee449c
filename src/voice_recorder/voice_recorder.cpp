#include "src/voice_recorder/voice_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "src/voice_recorder/samples.h"
#include "src/voice_recorder/wav.h"
#include "src/core/vocabulary.h"
#include "src/core/log.h"

namespace vantorel::voice_recorder {

using namespace std::chrono_literals;

// The samples in fixed blocks: growing never copies what is there, and never needs twice the
// memory for a moment, however long the recording runs.
struct VoiceRecorder::Buffer {
  static constexpr std::size_t kBlockSamples = std::size_t{1} << 19;  // 1 MiB

  Buffer(platform::SampleFormat f, std::uint64_t cap, std::uint32_t rate, std::uint16_t channels,
         Clock::time_point record_from)
      : format(f), cap(cap), rate(rate), channels(channels == 0 ? 1 : channels), record_from(record_from) {}
  const platform::SampleFormat format;
  const std::uint64_t cap;
  const std::uint32_t rate;
  const std::uint16_t channels;
  const Clock::time_point record_from;  // the moment Record was asked for
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::vector<std::int16_t>> blocks;
  std::uint64_t count = 0;
  bool full = false;
  bool heard = false;                        // the first block has come
  Clock::time_point through;                 // the end of the sound delivered so far
  Clock::time_point kept_through;            // the end of the sound kept so far
  Clock::time_point first_heard;             // when the stream's first sample was heard
  std::uint64_t delivered = 0;               // samples the stream handed on, kept or not
  std::optional<Clock::time_point> stop_at;  // set by stop: sound heard after it is left out
  // Pauses by the clock the sound is dated on; the last may still be running.
  std::vector<std::pair<Clock::time_point, std::optional<Clock::time_point>>> pauses;

  Clock::duration duration_of(std::uint64_t samples) const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(samples) / channels / (rate == 0 ? 1 : rate)));
  }
  std::uint64_t samples_in(Clock::duration d) const {
    const double frames = std::chrono::duration<double>(d).count() * rate;
    return frames <= 0 ? 0 : static_cast<std::uint64_t>(std::llround(frames)) * channels;
  }
  // Appends `n` zero samples, within the cap. Lock held.
  void append_silence(std::uint64_t n) {
    while (n > 0 && count < cap) {
      if (blocks.empty() || blocks.back().size() == kBlockSamples) {
        blocks.emplace_back();
        blocks.back().reserve(kBlockSamples);
      }
      auto& block = blocks.back();
      const std::uint64_t take = std::min<std::uint64_t>({n, kBlockSamples - block.size(), cap - count});
      block.insert(block.end(), static_cast<std::size_t>(take), 0);
      count += take;
      n -= take;
    }
    if (count >= cap) full = true;
  }
  // Drops the last `n` samples. Lock held.
  void drop_tail(std::uint64_t n) {
    while (n > 0 && !blocks.empty()) {
      auto& block = blocks.back();
      const std::uint64_t take = std::min<std::uint64_t>(n, block.size());
      block.resize(block.size() - static_cast<std::size_t>(take));
      count -= take;
      n -= take;
      if (block.empty()) blocks.pop_back();
    }
  }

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
    auto buffer = std::make_shared<Buffer>(source.format, cap, source.rate, source.channels, platform_.now());

    std::unique_ptr<platform::AudioCapture> stream;
    try {
      stream = platform_.input->open(
          source,
          [this, buffer](const void* data, std::size_t bytes, Clock::time_point captured_at) {
            on_samples(*buffer, data, bytes, captured_at);
          },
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

void VoiceRecorder::on_samples(Buffer& buffer, const void* data, std::size_t bytes, Clock::time_point captured_at) {
  if (discarding_) return;
  const std::size_t width = buffer.format == platform::SampleFormat::F32 ? 4 : 2;
  const auto* p = static_cast<const std::uint8_t*>(data);
  const std::size_t offered = bytes / width;
  std::lock_guard lock(buffer.mutex);
  buffer.through = captured_at + buffer.duration_of(offered);
  buffer.arrived.notify_all();
  if (buffer.stop_at && captured_at >= *buffer.stop_at) return;
  // When the stream's first sample was heard, by this block's date; the dates grow more exact
  // as the stream goes on, so the earliest is kept.
  const Clock::time_point first = captured_at - buffer.duration_of(buffer.delivered);
  if (!buffer.heard || first < buffer.first_heard) buffer.first_heard = first;
  buffer.heard = true;
  buffer.delivered += offered;
  // Sound heard during a pause is left out, by when it was heard rather than when it came.
  const std::size_t frame = buffer.channels;
  std::vector<std::pair<std::size_t, std::size_t>> cut;  // sample ranges of this block in pauses
  for (const auto& [from, to] : buffer.pauses) {
    const Clock::time_point end = to.value_or(Clock::time_point::max());
    if (end <= captured_at || from >= buffer.through) continue;
    const std::size_t a =
        from <= captured_at ? 0 : std::min<std::size_t>(offered, buffer.samples_in(from - captured_at));
    const std::size_t b =
        end >= buffer.through ? offered : std::min<std::size_t>(offered, buffer.samples_in(end - captured_at));
    if (b > a) cut.emplace_back(a / frame * frame, b / frame * frame);
  }
  std::size_t at = 0;
  for (const auto& [a, b] : cut) {
    if (a > at) append(buffer, p + at * width, a - at);
    at = std::max(at, b);
  }
  if (at < offered) append(buffer, p + at * width, offered - at);
  if (cut.empty() || at < offered) buffer.kept_through = buffer.through;
}

void VoiceRecorder::append(Buffer& buffer, const std::uint8_t* p, std::size_t offered) {
  const std::size_t width = buffer.format == platform::SampleFormat::F32 ? 4 : 2;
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
  if (buffer_) {
    std::lock_guard buffer_lock(buffer_->mutex);
    buffer_->pauses.emplace_back(*pause_started_at_, std::nullopt);
  }
}

void VoiceRecorder::resume() {
  if (!recording_) throw VoiceError("No voice recording in progress");
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  const Clock::time_point now = platform_.now();
  if (pause_started_at_) paused_total_ += now - *pause_started_at_;
  pause_started_at_.reset();
  paused_ = false;
  if (buffer_) {
    std::lock_guard buffer_lock(buffer_->mutex);
    if (!buffer_->pauses.empty() && !buffer_->pauses.back().second) buffer_->pauses.back().second = now;
  }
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
  std::shared_ptr<Buffer> draining;
  {
    std::lock_guard lock(mutex_);
    draining = buffer_;
  }
  if (draining) {
    // The server hands sound on a little after it heard it: what it heard before Stop is waited
    // for, and what it heard after is left out.
    const Clock::time_point stop_at = platform_.now();
    std::unique_lock lock(draining->mutex);
    draining->stop_at = stop_at;
    draining->arrived.wait_for(lock, platform_.drain_limit,
                               [&] { return draining->full || (draining->heard && draining->through >= stop_at); });
    if (draining->heard && draining->kept_through > stop_at)
      draining->drop_tail(std::min(draining->count, draining->samples_in(draining->kept_through - stop_at)));
  }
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
    buffer = buffer_;
  }
  paused_ = false;
  if (!buffer) throw VoiceError("No recorded samples");

  // The stream is gone: nothing writes to the buffer any more, so it is written out as it is.
  bool full;
  {
    std::lock_guard lock(buffer->mutex);
    full = buffer->full;
    // The server starts handing sound on a while after the stream opens: the time between Record
    // and the first sound heard is silence in the file, so the recording keeps its length.
    std::vector<std::int16_t> lead;
    if (buffer->heard && buffer->first_heard > buffer->record_from)
      lead.assign(static_cast<std::size_t>(std::min(buffer->samples_in(buffer->first_heard - buffer->record_from),
                                                    buffer->cap - std::min(buffer->cap, buffer->count))),
                  0);
    auto parts = buffer->parts();
    parts.insert(parts.begin(), std::span<const std::int16_t>(lead));
    // The length is what the file holds.
    const std::uint64_t samples = buffer->count + lead.size();
    duration = channels == 0 || rate == 0 ? 0 : samples * 1000 / channels / rate;
    if (auto error = write_wav_file(path, parts, rate, channels)) throw VoiceError(*error);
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
