// One recording's thread: microphone, encoder, the two pumps and the paced capture loop, then the
// wind-down that completes the file and reports the outcome.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "src/lib/log.h"
#include "src/lib/vocabulary.h"
#include "src/native_recorder/encoder_feed.h"
#include "src/native_recorder/frame_channel.h"
#include "src/native_recorder/run.h"

namespace vantorel::native_recorder {

namespace {

using Clock = std::chrono::steady_clock;

// The encoder shared by the pumps; empty until created and after it is closed.
struct EncoderSlot {
  std::mutex mutex;
  std::unique_ptr<platform::VideoEncoder> encoder;
};

}  // namespace

// The recording's thread reaches the recorder's shared state only through this door.
class SessionAccess {
 public:
  explicit SessionAccess(VideoRecorder& r) : r_(r) {}
  const RecorderPlatform& platform() const { return r_.platform_; }
  bool paused() const { return r_.is_paused_.load(); }
  std::uint64_t paused_total_ms() const { return r_.paused_total_ms_.load(); }
  void count_frame() { ++r_.frame_count_; }
  void release_flag(const std::shared_ptr<Run>& run) { r_.release_flag(run); }
  void finish_run(const std::shared_ptr<Run>& run) { r_.finish_run(run); }
  void progress_loop(std::shared_ptr<Run> run) { r_.progress_loop(std::move(run)); }

 private:
  VideoRecorder& r_;
};

namespace {

void frame_pump(FrameChannel& frames, EncoderSlot& slot) {
  bool reported = false;
  while (auto f = frames.pop()) {
    {
      std::lock_guard lock(slot.mutex);
      if (slot.encoder) {
        try {
          slot.encoder->send_frame(f->pixels, f->time_hns);
        } catch (const platform::EncoderError& e) {
          // The next frame is tried as usual; one line is enough to explain a gap.
          if (!reported) write_log("WARN", std::string("Video frame not encoded: ") + e.what());
          reported = true;
        }
      }
    }
    frames.give_back(std::move(f->pixels));
  }
}

// `sent` counts the samples the encoder took, silence included: the sound's length in the file.
void audio_pump(AudioFeed& feed, EncoderSlot& slot, SessionAccess& session, std::uint64_t& sent) {
  bool reported_drop = false;
  bool reported_failure = false;
  std::vector<std::int16_t> pcm;
  while (auto block = feed.pop()) {
    if (session.paused()) {
      feed.recycle(std::move(block->samples));
      continue;
    }
    to_s16(block->samples, pcm);
    {
      std::lock_guard lock(slot.mutex);
      if (slot.encoder) {
        try {
          // Blocks the audio thread could not hand over become silence of the same length, so
          // the sound that follows stays under its pictures.
          if (block->silence_before > 0) {
            if (!reported_drop)
              write_log("WARN", "Microphone samples dropped while the encoder was busy; filled with silence");
            reported_drop = true;
            const std::vector<std::int16_t> silence(block->silence_before, 0);
            slot.encoder->send_audio(silence);
            sent += silence.size();
          }
          slot.encoder->send_audio(pcm);
          sent += pcm.size();
        } catch (const platform::EncoderError& e) {
          // Sound is best effort: the pictures go on. Once in the log is enough for a recording.
          if (!reported_failure) write_log("WARN", std::string("Microphone samples could not be encoded: ") + e.what());
          reported_failure = true;
        }
      }
    }
    feed.recycle(std::move(block->samples));
  }
}

std::int64_t since_ms(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// The times of the first and the last frame handed to the encoder, in 100-ns units.
struct FrameSpan {
  std::optional<std::int64_t> first;
  std::int64_t last = 0;
  void add(std::int64_t t) {
    if (!first) first = t;
    last = t;
  }
  // The file starts at its first frame and ends one frame period after its last.
  std::uint64_t length_ms(std::uint32_t fps) const {
    if (!first) return 0;
    const std::int64_t span_hns = std::max<std::int64_t>(last - *first, 0) + kHnsPerSecond / fps;
    return static_cast<std::uint64_t>(span_hns / 10'000);
  }
};

// A picture taken in its schedule slot: when the slot began, and the picture with its place in
// the recording.
struct Grabbed {
  Clock::time_point slot;
  RecorderFrame frame;
};

Grabbed grab_frame(Run& run, SessionAccess& session, platform::FrameGrabber& grabber, const platform::ScreenRect& clip,
                   std::size_t top_row_offset, std::size_t row_bytes, FrameChannel& frames, Clock::time_point slot) {
  RecorderFrame frame{frames.take_buffer(), 0};
  grabber.grab(clip, frame.pixels.data() + top_row_offset, -static_cast<std::ptrdiff_t>(row_bytes));
  const auto since_start =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - run.session_start).count();
  frame.time_hns = recording_time_hns(since_start, session.paused_total_ms());
  return {slot, std::move(frame)};
}

// Paces the grabs at the frame rate until the stop message comes, starting with `first`, taken
// before the encoder was ready. Waiting on the stop between frames (not only when a frame
// arrives) lets a stop on a still screen answer at once.
// The grab writes the picture bottom row first (a negative stride from its top row), the order the
// encoder takes, so no pass over the pixels is spent turning it over.
void capture_loop(Run& run, SessionAccess& session, platform::FrameGrabber& grabber, const platform::ScreenRect& clip,
                  std::size_t top_row_offset, std::size_t row_bytes, FrameChannel& frames, FrameSpan& span,
                  Grabbed first) {
  FrameGate gate(run.fps);
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / run.fps);
  const auto hns = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100;
  };
  const auto hand_on = [&](RecorderFrame& frame) {
    const std::int64_t time_hns = frame.time_hns;
    if (frames.try_push(frame)) {
      if (!span.first)
        write_log("INFO", "First frame " + std::to_string(since_ms(run.session_start)) + " ms into the start");
      span.add(time_hns);
      session.count_frame();
    } else {
      frames.give_back(std::move(frame.pixels));
    }
  };
  if (gate.accept(hns(first.slot)))
    hand_on(first.frame);
  else
    frames.give_back(std::move(first.frame.pixels));
  auto next = first.slot + period;
  for (;;) {
    {
      std::unique_lock lock(run.mutex);
      if (run.changed.wait_until(lock, next, [&] { return run.stop_requested; })) return;
    }
    // A frame's arrival is its slot in the schedule: a late wake-up must not make the next,
    // punctual frame look too soon.
    const auto slot_time = next;
    const auto now = Clock::now();
    next += period;
    // Late frames are caught up; only after a long stall does the rhythm start over.
    if (now - next > 4 * period) next = now + period;
    if (session.paused()) continue;
    if (!gate.accept(hns(slot_time))) continue;
    Grabbed g = grab_frame(run, session, grabber, clip, top_row_offset, row_bytes, frames, slot_time);
    hand_on(g.frame);
  }
}

void remove_outputs(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + ".remux.mp4", ec);
}

}  // namespace

void run_recording(VideoRecorder& recorder, std::shared_ptr<Run> run) {
  SessionAccess session(recorder);
  const RecorderPlatform& platform = session.platform();
  std::thread ticker([&session, run] { session.progress_loop(run); });
  run->session_start = Clock::now();

  std::optional<std::string> error;
  std::optional<std::string> audio_error;
  std::uint64_t frames_written = 0;
  FrameSpan span;
  std::uint64_t audio_samples = 0;  // written by the audio pump until it is joined
  MicrophoneFormat format;
  const std::uint32_t width = run->region.width, height = run->region.height;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  EncoderSlot slot;
  AudioFeed feed;
  FrameChannel frames(stride * height);
  std::unique_ptr<platform::FrameGrabber> grabber;
  std::unique_ptr<MicrophoneStream> mic;
  std::thread audio_thread, frame_thread;

  try {
    if (!platform.grabber) throw platform::ScreenError("Screen capture is not available");
    grabber = run->grabber ? std::move(run->grabber) : platform.grabber();
    const platform::ScreenRect primary = grabber->primary_monitor();
    // Clamp the crop box to the screen; what lies beyond the edge stays black.
    const std::int64_t left = std::int64_t{primary.x} + run->region.x;
    const std::int64_t top = std::int64_t{primary.y} + run->region.y;
    const platform::ScreenRect wanted{static_cast<std::int32_t>(std::min<std::int64_t>(left, INT32_MAX)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(top, INT32_MAX)), width, height};
    const platform::ScreenRect clip = platform::intersect(wanted, grabber->bounds());
    if (clip.width == 0 || clip.height == 0)
      throw platform::ScreenError("The recording region lies outside the screen");
    // The clip's top row, counted from the picture's top, sits that many rows above the last.
    const std::size_t top_row_offset = (height - 1 - static_cast<std::size_t>(clip.y - wanted.y)) * stride +
                                       static_cast<std::size_t>(clip.x - wanted.x) * 4;
    // The first picture is taken at once: opening the microphone and the encoder takes a while,
    // and meanwhile the windows around the recording appear and keep the display server busy.
    Grabbed first = grab_frame(*run, session, *grabber, clip, top_row_offset, stride, frames, Clock::now());

    if (run->audio_device) {
      try {
        if (!platform.microphone.open) throw std::runtime_error("no audio input on this system");
        audio_thread = std::thread([&] { audio_pump(feed, slot, session, audio_samples); });
        mic = platform.microphone.open(
            *run->audio_device, format,
            [&feed, &session](std::span<const float> samples) {
              if (!session.paused()) feed.push(samples);
            },
            [](const std::string& text) { std::fprintf(stderr, "Audio stream error: %s\n", text.c_str()); });
        write_log("INFO", "Audio device: " + *run->audio_device + ", sample_rate: " +
                              std::to_string(format.sample_rate) + ", channels: " + std::to_string(format.channels));
      } catch (const std::exception& e) {
        // The recording goes on without sound; the reason is kept for the result.
        mic.reset();
        format = MicrophoneFormat{};
        audio_error = std::string("Microphone unavailable: ") + e.what();
        write_log("WARN", *audio_error);
      }
    }

    frame_thread = std::thread([&] { frame_pump(frames, slot); });

    platform::VideoEncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = run->fps;
    settings.bit_rate = run->bit_rate;
    settings.audio = run->audio_device.has_value();
    settings.sample_rate = format.sample_rate;
    settings.channels = format.channels;
    settings.audio_bit_rate = 192'000;
    settings.crash_safe = true;
    try {
      auto encoder = platform.encoder(settings, run->output_path);
      std::lock_guard lock(slot.mutex);
      slot.encoder = std::move(encoder);
    } catch (const std::exception& e) {
      throw platform::ScreenError(std::string("New handler error: ") + e.what());
    }
    write_log("INFO", "Video encoder ready " + std::to_string(since_ms(run->session_start)) + " ms into the start");
    capture_loop(*run, session, *grabber, clip, top_row_offset, stride, frames, span, std::move(first));
  } catch (const std::exception& e) {
    error = e.what();
  }

  // Wind down: the microphone first (its callback feeds the audio pump), then both pumps drain,
  // then the encoder completes the file.
  const auto wind_down = Clock::now();
  mic.reset();
  feed.close();
  if (audio_thread.joinable()) audio_thread.join();
  frames.close();
  if (frame_thread.joinable()) frame_thread.join();
  {
    std::lock_guard lock(slot.mutex);
    if (slot.encoder) {
      try {
        slot.encoder->finish();
      } catch (const platform::EncoderError& e) {
        if (!error) error = std::string("Could not complete the recording: ") + e.what();
      }
      frames_written = slot.encoder->frames_written();
      slot.encoder.reset();
    }
  }
  write_log("INFO", "Recording completed " + std::to_string(since_ms(wind_down)) + " ms after the capture ended");
  grabber.reset();
  bool cancelled = false;
  {
    std::lock_guard lock(run->mutex);
    cancelled = run->cancelled;
  }
  if (cancelled) remove_outputs(run->output_path);

  session.release_flag(run);
  if (error) {
    write_log("ERROR", "Video recording platform error: " + *error);
    if (platform.emit) platform.emit(std::string(events::kVideoRecordingError), nlohmann::ordered_json(*error));
  } else {
    write_log("INFO", "Video recording platform session finished successfully");
  }
  {
    std::lock_guard lock(run->mutex);
    run->ticker_stop = true;
    run->changed.notify_all();
  }
  ticker.join();
  {
    std::lock_guard lock(run->mutex);
    run->error = error;
    run->audio_error = audio_error;
    run->frames_written = frames_written;
    // The file plays as long as its longer stream.
    const std::uint64_t per_second = std::uint64_t{format.sample_rate} * std::max<std::uint16_t>(format.channels, 1);
    const std::uint64_t sound_ms = per_second == 0 ? 0 : audio_samples * 1000 / per_second;
    run->recorded_ms = std::max(span.length_ms(run->fps), sound_ms);
  }
  session.finish_run(run);
}

}  // namespace vantorel::native_recorder
