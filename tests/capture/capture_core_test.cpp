#include "src/capture/capture_core.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "platform/fakes/fake_screen.h"
#include "src/core/base64.h"
#include "src/capture/capture_commands.h"
#include "src/capture/excluding_source.h"

namespace vantorel::capture {
namespace {

using platform::FakeScreen;
using platform::ScreenMonitor;
using Px = std::array<std::uint8_t, 4>;

Px at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

RgbaImage pixels_of(const CaptureResult& r) { return decode_png(base64_decode(r.data)); }

// A snapshot's time limit is generous unless a case waits for it to run out: on a loaded machine
// a healthy grab can take longer than a short limit.
CoreOptions quick(bool border = false, std::chrono::milliseconds snapshot_timeout = std::chrono::milliseconds(5000)) {
  CoreOptions o;
  o.snapshot_timeout = snapshot_timeout;
  o.border_supported = [border] { return border; };
  return o;
}

// Two monitors side by side; the second has its own colour and a marker in its top-left corner.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() : screen(3840, 1080, 0x102030) {
    screen.monitor_list = {{0, 0, 1920, 1080, true}, {1920, 0, 1920, 1080, false}};
    screen.fill({1920, 0, 1920, 1080}, 0xa0b0c0);
    screen.fill({1920, 0, 10, 10}, 0xff0000);
    screen.fill({1910, 0, 10, 10}, 0x00ff00);
  }
  testing::LogCapture log;
  FakeScreen screen;
};

TEST_F(CoreTest, ListsMonitorsWithNamesIdsAndScale) {
  screen.monitor_list.push_back({-1280, 0, 1280, 1024, false});
  screen.scale = 1.5;
  CaptureCore core(screen, quick());
  const auto list = core.list_monitors();
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].index, i);
    EXPECT_EQ(list[i].id, i);
    EXPECT_EQ(list[i].name, "Display " + std::to_string(i));
    EXPECT_FLOAT_EQ(list[i].scale_factor, 1.5f);
  }
  EXPECT_EQ(list[2].x, -1280);
  EXPECT_TRUE(list[0].is_primary);
  EXPECT_FALSE(list[1].is_primary);
}

TEST_F(CoreTest, WithoutAPrimaryFlagTheFirstMonitorIsPrimary) {
  screen.monitor_list[0].primary = false;
  CaptureCore core(screen, quick());
  const auto list = core.list_monitors();
  EXPECT_TRUE(list[0].is_primary);
  EXPECT_FALSE(list[1].is_primary);
}

TEST_F(CoreTest, MonitorListFailureIsTheCommandsError) {
  screen.monitors_error = "Cannot open display :99";
  CaptureCore core(screen, quick());
  try {
    core.list_monitors();
    FAIL();
  } catch (const CaptureError& e) {
    EXPECT_STREQ(e.what(), "Cannot open display :99");
  }
  try {
    core.capture_monitor_region(0, 0, 0, 10, 10, false);
    FAIL();
  } catch (const CaptureError& e) {
    EXPECT_STREQ(e.what(), "Failed to enumerate monitors: Cannot open display :99");
  }
}

// The second monitor's region is taken relative to its corner; a region past the right edge is
// cut there while the result still reports the size asked for.
TEST_F(CoreTest, RegionPastTheRightEdgeIsCutButReportsTheRequestedSize) {
  CaptureCore core(screen, quick());
  const auto r = core.capture_monitor_region(1, 1900, 1000, 100, 200, true);
  EXPECT_EQ(r.width, 100u);
  EXPECT_EQ(r.height, 200u);
  const auto img = pixels_of(r);
  EXPECT_EQ(img.width, 20u);
  EXPECT_EQ(img.height, 80u);
  EXPECT_EQ(at(img, 0, 0), (Px{0xa0, 0xb0, 0xc0, 255}));
  EXPECT_EQ(screen.fast_grabs(), 1);
  EXPECT_EQ(screen.plain_grabs(), 0);
}

// Both grab paths cut a negative start at the monitor's edge: the image holds only the part of
// the region on the monitor, never pixels from outside the region nor from the neighbour.
TEST_F(CoreTest, NegativeStartIsCutTheSameWayOnBothPaths) {
  CaptureCore core(screen, quick());
  const auto fast = pixels_of(core.capture_monitor_region(1, -5, -3, 20, 20, false));
  screen.fast_error = "no shared memory";
  const auto plain = pixels_of(core.capture_monitor_region(1, -5, -3, 20, 20, false));
  EXPECT_EQ(screen.plain_grabs(), 1);
  for (const auto* img : {&fast, &plain}) {
    EXPECT_EQ(img->width, 15u);
    EXPECT_EQ(img->height, 17u);
    EXPECT_EQ(at(*img, 0, 0), (Px{255, 0, 0, 255}));  // the marker at the monitor's corner
    EXPECT_EQ(at(*img, 10, 0), (Px{0xa0, 0xb0, 0xc0, 255}));
  }
  EXPECT_TRUE(fast.pixels == plain.pixels);
}

TEST_F(CoreTest, FastPathFailureFallsBackToThePlainGrab) {
  screen.fast_error = "XShmAttach failed";
  CaptureCore core(screen, quick());
  const auto r = core.capture_monitor_region(0, 1900, 0, 40, 10, false);
  const auto img = pixels_of(r);
  EXPECT_EQ(img.width, 20u);  // cut at the first monitor's edge like the fast path would
  EXPECT_EQ(at(img, 15, 5), (Px{0, 255, 0, 255}));
  EXPECT_TRUE(log.has("[ERROR] SnapshotHandler::start failed: XShmAttach failed"));
  EXPECT_TRUE(log.has("[WARN] [capture.display] Graphics Capture failed: XShmAttach failed \u2014 trying GDI"));
  EXPECT_TRUE(log.has("[INFO] [capture.display] GDI fallback at 1900,0 40x10"));
  EXPECT_EQ(screen.last_plain_rect().width, 20u);
}

// A failed read is an error, never a black picture passed off as a capture.
TEST_F(CoreTest, FailedPlainReadIsAnError) {
  screen.fast_error = "XShmAttach failed";
  screen.plain_error = "XGetImage failed: BadMatch";
  CaptureCore core(screen, quick());
  try {
    core.capture_monitor_region(0, 0, 0, 100, 100, false);
    FAIL();
  } catch (const CaptureError& e) {
    EXPECT_STREQ(e.what(), "BitBlt failed: XGetImage failed: BadMatch");
  }
}

// A snapshot that does not answer in time is stopped and its thread joined before the capture
// goes on with the fallback.
TEST_F(CoreTest, SnapshotGivenUpOnIsStoppedAndJoined) {
  screen.hang_fast = true;
  CaptureCore core(screen, quick(false, std::chrono::milliseconds(200)));
  const auto r = core.capture_monitor_region(0, 0, 0, 50, 50, false);
  EXPECT_EQ(screen.grabs_running(), 0);
  EXPECT_EQ(screen.plain_grabs(), 1);
  EXPECT_EQ(pixels_of(r).width, 50u);
  EXPECT_TRUE(log.has("[ERROR] Snapshot timeout after 5s"));
  EXPECT_TRUE(log.has("[WARN] [capture.display] Graphics Capture failed: Snapshot timeout after 5s \u2014 trying GDI"));
  EXPECT_FALSE(log.has_containing("SnapshotHandler::start failed"));
}

TEST_F(CoreTest, BorderErrorIsRetriedOnceWithTheDefaultMode) {
  screen.fast_error = "Toggling the capture border is not supported";
  screen.fast_error_is_border = true;
  CaptureCore core(screen, quick(/*border=*/true));
  core.capture_monitor_region(0, 0, 0, 8, 8, false);
  EXPECT_EQ(screen.fast_grabs(), 2);
  EXPECT_TRUE(log.has("[INFO] [capture.display] border error \u2014 retrying with system default"));

  FakeScreen other(100, 100);
  other.fast_error = "Toggling the capture border is not supported";
  other.fast_error_is_border = true;
  CaptureCore without_border(other, quick(/*border=*/false));
  without_border.capture_monitor_region(0, 0, 0, 8, 8, false);
  EXPECT_EQ(other.fast_grabs(), 1);

  // Only the kind of failure counts, never its wording.
  FakeScreen worded(100, 100);
  worded.fast_error = "the capture border of monitor 0";
  CaptureCore plain(worded, quick(/*border=*/true));
  plain.capture_monitor_region(0, 0, 0, 8, 8, false);
  EXPECT_EQ(worded.fast_grabs(), 1);
}

TEST_F(CoreTest, ErrorTexts) {
  CaptureCore core(screen, quick());
  const auto message = [&](auto&& f) {
    try {
      f();
    } catch (const CaptureError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { core.capture_monitor_region(2, 0, 0, 10, 10, false); }), "Monitor with id 2 not found");
  EXPECT_EQ(message([&] { core.capture_monitor_region(0, 0, 0, 0, 10, false); }),
            "GDI capture region has zero width or height");
  EXPECT_EQ(message([&] { capture_monitor(core, 2); }), "Monitor index out of range");
  screen.monitor_list.clear();
  EXPECT_EQ(message([&] { core.capture_fullscreen(); }), "No monitors found");
  EXPECT_EQ(message([&] { capture_all_monitors(core); }), "No monitors found");
  EXPECT_EQ(message([&] { capture_region(core, 0, 0, 5, 5, false); }), "No monitors found");
}

TEST_F(CoreTest, FullscreenTakesThePrimaryMonitor) {
  screen.monitor_list[0].primary = false;
  screen.monitor_list[1].primary = true;
  CaptureCore core(screen, quick());
  const auto r = core.capture_fullscreen();
  EXPECT_EQ(r.width, 1920u);
  EXPECT_EQ(at(pixels_of(r), 0, 0), (Px{255, 0, 0, 255}));
}

TEST_F(CoreTest, RegionIsTakenFromTheMonitorHoldingItsCorner) {
  screen.monitor_list = {{0, 0, 1000, 1080, true}, {1920, 0, 1920, 1080, false}};
  CaptureCore core(screen, quick());
  // Starts on the second monitor: relative to its corner.
  EXPECT_EQ(at(pixels_of(capture_region(core, 1921, 1, 4, 4, false)), 0, 0), (Px{255, 0, 0, 255}));
  // Near the first monitor's edge: cut there.
  EXPECT_EQ(pixels_of(capture_region(core, 990, 10, 20, 4, false)).width, 10u);
  // In the gap between the monitors: the first monitor, relative to its corner, which the
  // region does not touch at all.
  try {
    capture_region(core, 1500, 10, 4, 4, false);
    FAIL();
  } catch (const CaptureError& e) {
    EXPECT_STREQ(e.what(), "GDI capture region lies outside the monitor");
  }
  EXPECT_TRUE(log.has("[INFO] [capture.display] start monitor_id=0 region=4x4 at 1500,10"));
}

TEST_F(CoreTest, AllMonitorsAreStitched) {
  CaptureCore core(screen, quick());
  const auto r = capture_all_monitors(core);
  EXPECT_EQ(r.width, 3840u);
  EXPECT_EQ(r.height, 1080u);
  const auto img = pixels_of(r);
  EXPECT_EQ(at(img, 1915, 5), (Px{0, 255, 0, 255}));
  EXPECT_EQ(at(img, 1925, 5), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(img, 3000, 500), (Px{0xa0, 0xb0, 0xc0, 255}));
  EXPECT_TRUE(log.has("[INFO] Stitching 2 monitors. Bounding box: 3840x1080 at 0,0"));
}

TEST_F(CoreTest, LayoutsTooLargeForOneImageAreRefusedBeforeAnyGrab) {
  struct Case {
    std::vector<ScreenMonitor> monitors;
    const char* expected;
  };
  const std::vector<Case> cases{
      {{{-32768, -32768, 1920, 1080, true}, {32767, 32767, 1920, 1080, false}},
       "The monitors span 67455x66615 pixels, more than one image can hold (at most 268435456 pixels)"},
      {{{INT32_MIN, 0, 100, 100, true}, {INT32_MAX, 0, 4000000000u, 100, false}},
       "The monitors span 4294967295x100 pixels, more than one image can hold (at most 268435456 pixels)"},
  };
  for (const auto& c : cases) {
    screen.monitor_list = c.monitors;
    CaptureCore core(screen, quick());
    try {
      capture_all_monitors(core);
      ADD_FAILURE() << "no error";
    } catch (const CaptureError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
  EXPECT_EQ(screen.plain_grabs() + screen.fast_grabs(), 0);
}

// A monitor whose capture fails is left out and its area stays transparent.
TEST_F(CoreTest, AMonitorThatCannotBeCapturedStaysTransparent) {
  screen.monitor_list.push_back({3840, 0, 100, 100, false});  // beyond the screen: nothing to grab
  CaptureCore core(screen, quick());
  const auto img = pixels_of(capture_all_monitors(core));
  EXPECT_EQ(img.width, 3940u);
  EXPECT_EQ(at(img, 3900, 50), (Px{0, 0, 0, 0}));
  EXPECT_TRUE(log.has_containing("[ERROR] Failed to capture monitor 2: "));
}

// An excluded window at (100, 100), 50 x 50, drawn in white on the fake screen: withdrawing it
// shows the screen's own colour below, restoring draws it again.
class ExcludedWindow : public platform::CaptureExclusion {
 public:
  explicit ExcludedWindow(FakeScreen& screen) : screen_(screen) { screen_.fill(kWindow, 0xffffff); }

  std::function<void()> withdraw_excluded(const platform::ScreenRect& area) override {
    areas.push_back(area);
    if (platform::intersect(area, kWindow).width == 0) return {};
    screen_.fill(kWindow, 0x102030);
    ++withdrawn;
    return [this] {
      screen_.fill(kWindow, 0xffffff);
      ++restored;
    };
  }

  static constexpr platform::ScreenRect kWindow{100, 100, 50, 50};
  std::vector<platform::ScreenRect> areas;
  int withdrawn = 0;
  int restored = 0;

 private:
  FakeScreen& screen_;
};

TEST_F(CoreTest, ExcludedWindowsAreLeftOutOfBothGrabPathsAndComeBack) {
  ExcludedWindow window(screen);
  std::shared_ptr<platform::ScreenSource> unowned(&screen, [](platform::ScreenSource*) {});
  const auto excluding = excluding_windows(unowned, window);
  CaptureCore core(*excluding, quick());

  const auto fast = pixels_of(core.capture_monitor_region(0, 90, 90, 80, 80, false));
  EXPECT_EQ(at(fast, 35, 35), (Px{0x10, 0x20, 0x30, 255}));
  screen.fast_available = false;
  screen.fast_error = "no shared memory";
  const auto plain = core.plain_capture_region(90, 90, 80, 80);
  EXPECT_EQ(at(plain, 35, 35), (Px{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(window.withdrawn, window.restored);
  EXPECT_EQ(at(screen.picture(), 120, 120), (Px{255, 255, 255, 255}));

  // A grab that misses the window leaves it where it is.
  const int before = window.withdrawn;
  core.plain_capture_region(1000, 500, 10, 10);
  EXPECT_EQ(window.withdrawn, before);
  EXPECT_EQ(window.areas.back().x, 1000);
}

TEST_F(CoreTest, ExcludedWindowComesBackWhenTheGrabFails) {
  ExcludedWindow window(screen);
  std::shared_ptr<platform::ScreenSource> unowned(&screen, [](platform::ScreenSource*) {});
  const auto excluding = excluding_windows(unowned, window);
  CaptureCore core(*excluding, quick());
  screen.plain_error = "BadMatch";
  EXPECT_THROW(core.plain_capture_region(90, 90, 80, 80), CaptureError);
  EXPECT_EQ(window.withdrawn, 1);
  EXPECT_EQ(window.restored, 1);
  EXPECT_EQ(at(screen.picture(), 120, 120), (Px{255, 255, 255, 255}));
}

}  // namespace
}  // namespace vantorel::capture
