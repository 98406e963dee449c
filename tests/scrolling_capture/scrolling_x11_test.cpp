// The window list and the scrolling capture against fixture windows on a private Xvfb server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "fixture_window.h"
#include "platform/fakes/fake_window_host.h"
#include "platform/linux/x11_desktop_windows.h"
#include "src/core/base64.h"
#include "src/core/png_codec.h"
#include "src/scrolling_capture/scrolling_capture.h"
#include "src/scrolling_capture/window_list.h"
#include "synthetic.h"
#include "tests/support/xvfb.h"

namespace vantorel::scrolling {
namespace {

using namespace std::chrono_literals;
using testing::FixtureOptions;
using testing::FixtureWindow;

// The server starts on first use and is shared by the tests of this process, so each test has to
// take down its own windows. The coordinates used below assume the 1280 x 800 screen.
testing::XvfbServer& server() {
  static testing::XvfbServer s(1280, 800);
  return s;
}

class X11Scrolling : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no test sees the null desktop
    // pointer.
    if (!server().running()) GTEST_SKIP() << "Xvfb could not be started";
    desktop = platform::make_x11_desktop_windows(server().name());
  }
  std::shared_ptr<platform::DesktopWindows> desktop;
};

// The fixture windows carry this process's id, so the list should report the test binary's own
// name for them, in lower case.
std::string own_exe_name() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink does not terminate the buffer, so its return value gives the length; a failure yields
  // an empty name.
  std::string path(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  // Without a slash the search gives npos, and adding 1 wraps to 0, which keeps the whole string.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // The unsigned char parameter matters because tolower is undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

// Each rejected window differs from an accepted one in a single property, so a wrong title in the
// list points at the rule that let it through. The window without a pid is still expected.
TEST_F(X11Scrolling, ListsOnlyWindowsWorthOffering) {
  auto opts = [](std::string title) {
    FixtureOptions o;
    o.title = std::move(title);
    o.width = 400;
    o.height = 300;
    return o;
  };
  FixtureOptions small = opts("Small");
  small.height = 150;
  FixtureOptions utility = opts("Utility");
  utility.utility = true;
  FixtureOptions skip = opts("Skip taskbar");
  skip.skip_taskbar = true;
  FixtureOptions unmapped = opts("Unmapped");
  unmapped.map = false;
  FixtureOptions iconic = opts("Iconic");
  iconic.iconic = true;
  FixtureOptions popup = opts("Popup");
  popup.override_redirect = true;
  FixtureOptions blank = opts("   ");
  FixtureOptions no_pid = opts("No pid");
  no_pid.set_pid = false;

  // Windows are raised as they are mapped, so creation order is stacking order and the list is
  // expected from the top down: the front window, then "No pid" as the last of the group between,
  // then this one.
  FixtureWindow back(server().name(), opts("Back"));
  FixtureWindow w_small(server().name(), small), w_utility(server().name(), utility), w_skip(server().name(), skip),
      w_unmapped(server().name(), unmapped), w_iconic(server().name(), iconic), w_popup(server().name(), popup),
      w_blank(server().name(), blank), w_no_pid(server().name(), no_pid);
  FixtureWindow front(server().name(), opts("Front \xC3\xA9t\xC3\xA9"));

  const auto list = get_open_windows(*desktop);
  std::vector<std::string> titles;
  for (const auto& w : list) titles.push_back(w.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Front \xC3\xA9t\xC3\xA9", "No pid", "Back"}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].hwnd, front.id());
  EXPECT_EQ(list[0].process_name, own_exe_name());
  EXPECT_EQ(list[0].width, 400);
  EXPECT_EQ(list[0].height, 300);
  EXPECT_EQ(list[1].process_name, "window.exe");  // no process and no class
}

// The page is kept beside the window as the expected result; the window sits behind a pointer
// because it can be neither copied nor moved.
struct PageRun {
  std::unique_ptr<FixtureWindow> window;
  platform::RgbaImage page;
};

// A 320 x 470 window: a 400-row view of a noise page between a 40-row header and a 30-row footer,
// 58 rows per wheel notch (an overlap on the coarse search's grid, which noise needs).
PageRun page_window(std::int32_t x, std::int32_t y, std::uint32_t notches = 10) {
  PageRun r;
  // Ten notches give 400 + 580 = 980 rows, so the last notch ends exactly at the bottom of the
  // page.
  r.page = testing::noise(320, 400 + notches * 58, 31);
  FixtureOptions o;
  o.title = "Long page";
  o.x = x;
  o.y = y;
  o.width = 320;
  o.height = 470;
  o.page = r.page;
  o.header = 40;
  o.footer = 30;
  o.rows_per_notch = 58;
  r.window = std::make_unique<FixtureWindow>(server().name(), o);
  return r;
}

// Runs one whole capture with a session of its own and undoes the PNG and base64 encoding, so
// callers can compare pixels. A capture error is thrown through to the test.
platform::RgbaImage capture(platform::DesktopWindows& desktop, std::int64_t id) {
  platform::FakeWindowHost windows;
  CaptureSession session;
  ScrollingCaptureEnv env{desktop, windows, session, png_capture_result, 100ms};
  ScrollingCaptureArgs args;
  args.hwnd = id;
  args.scroll_delay_ms = 120;  // generous: the fixture must redraw before the next grab, also on a busy machine
  const CaptureResult r = start_scrolling_capture(env, args);
  return decode_png(vantorel::base64_decode(r.data));
}

TEST_F(X11Scrolling, ScrolledWindowComesBackAsTheWholePage) {
  PageRun run = page_window(100, 80);
  const platform::RgbaImage got = capture(*desktop, run.window->id());
  EXPECT_EQ(got.width, run.page.width);
  EXPECT_EQ(got.height, run.page.height);
  EXPECT_TRUE(got.pixels == run.page.pixels);
}

TEST_F(X11Scrolling, CoveredAndOffScreenPartsComeOutRight) {
  // The page hangs over the screen's bottom edge and a window that keeps itself on top covers
  // its left side; the window's own pixels are read, not the screen's.
  PageRun run = page_window(900, 500, 6);
  FixtureOptions cover;
  cover.title = "Cover";
  cover.x = 860;
  cover.y = 520;
  cover.width = 120;
  cover.height = 300;
  cover.fill = 0xff00ff;
  // The capture raises its target, which would uncover it; a cover that raises itself every few
  // milliseconds goes back on top.
  cover.keep_on_top = true;
  FixtureWindow on_top(server().name(), cover);
  const platform::RgbaImage got = capture(*desktop, run.window->id());
  EXPECT_EQ(got.height, run.page.height);
  EXPECT_TRUE(got.pixels == run.page.pixels);
}

TEST_F(X11Scrolling, WindowThatIsGoneFailsClearly) {
  std::int64_t id = 0;
  {
    // The window is destroyed at the end of this block, which leaves an id that was valid a moment
    // ago.
    FixtureWindow gone(server().name(), FixtureOptions{});
    id = gone.id();
  }
  platform::FakeWindowHost windows;
  CaptureSession session;
  // No encoder is needed because both calls have to fail before there is an image to encode.
  ScrollingCaptureEnv env{*desktop, windows, session, nullptr, 0ms};
  ScrollingCaptureArgs args;
  args.hwnd = id;
  EXPECT_THROW(start_scrolling_capture(env, args), ScrollingCaptureError);
  args.hwnd = -1;
  EXPECT_THROW(start_scrolling_capture(env, args), ScrollingCaptureError);
}

}  // namespace
}  // namespace vantorel::scrolling
