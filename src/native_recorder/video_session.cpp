// One recording's thread: microphone, encoder, the two pumps and the paced capture loop, then the
// wind-down that completes the file and reports the outcome.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "src/core/log.h"
#include "src/core/vocabulary.h"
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

// The sound's side of the file. The file's zero is the first picture; the microphone starts later
// (opening it takes a while) and hands its sound on later than it heard it. So the first block is
// placed by when it was heard, with silence before it or its head cut, and after that every sample
// follows the one before, as the microphone's own clock counts them.
struct SoundTrack {
  Clock::time_point session_start;
  std::int64_t zero_hns = 0;                     // the first picture's recording time
  std::atomic<std::uint64_t> sent{0};            // samples the encoder took, silence included
  std::atomic<std::uint64_t> limit{UINT64_MAX};  // no sample beyond the last picture's end
  std::atomic<bool> heard{false};                // the microphone has delivered
};

// Hands samples to the encoder up to the track's limit; the encoder's lock is held.
void send_sound(platform::VideoEncoder& encoder, SoundTrack& track, std::span<const std::int16_t> samples) {
  const std::uint64_t sent = track.sent.load();
  const std::uint64_t limit = track.limit.load();
  if (sent >= limit) return;
  if (samples.size() > limit - sent) samples = samples.first(static_cast<std::size_t>(limit - sent));
  if (samples.empty()) return;
  encoder.send_audio(samples);
  track.sent += samples.size();
}

// How much sound the pump holds back before placing it: enough wake-ups of the sound server to
// find the one that handed its sound on soonest.
constexpr std::int64_t kPlacementHoldNs = 1'000'000'000;

void audio_pump(AudioFeed& feed, EncoderSlot& slot, SessionAccess& session, SoundTrack& track,
                const MicrophoneFormat& format) {
  bool reported_drop = false;
  bool reported_failure = false;
  std::vector<std::int16_t> pcm;
  // Until placed: the sound so far, and the earliest its first sample can have been heard. Each
  // block came no sooner than its last sample was heard, so every block bounds the start from
  // above, and the tightest bound is the truth but for the server's own least delay.
  bool placed = false;
  std::vector<std::int16_t> held;
  std::int64_t first_heard_ns = INT64_MAX;
  std::uint64_t skip = 0;  // samples heard before the first picture, still to cut
  const std::size_t channels = std::max<std::uint16_t>(format.channels, 1);
  const auto rate = static_cast<std::int64_t>(std::max<std::uint32_t>(format.sample_rate, 1));

  const auto send = [&](std::span<const std::int16_t> samples, std::size_t silence_before) {
    std::lock_guard lock(slot.mutex);
    if (!slot.encoder) return;
    try {
      if (silence_before > 0) send_sound(*slot.encoder, track, std::vector<std::int16_t>(silence_before, 0));
      const std::size_t cut = static_cast<std::size_t>(std::min<std::uint64_t>(skip, samples.size()));
      skip -= cut;
      send_sound(*slot.encoder, track, samples.subspan(cut));
    } catch (const platform::EncoderError& e) {
      // Sound is best effort: the pictures go on. Once in the log is enough for a recording.
      if (!reported_failure) write_log("WARN", std::string("Microphone samples could not be encoded: ") + e.what());
      reported_failure = true;
    }
  };
  const auto place = [&] {
    placed = true;
    track.heard = true;
    const std::int64_t at_hns = first_heard_ns / 100 - static_cast<std::int64_t>(session.paused_total_ms()) * 10'000;
    const std::int64_t frames = sound_lead_frames(at_hns, track.zero_hns, format.sample_rate);
    std::size_t lead = 0;
    if (frames > 0)
      lead = static_cast<std::size_t>(frames) * channels;
    else
      skip = static_cast<std::uint64_t>(-frames) * channels;
    write_log("INFO", "Sound starts " + std::to_string(frames * 1000 / rate) + " ms after the first frame");
    send(held, lead);
    held.clear();
    held.shrink_to_fit();
  };

  while (auto block = feed.pop()) {
    if (session.paused()) {
      feed.recycle(std::move(block->samples));
      continue;
    }
    to_s16(block->samples, pcm);
    if (block->silence_before > 0) {
      if (!reported_drop)
        write_log("WARN", "Microphone samples dropped while the encoder was busy; filled with silence");
      reported_drop = true;
    }
    if (!placed) {
      held.insert(held.end(), block->silence_before, 0);
      const auto before = static_cast<std::int64_t>(held.size() / channels);
      held.insert(held.end(), pcm.begin(), pcm.end());
      const std::int64_t since_start =
          std::chrono::duration_cast<std::chrono::nanoseconds>(block->captured_at - track.session_start).count();
      first_heard_ns = std::min(first_heard_ns, since_start - before * 1'000'000'000 / rate);
      const auto held_ns = static_cast<std::int64_t>(held.size() / channels) * 1'000'000'000 / rate;
      if (held_ns >= kPlacementHoldNs) place();
    } else {
      send(pcm, block->silence_before);
    }
    feed.recycle(std::move(block->samples));
  }
  // A recording shorter than the hold places what it has.
  if (!placed && !held.empty()) place();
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
  std::int64_t length_hns(std::uint32_t fps) const {
    if (!first) return 0;
    return std::max<std::int64_t>(last - *first, 0) + kHnsPerSecond / fps;
  }
  std::uint64_t length_ms(std::uint32_t fps) const { return static_cast<std::uint64_t>(length_hns(fps) / 10'000); }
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
  const auto asked = Clock::now();
  grabber.grab(clip, frame.pixels.data() + top_row_offset, -static_cast<std::ptrdiff_t>(row_bytes));
  // The picture is the screen as the server read it, somewhere between the request and the
  // reply: a busy server can take tens of milliseconds to answer.
  const auto taken = asked + (Clock::now() - asked) / 2;
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(taken - run.session_start).count();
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
    // Slots a late wake-up missed are skipped, not caught up: a burst of grabs would all show the
    // screen of now, crowded into the file's next ticks, and push the pictures after them late
    // against their sound.
    while (next <= now) next += period;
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
  SoundTrack sound;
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
    // The picker's window may still be over the region when the start comes straight after the
    // choice: the first picture waits until the display server no longer shows it there.
    if (platform.own_window_over) {
      const auto give_up = Clock::now() + platform.picker_wait;
      bool waited = false;
      while (Clock::now() < give_up && platform.own_window_over(clip)) {
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (waited)
        write_log("INFO", "First frame waited " + std::to_string(since_ms(run->session_start)) +
                              " ms for the region picker to leave");
    }
    // The first picture is taken at once: opening the microphone and the encoder takes a while,
    // and meanwhile the windows around the recording appear and keep the display server busy.
    Grabbed first = grab_frame(*run, session, *grabber, clip, top_row_offset, stride, frames, Clock::now());
    sound.session_start = run->session_start;
    sound.zero_hns = first.frame.time_hns;

    if (run->audio_device) {
      try {
        if (!platform.microphone.open) throw std::runtime_error("no audio input on this system");
        mic = platform.microphone.open(
            *run->audio_device, format,
            [&feed, &session, &format](std::span<const float> samples, Clock::time_point) {
              // Dated by its arrival: the server's latency figure is not to be trusted while a
              // source starts, but a block never arrives before its sound was heard.
              const auto frames = samples.size() / std::max<std::uint16_t>(format.channels, 1);
              const auto length = std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * 1'000'000'000 /
                                                           std::max<std::uint32_t>(format.sample_rate, 1));
              if (!session.paused()) feed.push(samples, Clock::now() - length);
            },
            [](const std::string& text) { std::fprintf(stderr, "Audio stream error: %s\n", text.c_str()); });
        // The pump dates the sound by the microphone's own rate and channels, known only once it
        // is open; what arrives meanwhile waits in the feed.
        audio_thread = std::thread([&] { audio_pump(feed, slot, session, sound, format); });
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
  // then the encoder completes the file. The sound ends where the last picture does.
  const auto wind_down = Clock::now();
  const std::uint64_t sound_target =
      frames_for(span.length_hns(run->fps), format.sample_rate) * std::max<std::uint16_t>(format.channels, 1);
  const bool sound_expected = mic && !error;
  if (sound_expected) {
    sound.limit = sound_target;
    // What the server still holds was heard under the last pictures: it is waited for, briefly.
    const auto give_up = Clock::now() + std::chrono::milliseconds(600);
    while (sound.sent.load() < sound_target && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  mic.reset();
  feed.close();
  if (audio_thread.joinable()) audio_thread.join();
  if (sound_expected) {
    // A microphone that fell silent early still leaves a sound track as long as the pictures.
    std::lock_guard lock(slot.mutex);
    const std::uint64_t sent = sound.sent.load();
    if (slot.encoder && sent < sound_target) {
      if (sound.heard)
        write_log("INFO", "Sound ended " +
                              std::to_string((sound_target - sent) / std::max<std::uint16_t>(format.channels, 1) *
                                             1000 / std::max<std::uint32_t>(format.sample_rate, 1)) +
                              " ms before the last frame; filled with silence");
      try {
        send_sound(*slot.encoder, sound, std::vector<std::int16_t>(sound_target - sent, 0));
      } catch (const platform::EncoderError&) {
        // The pictures are complete without it.
      }
    }
  }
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
    const std::uint64_t sound_ms = per_second == 0 ? 0 : sound.sent.load() * 1000 / per_second;
    run->recorded_ms = std::max(span.length_ms(run->fps), sound_ms);
  }
  session.finish_run(run);
}

}  // namespace vantorel::native_recorder
