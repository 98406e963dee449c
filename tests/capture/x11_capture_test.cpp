// The capture path against a real X server: Xvfb with two monitors side by side.
#include <dirent.h>
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/log_capture.h"
#include "platform/linux/x11_screen.h"
#include "src/core/base64.h"
#include "src/capture/capture_commands.h"
#include "src/capture/capture_core.h"
#include "tests/support/xvfb.h"

namespace vantorel::capture {
namespace {

using Px = std::array<std::uint8_t, 4>;

// One server for the whole process, started by the first call; its width holds two 1920-pixel
// monitors side by side.
testing::XvfbServer& server() {
  static testing::XvfbServer s(3840, 1080);
  return s;
}

Px at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Undoes the base64 and PNG steps. The decoded image carries the size really captured, which can
// be smaller than the width and height in the result.
RgbaImage pixels_of(const CaptureResult& r) { return decode_png(base64_decode(r.data)); }

// Linux lists one directory entry per thread here; the dot entries are skipped, and the count is 0
// if the directory cannot be opened.
std::size_t thread_count() {
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// The X11 source with its fast path refused, to drive the fallback.
class PlainOnly : public platform::ScreenSource {
 public:
  // Keeps only a reference, so the wrapped source must outlive this object.
  explicit PlainOnly(platform::ScreenSource& inner) : inner_(inner) {}
  std::vector<platform::ScreenMonitor> monitors() override { return inner_.monitors(); }
  double scale_factor() override { return inner_.scale_factor(); }
  platform::ScreenRect bounds() override { return inner_.bounds(); }
  RgbaImage grab_fast(const platform::ScreenRect&, std::stop_token) override {
    throw platform::ScreenError("fast path refused by the test");
  }
  // Goes to the real source, so both paths read the same screen and their pixels can be compared.
  RgbaImage grab_plain(const platform::ScreenRect& r) override { return inner_.grab_plain(r); }
  bool fast_path_available() override { return false; }

 private:
  platform::ScreenSource& inner_;
};

class X11Capture : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, which share this picture and only read it. Later fills
  // cover earlier ones, so the small marks must be painted after the monitor backgrounds.
  static void SetUpTestSuite() {
    auto& s = server();
    if (!s.running()) return;
    // LEFT owns the screen's output, so the server reports exactly the two monitors.
    s.xrandr("--setmonitor LEFT 1920/508x1080/286+0+0 screen");
    // The geometry gives pixels/millimetres for each side, then the offset; "none" means the
    // monitor has no output of its own.
    s.xrandr("--setmonitor RIGHT 1920/508x1080/286+1920+0 none");
    s.fill(0, 0, 3840, 1080, 0x203040);
    s.fill(0, 0, 1920, 1080, 0x336699);
    s.fill(1920, 0, 1920, 1080, 0xcc8844);
    s.fill(100, 200, 50, 40, 0xff0000);
    s.fill(3830, 500, 10, 10, 0x00ff00);  // touches the right edge of the screen
  }

  void SetUp() override {
    // A skip here also keeps the test body from running, so no test dereferences a source that was
    // never created.
    if (!server().running()) GTEST_SKIP() << "Xvfb could not be started";
    source = platform::make_x11_screen_source(server().name());
  }

  CoreOptions options() {
    CoreOptions o;
    o.border_supported = [] { return true; };
    return o;
  }

  testing::LogCapture log;
  std::shared_ptr<platform::ScreenSource> source;
};

TEST_F(X11Capture, ListsTheTwoMonitorsFromRandR) {
  CaptureCore core(*source, options());
  const auto list = core.list_monitors();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].x, 0);
  EXPECT_EQ(list[1].x, 1920);
  EXPECT_EQ(list[1].width, 1920u);
  EXPECT_EQ(list[1].height, 1080u);
  // The name is built from the index, not from the RIGHT label given to xrandr.
  EXPECT_EQ(list[1].name, "Display 1");
  EXPECT_TRUE(list[0].is_primary);
  EXPECT_FALSE(list[1].is_primary);
  EXPECT_FLOAT_EQ(list[0].scale_factor, 1.0f);
}

// Pixels come back with the painted colours and full alpha: the server's fourth byte is 0.
TEST_F(X11Capture, PaintedColoursAreReadBackOpaque) {
  CaptureCore core(*source, options());
  // The region starts at 90,190, so the red block at 100,200 begins at 10,10 in the image; being
  // 50 wide, it has ended by x 60.
  const auto img = pixels_of(core.capture_monitor_region(0, 90, 190, 100, 100, false));
  ASSERT_EQ(img.width, 100u);
  EXPECT_EQ(at(img, 0, 0), (Px{0x33, 0x66, 0x99, 255}));
  EXPECT_EQ(at(img, 10, 10), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(img, 60, 10), (Px{0x33, 0x66, 0x99, 255}));
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) ASSERT_EQ(img.pixels[i], 255) << i;
  EXPECT_TRUE(log.has_containing("[capture.display] Graphics Capture OK"));
}

TEST_F(X11Capture, RegionPastTheRightEdgeIsCutOnBothPaths) {
  CaptureCore core(*source, options());
  PlainOnly plain_source(*source);
  CaptureCore plain(plain_source, options());
  // Monitor 1 starts at 1920, so the region begins at screen x 3820 and only 20 of its 300 columns
  // exist. The result still reports the requested 300, while the PNG is 20 wide.
  const auto fast = core.capture_monitor_region(1, 1900, 495, 300, 20, true);
  const auto fallback = plain.capture_monitor_region(1, 1900, 495, 300, 20, true);
  EXPECT_EQ(fast.width, 300u);
  EXPECT_EQ(fallback.width, 300u);
  const auto a = pixels_of(fast), b = pixels_of(fallback);
  ASSERT_EQ(a.width, 20u);
  ASSERT_EQ(a.height, 20u);
  EXPECT_TRUE(a.pixels == b.pixels);
  EXPECT_EQ(at(a, 0, 0), (Px{0xcc, 0x88, 0x44, 255}));
  // Image point 15,10 is screen point 3835,505, inside the green mark.
  EXPECT_EQ(at(a, 15, 10), (Px{0, 255, 0, 255}));
  EXPECT_TRUE(log.has("[INFO] [capture.display] GDI fallback at 3820,495 300x20"));
}

TEST_F(X11Capture, NegativeStartIsCutTheSameWayOnBothPaths) {
  PlainOnly plain_source(*source);
  CaptureCore core(*source, options()), plain(plain_source, options());
  // Ten columns and ten rows lie before the monitor's origin, leaving 20x20. The columns at screen
  // x 1910 to 1919 do exist, but they belong to the first monitor and must not appear.
  const auto a = pixels_of(core.capture_monitor_region(1, -10, -10, 30, 30, false));
  const auto b = pixels_of(plain.capture_monitor_region(1, -10, -10, 30, 30, false));
  EXPECT_EQ(a.width, 20u);
  EXPECT_EQ(a.height, 20u);
  EXPECT_TRUE(a.pixels == b.pixels);
  EXPECT_EQ(at(a, 0, 0), (Px{0xcc, 0x88, 0x44, 255}));  // the second monitor, not the first
}

// Grabs asked for outside the screen never reach the server as invalid requests.
TEST_F(X11Capture, GrabsOutsideTheScreenAreErrorsNotCrashes) {
  EXPECT_THROW(source->grab_plain({4000, 0, 10, 10}), platform::ScreenError);
  EXPECT_THROW(source->grab_fast({0, 2000, 10, 10}, {}), platform::ScreenError);
  // Only columns 3835 to 3839 and rows 0 to 4 are on the screen, hence 5x5.
  const auto cut = source->grab_plain({3835, -5, 100, 10});
  EXPECT_EQ(cut.width, 5u);
  EXPECT_EQ(cut.height, 5u);
  CaptureCore core(*source, options());
  // An ordinary capture on the same source shows that it still works after the refused grabs.
  EXPECT_EQ(pixels_of(core.capture_monitor_region(0, 1910, 0, 5, 5, false)).width, 5u);
}

TEST_F(X11Capture, AllMonitorsAreStitchedSideBySide) {
  CaptureCore core(*source, options());
  const auto r = capture_all_monitors(core);
  EXPECT_EQ(r.width, 3840u);
  EXPECT_EQ(r.height, 1080u);
  const auto img = pixels_of(r);
  EXPECT_EQ(at(img, 120, 210), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(img, 1919, 0), (Px{0x33, 0x66, 0x99, 255}));
  EXPECT_EQ(at(img, 1920, 0), (Px{0xcc, 0x88, 0x44, 255}));
  EXPECT_EQ(at(img, 3835, 505), (Px{0, 255, 0, 255}));
}

TEST_F(X11Capture, SnapshotThreadsEndWithTheirCapture) {
  CaptureCore core(*source, options());
  // A first capture before the baseline lets threads that start once and stay be counted in it;
  // only threads left behind by the loop can then raise the number.
  core.capture_fullscreen();
  const std::size_t before = thread_count();
  for (int i = 0; i < 5; ++i) core.capture_monitor_region(1, 0, 0, 64, 64, false);
  EXPECT_EQ(thread_count(), before);
}

TEST_F(X11Capture, ScaleFactorFollowsTheDesktopsDpi) {
  // The scale is relative to 96 dpi, so 144 gives 1.5.
  server().set_resources("Xft.dpi:\t144\n");
  double seen = 0;
  // A fresh thread opens a fresh connection, which reads the resources as they are now.
  std::thread([&] { seen = source->scale_factor(); }).join();
  // The server is shared with the other tests, so the setting is replaced before the check.
  server().set_resources("");
  EXPECT_DOUBLE_EQ(seen, 1.5);
}

}  // namespace
}  // namespace vantorel::capture
