#include "platform/linux/pulse_audio_input.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace vantorel::platform {

namespace {

constexpr pa_usec_t kFragmentUsec = 40'000;  // 25 wake-ups a second: smooth, yet cheap

// Holds the threaded loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// One connection to the server with its own loop thread. Every libpulse call on
// the context must hold the loop's lock.
class Connection {
 public:
  Connection() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) throw AudioInputError("Cannot create the sound server loop");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Vantorel");
    if (!context_) {
      pa_threaded_mainloop_free(loop_);
      throw AudioInputError("Cannot create the sound server context");
    }
    pa_context_set_state_callback(context_, &Connection::on_state, loop_);
    // The server is never started on our behalf: with none running the user
    // gets a clear error.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      const std::string text = pa_strerror(pa_context_errno(context_));
      release();
      throw AudioInputError(text);
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
      release();
      throw AudioInputError("Cannot start the sound server loop");
    }
    running_ = true;
    std::string failure;
    {
      LoopLock lock(loop_);
      for (;;) {
        const pa_context_state_t s = pa_context_get_state(context_);
        if (s == PA_CONTEXT_READY) return;
        if (!PA_CONTEXT_IS_GOOD(s)) break;
        pa_threaded_mainloop_wait(loop_);
      }
      failure = error_text();
    }
    release();
    throw AudioInputError(failure);
  }

  ~Connection() { release(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  std::string error_text() const { return pa_strerror(pa_context_errno(context_)); }

  // Waits (lock held) until the operation has run its course or the connection
  // broke.
  void wait_for(pa_operation* op) {
    if (!op) throw AudioInputError(error_text());
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
        throw AudioInputError(error_text());
      }
      pa_threaded_mainloop_wait(loop_);
    }
    pa_operation_unref(op);
  }

 private:
  static void on_state(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  void release() {
    if (!loop_) return;
    if (running_) {
      pa_threaded_mainloop_lock(loop_);
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);
      running_ = false;
    } else {
      pa_context_disconnect(context_);
    }
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
    context_ = nullptr;
    loop_ = nullptr;
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool running_ = false;
};

AudioSource to_source(const pa_source_info& info) {
  AudioSource s;
  s.name = info.name ? info.name : "";
  s.description = info.description ? info.description : s.name;
  s.rate = info.sample_spec.rate;
  s.channels = info.sample_spec.channels;
  s.format_name = pa_sample_format_to_string(info.sample_spec.format);
  switch (info.sample_spec.format) {
    case PA_SAMPLE_S16NE:
      s.format = SampleFormat::S16;
      break;
    case PA_SAMPLE_FLOAT32NE:
      s.format = SampleFormat::F32;
      break;
    default:
      s.format = SampleFormat::Other;
      break;
  }
  return s;
}

struct SourceListing {
  pa_threaded_mainloop* loop;
  std::vector<AudioSource> sources;
  std::vector<std::string> monitors;
};

void on_source(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* listing = static_cast<SourceListing*>(userdata);
  if (eol != 0 || !info) {
    pa_threaded_mainloop_signal(listing->loop, 0);
    return;
  }
  // A monitor replays what an output plays; it is not a microphone.
  if (info->monitor_of_sink != PA_INVALID_INDEX) {
    listing->monitors.emplace_back(info->name ? info->name : "");
    return;
  }
  listing->sources.push_back(to_source(*info));
}

std::vector<AudioSource> list_sources(Connection& c) {
  SourceListing listing{c.loop(), {}, {}};
  LoopLock lock(c.loop());
  c.wait_for(pa_context_get_source_info_list(c.context(), &on_source, &listing));
  return std::move(listing.sources);
}

struct ServerInfo {
  pa_threaded_mainloop* loop;
  std::string default_source;
};

void on_server_info(pa_context*, const pa_server_info* info, void* userdata) {
  auto* out = static_cast<ServerInfo*>(userdata);
  if (info && info->default_source_name) out->default_source = info->default_source_name;
  pa_threaded_mainloop_signal(out->loop, 0);
}

class PulseCapture : public AudioCapture {
 public:
  PulseCapture(const AudioSource& source, AudioDataCallback on_data, AudioErrorCallback on_error)
      : on_data_(std::move(on_data)), on_error_(std::move(on_error)) {
    pa_sample_spec spec{};
    spec.format = pa_parse_sample_format(source.format_name.c_str());
    spec.rate = source.rate;
    spec.channels = static_cast<std::uint8_t>(source.channels);
    if (!pa_sample_spec_valid(&spec)) throw AudioInputError("Invalid sample format for " + source.name);
    frame_bytes_ = pa_frame_size(&spec);
    bytes_per_second_ = pa_bytes_per_second(&spec);

    LoopLock lock(connection_.loop());
    stream_ = pa_stream_new(connection_.context(), "Microphone", &spec, nullptr);
    if (!stream_) throw AudioInputError(connection_.error_text());
    pa_stream_set_state_callback(stream_, &PulseCapture::on_state, this);
    pa_stream_set_read_callback(stream_, &PulseCapture::on_read, this);

    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);  // every field "server's choice"...
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));  // ...but this one
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.name.c_str(), &attr, flags) < 0) {
      const std::string text = connection_.error_text();
      drop_stream();
      throw AudioInputError(text);
    }
    for (;;) {
      const pa_stream_state_t s = pa_stream_get_state(stream_);
      if (s == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(s) || !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_.context()))) {
        const std::string text = connection_.error_text();
        drop_stream();
        throw AudioInputError(text);
      }
      pa_threaded_mainloop_wait(connection_.loop());
    }
    ready_ = true;
  }

  ~PulseCapture() override { stop(); }

  void stop() override {
    LoopLock lock(connection_.loop());
    drop_stream();
  }

 private:
  static void on_state(pa_stream* s, void* self_ptr) {
    auto* self = static_cast<PulseCapture*>(self_ptr);
    pa_threaded_mainloop_signal(self->connection_.loop(), 0);
    if (!self->ready_ || PA_STREAM_IS_GOOD(pa_stream_get_state(s))) return;
    if (self->failed_.exchange(true)) return;
    if (self->on_error_) self->on_error_(self->connection_.error_text());
  }

  static void on_read(pa_stream* s, std::size_t, void* self_ptr) {
    auto* self = static_cast<PulseCapture*>(self_ptr);
    // The stream is one run of samples on the source's clock. Whatever is readable now was heard
    // by now at the latest, so the run cannot have begun later than now less everything it has
    // held so far; the earliest such bound over the wake-ups dates every sample, with no jumps
    // from the server's changing latency figures.
    const auto now = std::chrono::steady_clock::now();
    const auto bound = now - self->duration_of(self->total_ + pa_stream_readable_size(s));
    if (!self->dated_ || bound < self->start_) self->start_ = bound;
    self->dated_ = true;
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
      if (pa_stream_peek(s, &data, &bytes) < 0) return;
      if (bytes == 0) return;
      // A hole (NULL with a length) carries no samples; it only has to be
      // dropped, though its time has passed.
      if (data)
        self->deliver(static_cast<const std::uint8_t*>(data), bytes, self->start_ + self->duration_of(self->total_));
      self->total_ += bytes;
      pa_stream_drop(s);
    }
  }

  std::chrono::steady_clock::duration duration_of(std::size_t bytes) const {
    if (bytes_per_second_ == 0) return {};
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(bytes_per_second_)));
  }

  // Hands on whole frames only; a frame cut between two fragments waits for its
  // rest. `at` is when the first byte of `data` was captured.
  void deliver(const std::uint8_t* data, std::size_t bytes, std::chrono::steady_clock::time_point at) {
    if (!on_data_) return;
    if (!carry_.empty()) {
      const std::size_t need = frame_bytes_ - carry_.size();
      const std::size_t take = std::min(need, bytes);
      carry_.insert(carry_.end(), data, data + take);
      data += take;
      bytes -= take;
      if (carry_.size() < frame_bytes_) return;
      on_data_(carry_.data(), carry_.size(), carry_at_);
      carry_.clear();
      at += duration_of(take);
    }
    const std::size_t whole = bytes - bytes % frame_bytes_;
    if (whole > 0) on_data_(data, whole, at);
    carry_.assign(data + whole, data + bytes);
    carry_at_ = at + duration_of(whole);
  }

  // Lock held. Once the stream is gone no callback of ours can run again.
  void drop_stream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  Connection connection_;
  pa_stream* stream_ = nullptr;
  std::size_t frame_bytes_ = 1;
  std::size_t bytes_per_second_ = 0;
  std::size_t total_ = 0;  // bytes of the stream so far, holes included
  bool dated_ = false;
  std::chrono::steady_clock::time_point start_;  // when the stream's first sample was heard
  std::vector<std::uint8_t> carry_;
  std::chrono::steady_clock::time_point carry_at_;
  AudioDataCallback on_data_;
  AudioErrorCallback on_error_;
  bool ready_ = false;
  std::atomic<bool> failed_{false};
};

class PulseAudioInput : public AudioInput {
 public:
  std::vector<AudioSource> sources() override {
    Connection c;
    return list_sources(c);
  }

  std::optional<AudioSource> default_source() override {
    Connection c;
    ServerInfo info{c.loop(), {}};
    {
      LoopLock lock(c.loop());
      c.wait_for(pa_context_get_server_info(c.context(), &on_server_info, &info));
    }
    if (info.default_source.empty()) return std::nullopt;
    // The list leaves monitors out, so a monitor as the default finds nothing
    // here.
    for (auto& s : list_sources(c))
      if (s.name == info.default_source) return s;
    return std::nullopt;
  }

  std::unique_ptr<AudioCapture> open(const AudioSource& source, AudioDataCallback on_data,
                                     AudioErrorCallback on_error) override {
    return std::make_unique<PulseCapture>(source, std::move(on_data), std::move(on_error));
  }
};

}  // namespace

std::shared_ptr<AudioInput> make_pulse_audio_input() { return std::make_shared<PulseAudioInput>(); }

}  // namespace vantorel::platform
