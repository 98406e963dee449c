// The GIF commands against a private Xvfb: real grabs, the real pointer, real timing.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "gif_read.h"
#include "platform/linux/x11_pointer.h"
#include "platform/linux/x11_screen.h"
#include "src/gif_recorder/gif_commands.h"
#include "tests/app/command_harness.h"
#include "tests/support/xvfb.h"
#include "tests/support/temp_dir.h"

// Xlib last: its macros clash with names in the test framework.
#include <X11/Xlib.h>
#undef None
#undef Bool

namespace vantorel {
namespace {

using namespace std::chrono_literals;

class GifX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::XvfbServer(640, 480);
    if (server_->running()) setenv("DISPLAY", server_->name().c_str(), 1);
    // A temporary folder of this process's own, so that other suites' recordings do not count.
    temp_ = new testing::TempDir("vantorel-gifx11");
    setenv("TMPDIR", temp_->str().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete temp_;
    temp_ = nullptr;
    unsetenv("TMPDIR");
  }
  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "Xvfb could not be started";
    server_->fill(0, 0, 640, 480, 0x20a040);
    h_.emplace([](CommandServices& s) {
      s.gif = {platform::make_x11_screen_source(server_->name()), platform::make_x11_pointer_source};
    });
  }
  void TearDown() override {
    if (h_) h_->call("cancel_gif_recording");
  }

  CommandReply call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return *h_->call(name, std::move(args));
  }
  std::vector<nlohmann::json> events(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : h_->windows.emitted())
      if (e.event == name) out.push_back(e.payload);
    return out;
  }
  // True once the recording has reported `count` frames.
  bool wait_for_frames(std::uint64_t count, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const auto progress = events("gif-record-progress");
      if (!progress.empty() && progress.back()["frame_count"].get<std::uint64_t>() >= count) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  static std::vector<std::filesystem::path> temp_entries(const std::string& prefix) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
  }

  static testing::XvfbServer* server_;
  static testing::TempDir* temp_;
  // Made once the display is known to be up: the screen source connects to it.
  std::optional<testing::CommandHarness> h_;
};
testing::XvfbServer* GifX11Test::server_ = nullptr;
testing::TempDir* GifX11Test::temp_ = nullptr;

TEST_F(GifX11Test, OneSecondAtTenFps) {
  Display* d = XOpenDisplay(server_->name().c_str());
  ASSERT_NE(d, nullptr);
  XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 150, 130);
  XSync(d, False);
  XCloseDisplay(d);

  const auto frames_before = temp_entries("gif_frames_").size();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(call("start_gif_recording", {{"region", {100, 100, 200, 120}}, {"fps", 10}}).ok);
  // A second's worth of frames, however long a busy machine takes to grab them.
  ASSERT_TRUE(wait_for_frames(10, 60s));
  const auto stop = call("stop_gif_recording");
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(stop.ok) << stop.body;
  const auto r = nlohmann::json::parse(stop.body);
  const std::uint64_t frames = r["frame_count"];
  EXPECT_GE(frames, 10u);
  // Grabs start a tenth of a second apart at the least, never faster.
  EXPECT_LE(frames, static_cast<std::uint64_t>(wall_ms.count()) / 100 + 1);
  EXPECT_EQ(r["width"], 200);
  EXPECT_EQ(r["height"], 120);
  EXPECT_EQ(r["duration_ms"], frames * 100);
  EXPECT_EQ(temp_entries("gif_frames_").size(), frames_before);

  const auto gif = gif_recorder::testing::read_gif(r["file_path"].get<std::string>());
  ASSERT_TRUE(gif.has_value());
  ASSERT_EQ(gif->frames.size(), frames);
  const auto& f = gif->frames.back();
  EXPECT_EQ(f.colour_at(5, 5), 0x20a040u);
  // Xvfb's default pointer is drawn around (150, 130): frame pixel (50, 30).
  int differing = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 40; x < 60; ++x) differing += f.colour_at(x, y) != 0x20a040u;
  EXPECT_GT(differing, 10);
  std::filesystem::remove(r["file_path"].get<std::string>());
}

TEST_F(GifX11Test, NoProgressWhilePausedAndCancelRemovesEverything) {
  const auto frames_before = temp_entries("gif_frames_").size();
  const auto gifs_before = temp_entries("gif_record_").size();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      call("start_gif_recording", {{"region", {{"x", 0}, {"y", 0}, {"width", 64}, {"height", 48}}}, {"fps", 20}}).ok);
  ASSERT_TRUE(wait_for_frames(3, 60s));
  ASSERT_TRUE(call("pause_gif_recording").ok);
  // Only the frame in hand when the pause came may still report, however slow it is.
  const auto at_pause = events("gif-record-progress").size();
  std::this_thread::sleep_for(1500ms);
  const auto paused = events("gif-record-progress");
  EXPECT_LE(paused.size(), at_pause + 1);
  ASSERT_TRUE(call("resume_gif_recording").ok);
  for (int i = 0; i < 6000 && events("gif-record-progress").size() == paused.size(); ++i)
    std::this_thread::sleep_for(10ms);
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const auto after = events("gif-record-progress");
  ASSERT_GT(after.size(), paused.size());
  // The paused stretch is left out of the clock: more than a second of it, even when the frame in
  // hand took half a second to finish.
  EXPECT_LT(after.back()["elapsed_ms"].get<std::int64_t>(), wall_ms.count() - 1000);
  EXPECT_GT(after.back()["frame_count"].get<std::uint64_t>(), paused.back()["frame_count"].get<std::uint64_t>());

  ASSERT_TRUE(call("cancel_gif_recording").ok);
  EXPECT_EQ(temp_entries("gif_frames_").size(), frames_before);
  EXPECT_EQ(temp_entries("gif_record_").size(), gifs_before);
  EXPECT_EQ(call("stop_gif_recording").body, "Not recording");
}

TEST_F(GifX11Test, ArgumentForms) {
  auto r = call("start_gif_recording", {{"region", {1, 2, 3}}, {"fps", 10}});
  EXPECT_EQ(
      r.body,
      "invalid args `region` for command `start_gif_recording`: invalid length 3, expected struct GifRegion with 4 "
      "elements");
  r = call("start_gif_recording", {{"region", "x"}, {"fps", 10}});
  EXPECT_EQ(r.body,
            "invalid args `region` for command `start_gif_recording`: invalid type: string \"x\", expected struct "
            "GifRegion");
  r = call("start_gif_recording", {{"region", {0, 0, 641, 10}}, {"fps", 10}});
  EXPECT_EQ(r.body, "Region 641x10 is larger than the screen (640x480)");
}

}  // namespace
}  // namespace vantorel
