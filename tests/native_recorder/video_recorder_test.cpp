// The recorder's commands and session thread over a fake screen and encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fakes/fake_frame_grabber.h"
#include "platform/fakes/fake_video_encoder.h"
#include "src/native_recorder/video_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace vantorel::native_recorder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Events {
  std::mutex mutex;
  std::vector<std::pair<std::string, nlohmann::json>> list;
  std::vector<nlohmann::json> named(const std::string& name) {
    std::lock_guard lock(mutex);
    std::vector<nlohmann::json> out;
    for (const auto& [n, p] : list)
      if (n == name) out.push_back(p);
    return out;
  }
};

struct FakeMic : MicrophoneStream {};

struct Rig {
  testing::TempDir temp{"vantorel-recorder"};
  const fs::path dir = temp.path();
  platform::FakeFrameGrabberState screen;
  platform::FakeEncoderLog encoder;
  Events events;
  std::function<void(std::span<const float>, Clock::time_point)> mic_data;
  std::optional<std::string> mic_error;
  std::chrono::milliseconds mic_opening{0};  // how long the microphone takes to open
  std::unique_ptr<VideoRecorder> recorder;

  Rig() {
    RecorderPlatform p;
    p.grabber = platform::fake_frame_grabber_factory(screen);
    p.encoder = platform::fake_video_encoder_factory(encoder);
    p.emit = [this](const std::string& e, const nlohmann::json& j) {
      std::lock_guard lock(events.mutex);
      events.list.emplace_back(e, j);
    };
    p.temp_folder = dir;
    p.microphone.list = [] { return std::vector<std::string>{"Sine440", "Unknown"}; };
    p.microphone.open = [this](const std::string& name, MicrophoneFormat& f, auto on_data, auto) {
      if (mic_error) throw std::runtime_error(*mic_error);
      if (name != "Sine440") throw std::runtime_error("no input device named " + name);
      std::this_thread::sleep_for(mic_opening);
      f = {48'000, 1};
      mic_data = on_data;
      return std::make_unique<FakeMic>();
    };
    recorder = std::make_unique<VideoRecorder>(p);
  }
  ~Rig() { recorder.reset(); }
  // Waits (bounded) for a condition that the recording's threads bring about.
  template <typename F>
  bool eventually(F&& f, std::chrono::milliseconds limit = 3s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (f()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return f();
  }
  std::size_t frames_sent() {
    std::lock_guard lock(encoder.mutex);
    return encoder.frame_times.size();
  }
};

TEST(VideoRecorder, StartLogsAlignsAndCropsRelativeToThePrimaryMonitor) {
  testing::LogCapture log;
  Rig rig;
  rig.screen.primary = {1920, 0, 1280, 1024};
  rig.screen.bounds = {0, 0, 3200, 1080};
  rig.recorder->start({10, 20, 70, 100}, 30, 23, std::nullopt);
  EXPECT_TRUE(log.has("[INFO] Starting video recording: 30 fps, 64x96 at 10,20 (bitrate 12000000 bps, H.264)"));
  EXPECT_TRUE(log.has(
      "[INFO] [VIDEO DEBUG] start_video_recording received: x=10, y=20, width=70, height=100, fps=30, quality=23"));
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 2; }));
  const auto result = rig.recorder->stop();
  {
    std::lock_guard lock(rig.screen.mutex);
    EXPECT_EQ(rig.screen.last_rect.x, 1930);
    EXPECT_EQ(rig.screen.last_rect.y, 20);
    EXPECT_EQ(rig.screen.last_rect.width, 64u);
    EXPECT_EQ(rig.screen.last_rect.height, 96u);
  }
  ASSERT_EQ(rig.encoder.created.size(), 1u);
  EXPECT_EQ(rig.encoder.created[0].width, 64u);
  EXPECT_EQ(rig.encoder.created[0].height, 96u);
  EXPECT_FALSE(rig.encoder.created[0].audio);
  EXPECT_TRUE(rig.encoder.created[0].crash_safe);
  EXPECT_EQ(fs::path(result.file_path).parent_path(), rig.dir);
  EXPECT_EQ(fs::path(result.file_path).filename().string().rfind("recording_", 0), 0u);
  EXPECT_GT(result.file_size, 0u);
  EXPECT_EQ(rig.recorder->frame_count(), rig.frames_sent());
  EXPECT_FALSE(result.audio_error);
  EXPECT_FALSE(rig.recorder->is_recording());
}

TEST(VideoRecorder, QualityChoosesTheBitRate) {
  for (auto [quality, rate] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0, 20'000'000}, {18, 20'000'000}, {19, 12'000'000}, {23, 12'000'000}, {24, 6'000'000}, {28, 6'000'000}})
    EXPECT_EQ(bit_rate_for_quality(quality), rate) << quality;
}

TEST(VideoRecorder, RefusalsLeaveTheRecorderIdle) {
  Rig rig;
  struct Case {
    VideoRegion region;
    const char* error;
  };
  for (const Case& c :
       {Case{{0, 0, 63, 500}, "Region too small for video recording (minimum 64×64 pixels)."},
        Case{{0, 0, 500, 63}, "Region too small for video recording (minimum 64×64 pixels)."},
        Case{{-1, 0, 200, 200}, "The recording region must start inside the primary monitor (x and y from 0)."},
        Case{{0, -40, 200, 200}, "The recording region must start inside the primary monitor (x and y from 0)."},
        Case{{0, 0, 7680, 7680}, "Region 7680x7680 is larger than the screen (1920x1080)"},
        Case{{0, 0, 4294967295u, 64}, "Region 4294967295x64 is larger than the screen (1920x1080)"},
        Case{{2147483647, 0, 64, 64}, "The recording region lies outside the screen"},
        Case{{5000, 0, 64, 64}, "The recording region lies outside the screen"},
        Case{{0, 1080, 64, 64}, "The recording region lies outside the screen"}}) {
    try {
      rig.recorder->start(c.region, 30, 23, std::nullopt);
      FAIL() << "started";
    } catch (const RecorderError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_FALSE(rig.recorder->is_recording());
  }
  try {
    rig.recorder->stop();
    FAIL();
  } catch (const RecorderError& e) {
    EXPECT_STREQ(e.what(), "Not recording");
  }
  for (const std::uint32_t fps : {61u, 1'000'000u, 4294967295u}) {
    try {
      rig.recorder->start({0, 0, 64, 64}, fps, 23, std::nullopt);
      FAIL() << "started at " << fps;
    } catch (const RecorderError& e) {
      EXPECT_STREQ(e.what(), "The frame rate may be at most 60 FPS");
    }
  }
  EXPECT_TRUE(rig.encoder.created.empty());
  rig.recorder->cancel();                                    // nothing to cancel: fine
  rig.recorder->start({0, 0, 64, 64}, 0, 23, std::nullopt);  // a rate of 0 records at 1
  try {
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    FAIL();
  } catch (const RecorderError& e) {
    EXPECT_STREQ(e.what(), "Already recording");
  }
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
  rig.recorder->stop();
  EXPECT_EQ(rig.encoder.created.at(0).fps, 1u);
}

TEST(VideoRecorder, StopOnAStillScreenAnswersAtOnce) {
  Rig rig;
  // At 1 fps the capture sleeps a whole second between frames; the stop must not wait for it.
  rig.recorder->start({0, 0, 64, 64}, 1, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
  std::this_thread::sleep_for(50ms);
  const auto t0 = Clock::now();
  rig.recorder->stop();
  EXPECT_LT(Clock::now() - t0, 200ms);
}

TEST(VideoRecorder, PauseStopsTheClockAndFramesAndLaterFramesContinueTheTimeLine) {
  Rig rig;
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 3; }));
  rig.recorder->pause();
  rig.recorder->pause();               // a second pause changes nothing
  std::this_thread::sleep_for(100ms);  // let frames queued before the pause drain
  const auto frames_at_pause = rig.recorder->frame_count();
  std::int64_t last_before = 0;
  {
    std::lock_guard lock(rig.encoder.mutex);
    last_before = rig.encoder.frame_times.back();
  }
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(rig.recorder->frame_count(), frames_at_pause);
  const auto paused = rig.events.named("video-recording-progress");
  ASSERT_GE(paused.size(), 2u);
  EXPECT_TRUE(paused.back()["is_paused"].get<bool>());
  EXPECT_EQ(paused.back()["elapsed_ms"], paused[paused.size() - 2]["elapsed_ms"]);
  rig.recorder->resume();
  ASSERT_TRUE(rig.eventually([&] { return rig.recorder->frame_count() > frames_at_pause + 1; }));
  const auto result = rig.recorder->stop();
  std::lock_guard lock(rig.encoder.mutex);
  const std::size_t first_after = static_cast<std::size_t>(frames_at_pause);
  ASSERT_GT(rig.encoder.frame_times.size(), first_after);
  // The 400 ms pause leaves no gap in the time line.
  EXPECT_LT(rig.encoder.frame_times[first_after] - last_before, 2'000'000);
  EXPECT_LT(result.duration_ms, 400u + 3000u);
}

TEST(VideoRecorder, StopWhilePausedEndsTheClockAtThePauseAndTheNextRecordingRunsUnpaused) {
  Rig rig;
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
  const auto t0 = Clock::now();
  rig.recorder->pause();
  std::this_thread::sleep_for(500ms);
  const auto result = rig.recorder->stop();
  EXPECT_LT(result.duration_ms, static_cast<std::uint64_t>((Clock::now() - t0) / 1ms));
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  EXPECT_FALSE(rig.recorder->is_paused());
  ASSERT_TRUE(rig.eventually([&] { return rig.recorder->frame_count() >= 2; }));
  rig.recorder->stop();
}

TEST(VideoRecorder, FailuresOfTheSessionReachTheEventAndTheStopAnswer) {
  {
    testing::LogCapture log;
    Rig rig;
    rig.encoder.create_error = "no H.264 here";
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    ASSERT_TRUE(rig.eventually([&] { return !rig.recorder->is_recording(); }));
    ASSERT_TRUE(rig.eventually([&] { return !rig.events.named("video-recording-error").empty(); }));
    EXPECT_EQ(rig.events.named("video-recording-error")[0], "New handler error: no H.264 here");
    EXPECT_TRUE(log.has("[ERROR] Video recording platform error: New handler error: no H.264 here"));
  }
  {
    Rig rig;  // closing errors are reported, not swallowed
    rig.encoder.finish_error = "disk full";
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
    try {
      rig.recorder->stop();
      FAIL();
    } catch (const RecorderError& e) {
      EXPECT_STREQ(e.what(), "Video recording failed: Could not complete the recording: disk full");
    }
  }
  {
    Rig rig;  // every picture refused by the encoder: no file is left, and stop says so
    rig.encoder.frame_error = "refused";
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    ASSERT_TRUE(rig.eventually([&] { return rig.recorder->frame_count() >= 2; }));
    try {
      rig.recorder->stop();
      FAIL();
    } catch (const RecorderError& e) {
      EXPECT_STREQ(e.what(), "Video recording failed: no data captured");
    }
    EXPECT_TRUE(fs::is_empty(rig.dir));
  }
  {
    Rig rig;  // no picture: no file, and no success
    rig.screen.grab_error = "grab failed";
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    ASSERT_TRUE(rig.eventually([&] { return !rig.events.named("video-recording-error").empty(); }));
    EXPECT_EQ(rig.events.named("video-recording-error")[0], "grab failed");
    EXPECT_FALSE(rig.recorder->is_recording());
  }
}

// A stop that arrives while a start is under way never leaves a recording that nothing can stop.
TEST(VideoRecorder, StopRacingAStartLeavesNoRecordingBehind) {
  Rig rig;
  for (int round = 0; round < 20; ++round) {
    std::string started = "ok", stopped = "ok";
    std::thread starter([&] {
      try {
        rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
      } catch (const RecorderError& e) {
        started = e.what();
      }
    });
    std::thread stopper([&] {
      try {
        rig.recorder->stop();
      } catch (const RecorderError& e) {
        stopped = e.what();
      }
    });
    starter.join();
    stopper.join();
    ASSERT_EQ(started, "ok") << round;
    if (rig.recorder->is_recording()) {
      ASSERT_TRUE(rig.eventually([&] { return rig.recorder->frame_count() >= 1; }));
      EXPECT_NO_THROW(rig.recorder->stop()) << round;
    } else {
      // The stop came after the start and ended the recording.
      EXPECT_TRUE(stopped == "ok" || stopped.rfind("Video recording failed", 0) == 0) << stopped;
    }
    EXPECT_FALSE(rig.recorder->is_recording()) << round;
  }
}

TEST(VideoRecorder, AnUnfinishedFileIsAnErrorAndTheLateThreadLeavesTheNextRecordingAlone) {
  Rig rig;
  rig.recorder->stop_timeout = 100ms;
  rig.encoder.frame_error = std::nullopt;
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
  {
    // Hold the encoder so finishing cannot happen within the stop's wait.
    std::unique_lock hold(rig.encoder.mutex);
    try {
      rig.recorder->stop();
      ADD_FAILURE() << "an unfinished file passed";
    } catch (const RecorderError& e) {
      EXPECT_STREQ(e.what(), "Video recording failed: the recording did not finish in time");
    }
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  }
  std::this_thread::sleep_for(200ms);  // the first recording's thread has ended by now
  EXPECT_TRUE(rig.recorder->is_recording());
  rig.recorder->stop_timeout = 5s;
  rig.recorder->stop();
}

TEST(VideoRecorder, TheDurationIsWhatTheFileHoldsNotTheTimeTheStopTook) {
  Rig rig;
  // Completing the file takes a while, as draining the encoders and rewriting the file does on a
  // busy machine; none of it is recording.
  rig.encoder.finish_time = 1s;
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 5; }));
  const auto result = rig.recorder->stop();
  std::lock_guard lock(rig.encoder.mutex);
  const auto& times = rig.encoder.frame_times;
  // First frame to the end of the last, in 100-ns units.
  const std::int64_t plays = times.back() - times.front() + 10'000'000 / 30;
  EXPECT_EQ(result.duration_ms, static_cast<std::uint64_t>(plays / 10'000)) << times.size() << " frames";
}

// The region picker's window can still be on the screen when Record follows the choice at once:
// the first picture waits until the display server no longer shows one of our windows over the
// whole region, and a window that never leaves holds it up only for a while.
TEST(VideoRecorder, TheFirstPictureWaitsForThePickerToLeave) {
  for (const auto leaves_after : {150ms, 10'000ms}) {
    Rig rig;
    const auto start = Clock::now();
    std::atomic<int> asked{0};
    RecorderPlatform p;
    p.grabber = platform::fake_frame_grabber_factory(rig.screen);
    p.encoder = platform::fake_video_encoder_factory(rig.encoder);
    p.temp_folder = rig.dir;
    p.picker_wait = 400ms;
    p.own_window_over = [&](const platform::ScreenRect& r) {
      ++asked;
      EXPECT_EQ(r.width, 64u);
      return Clock::now() - start < leaves_after;
    };
    rig.recorder = std::make_unique<VideoRecorder>(p);
    rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
    ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
    rig.recorder->stop();
    std::lock_guard lock(rig.screen.mutex);
    const auto first = rig.screen.grab_times.front() - start;
    EXPECT_GT(asked.load(), 1);
    if (leaves_after < 1s) {
      EXPECT_GE(first, leaves_after);
      EXPECT_LT(first, 390ms);
    } else {
      EXPECT_GE(first, 400ms);
    }
  }
}

TEST(VideoRecorder, CancelRemovesTheFile) {
  Rig rig;
  rig.recorder->start({0, 0, 64, 64}, 30, 23, std::nullopt);
  ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
  rig.recorder->cancel();
  EXPECT_FALSE(rig.recorder->is_recording());
  ASSERT_TRUE(rig.eventually([&] { return fs::is_empty(rig.dir); }));
}

TEST(VideoRecorder, MicrophoneSamplesReachTheEncoderAndItsFailureComesWithTheResult) {
  {
    testing::LogCapture log;
    Rig rig;
    // A sound server takes a while to open a stream; its rate (not the default 44.1 kHz) dates
    // the sound.
    rig.mic_opening = 100ms;
    rig.recorder->start({0, 0, 64, 64}, 30, 23, "Sine440");
    ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1 && rig.mic_data; }));
    Clock::time_point first_grab;
    {
      std::lock_guard lock(rig.screen.mutex);
      first_grab = rig.screen.grab_times.front();
    }
    // A server that starts late hands its first tenth of a second on in one burst, 0.3 s after
    // the first picture, and then the next tenth paced: the sound began 0.11 s after the picture.
    std::vector<float> tenth(4800, 0.0f);
    tenth[0] = 0.5f;
    tenth[1] = -0.5f;
    tenth[2] = 2.0f;
    std::this_thread::sleep_until(first_grab + 300ms);
    rig.mic_data(tenth, {});
    std::this_thread::sleep_until(first_grab + 310ms);
    rig.mic_data(std::vector<float>(4800, 0.0f), {});
    // Stopped once pictures run well past the sound.
    ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 15; }));
    const auto result = rig.recorder->stop();
    EXPECT_FALSE(result.audio_error);
    EXPECT_TRUE(log.has("[INFO] Audio device: Sine440, sample_rate: 48000, channels: 1"));
    EXPECT_TRUE(rig.encoder.created[0].audio);
    EXPECT_EQ(rig.encoder.created[0].sample_rate, 48'000u);
    EXPECT_EQ(rig.encoder.created[0].channels, 1u);
    std::lock_guard lock(rig.encoder.mutex);
    const auto& audio = rig.encoder.audio;
    // The samples sit under the picture they were heard with, after silence: within a few
    // milliseconds of the wake-ups' own timing.
    const auto heard = std::find(audio.begin(), audio.end(), std::int16_t{16383});
    ASSERT_NE(heard, audio.end());
    const auto at = heard - audio.begin();
    EXPECT_NEAR(static_cast<double>(at), 0.110 * 48'000, 0.008 * 48'000);
    EXPECT_TRUE(std::all_of(audio.begin(), heard, [](std::int16_t v) { return v == 0; }));
    EXPECT_EQ(std::vector<std::int16_t>(heard, heard + 3), (std::vector<std::int16_t>{16383, -16383, 32767}));
    // The microphone fell silent: the sound still lasts as long as the pictures.
    const auto& times = rig.encoder.frame_times;
    const std::int64_t plays = times.back() - times.front() + 10'000'000 / 30;
    EXPECT_NEAR(static_cast<double>(audio.size()), plays * 48'000.0 / 1e7, 1.0);
  }
  {
    Rig rig;
    rig.recorder->start({0, 0, 64, 64}, 30, 23, "Headset");
    ASSERT_TRUE(rig.eventually([&] { return rig.frames_sent() >= 1; }));
    const auto result = rig.recorder->stop();
    ASSERT_TRUE(result.audio_error);
    EXPECT_EQ(*result.audio_error, "Microphone unavailable: no input device named Headset");
    // The audio stream stays on, at the default format, with no samples.
    EXPECT_TRUE(rig.encoder.created[0].audio);
    EXPECT_EQ(rig.encoder.created[0].sample_rate, 44'100u);
    EXPECT_EQ(rig.encoder.created[0].channels, 2u);
    EXPECT_EQ(to_json(result)["audio_error"], "Microphone unavailable: no input device named Headset");
  }
  Rig rig;
  EXPECT_EQ(rig.recorder->audio_devices(), (std::vector<std::string>{"Sine440", "Unknown"}));
}

}  // namespace
}  // namespace vantorel::native_recorder
