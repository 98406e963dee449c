// Whole recordings of a private Xvfb screen with a private PulseAudio microphone, checked with
// ffprobe and by decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <thread>

#include "media_probe.h"
#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/pulse_audio_input.h"
#include "platform/linux/x11_frame_grabber.h"
#include "pulse_fixture.h"
#include "src/native_recorder/microphone.h"
#include "src/native_recorder/video_recorder.h"
#include "tests/support/xvfb.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Bool) would clash with the test library's names above.
#include <X11/Xlib.h>

namespace vantorel::native_recorder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One server is started on first use and shared by all tests in this process. What a test paints
// stays on the screen, so each paints the area it checks.
testing::XvfbServer& screen() {
  static testing::XvfbServer s(800, 600);
  return s;
}

// A recorder wired to the real grabber, encoder and microphone, with a sound daemon and folder of
// its own. The daemon is declared first so that it is up before the audio input is made.
struct Recording {
  testing::PulseDaemon pulse;
  testing::TempDir temp{"vantorel-recording"};
  const fs::path dir = temp.path();
  std::unique_ptr<VideoRecorder> recorder;

  Recording() {
    RecorderPlatform p;
    const std::string display = screen().name();
    // The display name is captured by value because the recorder calls this factory after the
    // constructor has returned.
    p.grabber = [display] { return platform::make_x11_frame_grabber(display); };
    p.encoder = platform::make_ffmpeg_mp4_encoder;
    p.microphone = microphone_access(platform::make_pulse_audio_input());
    p.temp_folder = dir;
    recorder = std::make_unique<VideoRecorder>(p);
  }
  // The recorder has to go first: it may still be writing to the folder and listening to the
  // daemon.
  ~Recording() { recorder.reset(); }

  // Records until a few frames are in, however slowly a loaded machine schedules the capture.
  void record_some_frames() {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (recorder->frame_count() < 3 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
    // A failure here leaves only this helper; the calling test goes on to stop the recorder.
    ASSERT_GE(recorder->frame_count(), 3u);
  }
};

void move_pointer(int x, int y) {
  Display* dpy = XOpenDisplay(screen().name().c_str());
  ASSERT_NE(dpy, nullptr);
  XWarpPointer(dpy, 0, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  // Waits until the server has handled the move, so a grab over another connection sees the
  // pointer in its new place.
  XSync(dpy, False);
  XCloseDisplay(dpy);
}

TEST(FrameGrabber, GrabsBottomRowFirstWithThePointerDrawnIn) {
  ASSERT_TRUE(screen().running());
  screen().fill(0, 0, 800, 600, 0x00ff00);
  screen().fill(0, 0, 800, 10, 0xff0000);  // a red band along the top
  // Well away from the top-left corner grabbed first, so the pointer cannot cover the pixels
  // checked there.
  move_pointer(700, 500);
  auto grabber = platform::make_x11_frame_grabber(screen().name());
  const platform::ScreenRect primary = grabber->primary_monitor();
  EXPECT_EQ(primary.width, 800u);
  EXPECT_EQ(primary.height, 600u);
  const platform::ScreenRect bounds = grabber->bounds();
  EXPECT_EQ(bounds.width, 800u);

  constexpr std::uint32_t w = 64, h = 64;
  const std::size_t row = w * 4;
  std::vector<std::uint8_t> up(row * h), down(row * h);
  grabber->grab({0, 0, w, h}, up.data(), static_cast<std::ptrdiff_t>(row));
  // Starting at the last row with a negative stride stores the picture upside down: picture row 0
  // lands in stored row 63 and picture row 63 in stored row 0.
  grabber->grab({0, 0, w, h}, down.data() + row * (h - 1), -static_cast<std::ptrdiff_t>(row));
  EXPECT_EQ(up[2], 255);                    // B,G,R: red at the top-left
  EXPECT_EQ(up[row * 20 + 1], 255);         // green below the band
  EXPECT_EQ(down[row * (h - 1) + 2], 255);  // stored last when bottom row first
  EXPECT_EQ(down[1], 255);

  // The server leaves the pointer out of grabs; the grabber draws it at its place.
  std::vector<std::uint8_t> around(row * h);
  // The area spans 668 to 731 across and 468 to 531 down, so the pointer at (700, 500) sits at its
  // centre.
  grabber->grab({668, 468, w, h}, around.data(), static_cast<std::ptrdiff_t>(row));
  int not_green = 0;
  for (std::size_t i = 0; i < around.size(); i += 4)
    if (!(around[i] == 0 && around[i + 1] == 255 && around[i + 2] == 0)) ++not_green;
  // The background is pure green, so other pixels must belong to the pointer. The count is loose
  // because its shape depends on the cursor in use.
  EXPECT_GT(not_green, 10);
  std::vector<std::uint8_t> away(row * h);
  grabber->grab({100, 100, w, h}, away.data(), static_cast<std::ptrdiff_t>(row));
  // Away from the pointer the picture must be untouched green.
  for (std::size_t i = 0; i < away.size(); i += 4) ASSERT_EQ(away[i + 1], 255) << i;
}

TEST(ScreenRecording, ThreeSecondsOfRegionWithMicrophone) {
  ASSERT_TRUE(screen().running());
  Recording rec;
  if (!rec.pulse.running()) GTEST_SKIP() << "no PulseAudio daemon";
  screen().fill(0, 0, 800, 600, 0x404040);
  screen().fill(100, 80, 320, 120, 0xff0000);   // red over
  screen().fill(100, 200, 320, 120, 0x0000ff);  // blue
  // The region starts at (100, 80), which puts the border between red and blue at row 200 - 80 =
  // 120 of the video.
  rec.recorder->start({100, 80, 320, 240}, 30, 23, "Test Microphone");
  std::this_thread::sleep_for(3s);
  const auto result = rec.recorder->stop();
  // The message is evaluated only if the check fails, and then audio_error holds a value to
  // dereference.
  EXPECT_FALSE(result.audio_error) << *result.audio_error;

  const auto p = testing::ffprobe(result.file_path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.errors, "");
  EXPECT_EQ(p.video["codec_name"], "h264");
  EXPECT_EQ(p.video["pix_fmt"], "yuv420p");
  EXPECT_EQ(p.video["width"], 320);
  EXPECT_EQ(p.video["height"], 240);
  // Every frame the recorder counted must be decodable from the file, and the count must still be
  // readable after stop.
  EXPECT_EQ(std::stoull(p.video["nb_read_frames"].get<std::string>()), rec.recorder->frame_count());
  EXPECT_NEAR(testing::rate_of(p.video["avg_frame_rate"]), 30.0, 3.0);
  // The container, the recorder's own result and the wall clock are separate measures; the first
  // two have to agree within 0.3 s.
  EXPECT_NEAR(p.duration, result.duration_ms / 1000.0, 0.3);
  EXPECT_EQ(p.audio["codec_name"], "aac");
  EXPECT_EQ(p.audio["sample_rate"], "48000");
  EXPECT_EQ(p.audio["channels"], 2);
  const auto sound = testing::decode_audio(result.file_path);
  EXPECT_NEAR(testing::tone_hz(sound.first_channel, sound.sample_rate), 1000.0, 20.0);
  // (160, 40) is screen point (260, 120) in the red, and (160, 200) is (260, 280) in the blue.
  EXPECT_TRUE(testing::red_over_blue(result.file_path, 160, 40, 200));
}

TEST(ScreenRecording, APauseLeavesItsTimeOut) {
  ASSERT_TRUE(screen().running());
  Recording rec;
  using Clock = std::chrono::steady_clock;
  // Without a microphone name the file must have no sound track at all, which the last check
  // confirms.
  rec.recorder->start({0, 0, 160, 128}, 30, 28, std::nullopt);
  // The clock starts with the first frame: a loaded machine may take a while to begin capturing.
  const auto give_up = Clock::now() + 60s;
  while (rec.recorder->frame_count() < 1 && Clock::now() < give_up) std::this_thread::sleep_for(5ms);
  const auto began = Clock::now();
  std::this_thread::sleep_for(1500ms);
  // Taken just before pause, as the matching time is taken just after resume, so the calls
  // themselves count as paused time.
  const auto paused = Clock::now();
  rec.recorder->pause();
  std::this_thread::sleep_for(1500ms);
  rec.recorder->resume();
  const auto resumed = Clock::now();
  std::this_thread::sleep_for(1500ms);
  const auto stopped = Clock::now();
  const auto result = rec.recorder->stop();
  // What ran outside the pause, as this thread saw it; the pause itself is left out of the file.
  const double expected_ms = std::chrono::duration<double, std::milli>((paused - began) + (stopped - resumed)).count();
  // About 3,000 ms are expected. With the pause left in it would be 4,500 ms, far outside the
  // tolerance of 400.
  EXPECT_NEAR(result.duration_ms, expected_ms, 400.0);
  const auto p = testing::ffprobe(result.file_path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_NEAR(p.duration, expected_ms / 1000.0, 0.4);
  EXPECT_TRUE(p.audio.is_null());
}

TEST(ScreenRecording, RegionReachingPastTheEdgeRecordsWhatIsOnScreen) {
  ASSERT_TRUE(screen().running());
  Recording rec;
  screen().fill(0, 0, 800, 600, 0x00ff00);
  // The region runs to (864, 664) on a screen of 800 by 600, so only its top-left 64 by 64 pixels
  // have a picture.
  rec.recorder->start({736, 536, 128, 128}, 30, 23, std::nullopt);  // half of it beyond the screen
  rec.record_some_frames();
  const auto result = rec.recorder->stop();
  const auto p = testing::ffprobe(result.file_path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  // The video keeps the requested size rather than shrinking to the visible part.
  EXPECT_EQ(p.video["width"], 128);
  const auto inside = testing::first_frame_pixel(result.file_path, 20, 20);
  // This is screen point (836, 636), beyond both edges. It must come out dark, while (20, 20) maps
  // to (756, 556) and shows the green.
  const auto beyond = testing::first_frame_pixel(result.file_path, 100, 100);
  EXPECT_GT(inside[1], 200);
  EXPECT_LT(beyond[1], 40);
}

TEST(ScreenRecording, DevicesAreTheMicrophonesAndAnUnusableOneIsReportedWithTheResult) {
  ASSERT_TRUE(screen().running());
  Recording rec;
  if (!rec.pulse.running()) GTEST_SKIP() << "no PulseAudio daemon";
  const auto devices = rec.recorder->audio_devices();
  EXPECT_NE(std::find(devices.begin(), devices.end(), "Test Microphone"), devices.end());
  EXPECT_NE(std::find(devices.begin(), devices.end(), "Wide Microphone"), devices.end());
  // PulseAudio also offers a monitor source for each output; these would record the computer's own
  // sound and must not be listed.
  for (const auto& d : devices) EXPECT_EQ(d.find("Monitor"), std::string::npos) << d;

  // start does not fail over the microphone. The recording goes on with pictures alone, and the
  // reason is handed over by stop.
  rec.recorder->start({0, 0, 128, 128}, 30, 23, "Wide Microphone");  // 24-bit samples
  rec.record_some_frames();
  const auto result = rec.recorder->stop();
  ASSERT_TRUE(result.audio_error);
  EXPECT_EQ(*result.audio_error, "Microphone unavailable: the device's sample format s24le is not supported");
  const auto p = testing::ffprobe(result.file_path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_GT(std::stoi(p.video["nb_read_frames"].get<std::string>()), 0);
}

// The recording runs in a process of its own so that SIGKILL can end it without any cleanup while
// the test lives on to inspect the file.
TEST(ScreenRecording, AProcessKilledMidRecordingLeavesAPlayableFile) {
  ASSERT_TRUE(screen().running());
  const testing::TempDir temp("vantorel-killed");
  const fs::path dir = temp.path();
  screen().fill(0, 0, 320, 240, 0x2080c0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The probe's standard output becomes the pipe, which is how the test learns when to kill it.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // These strings must outlive the spawn call, since args points into them.
  const std::string display = screen().name(), folder = dir.string();
  char* args[] = {const_cast<char*>(RECORDING_PROBE), const_cast<char*>(display.c_str()),
                  const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, RECORDING_PROBE, &actions, nullptr, args, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Once this copy is closed, read returns 0 when the probe exits early, and the loop below ends.
  close(out[1]);
  std::string said;  // the probe's log lines come first
  char buf[512];
  ssize_t got = 0;
  // Text is collected across reads because the message may arrive in pieces or together with log
  // lines.
  while (said.find("fragments written") == std::string::npos && (got = read(out[0], buf, sizeof buf)) > 0)
    said.append(buf, static_cast<std::size_t>(got));
  close(out[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_NE(said.find("fragments written"), std::string::npos) << said;
  // If the probe had ended by itself, the file would prove nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(status));

  std::string file;
  // The recorder picks the file name, so the test finds it by its extension.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".mp4") file = entry.path().string();
  ASSERT_FALSE(file.empty());
  const auto p = testing::ffprobe(file);
  EXPECT_EQ(p.exit_code, 0) << p.errors;
  // A cut-off tail must not even draw a complaint from ffprobe.
  EXPECT_EQ(p.errors, "");
  // At least the first second's fragment. Its frame count is not fixed: a recorder that stalls
  // on a busy machine drops frames to keep time.
  EXPECT_GE(std::stod(p.video.value("duration", "0")), 1.0) << p.video.dump();
  EXPECT_GE(std::stoi(p.video.value("nb_read_frames", "0")), 1);
}

}  // namespace
}  // namespace vantorel::native_recorder
