// The capture command over fake windows: the guard against two captures, cancel, the desktop
// put back afterwards, and the encoded result.
#include "src/scrolling_capture/scrolling_capture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/fakes/fake_desktop_windows.h"
#include "platform/fakes/fake_window_host.h"
#include "src/core/base64.h"
#include "src/core/png_codec.h"
#include "synthetic.h"

namespace vantorel::scrolling {
namespace {

using namespace std::chrono_literals;

// The value also appears as text in the expected "activate 4242" operations, so the two must
// change together.
constexpr std::int64_t kTarget = 4242;

// The desktop entry's callbacks hold this object's address and env is built from its members, so a
// Fixture has to stay where it was constructed. The env member comes after the ones it is built
// from because members are initialised in declaration order.
struct Fixture {
  platform::FakeDesktopWindows desktop;
  platform::FakeWindowHost windows;
  CaptureSession session;
  testing::ScrolledWindow page;
  ScrollingCaptureEnv env{desktop, windows, session, png_capture_result, 0ms};

  explicit Fixture(bool minimized = false) {
    // 400 + 12 * 58 is 1096 rows: after the first view, exactly twelve whole steps reach the end,
    // so no shorter last scroll occurs.
    page.page = testing::noise(160, 400 + 12 * 58, 5);
    page.header = testing::solid(160, 24, 0xeeeeee);
    page.footer = testing::solid(160, 16, 0x111111);
    page.view = 400;
    page.rows_per_step = 58;
    platform::DesktopWindow info;
    info.id = kTarget;
    info.viewable = !minimized;
    info.minimized = minimized;
    info.title = "Long page";
    // The client height is the sum of its parts, 24 header, 400 view and 16 footer rows, and must
    // follow them when one changes.
    info.client = platform::ScreenRect{30, 40, 160, 440};
    desktop.entries.push_back({info, [this] { return page.frame(); }, [this](std::int32_t) { page.scroll(); }});
    windows.add_window("main");
  }

  ScrollingCaptureArgs args(std::optional<std::uint32_t> delay = 0u) {
    ScrollingCaptureArgs a;
    a.hwnd = kTarget;
    a.scroll_delay_ms = delay;
    return a;
  }

  std::vector<std::string> phases() {
    std::vector<std::string> out;
    for (const auto& e : windows.emitted())
      if (e.event == kProgressEvent) out.push_back(e.payload.at("phase"));
    return out;
  }
};

// An empty string stands for success. Only ScrollingCaptureError is turned into text; any other
// exception type escapes and fails the test.
std::string error_of(Fixture& f, const ScrollingCaptureArgs& a) {
  try {
    start_scrolling_capture(f.env, a);
  } catch (const ScrollingCaptureError& e) {
    return e.what();
  }
  return "";
}

TEST(ScrollingCaptureTest, ReturnsThePageAsOneImageAndPutsTheDesktopBack) {
  Fixture f(/*minimized=*/true);
  // What the desktop looked like when "stitching" went out.
  std::optional<std::string> last_desktop_op;
  bool main_shown = false;
  // The state is sampled inside the emit callback because checks after the return could not tell
  // whether the desktop was put back before or after "stitching" went out.
  f.windows.on_emit = [&](const platform::FakeWindowHost::Emitted& e) {
    if (e.event != kProgressEvent || e.payload.at("phase") != "stitching") return;
    const auto ops = f.desktop.operations();
    if (!ops.empty()) last_desktop_op = ops.back();
    const auto main_ops = f.windows.operations();
    main_shown = std::find(main_ops.begin(), main_ops.end(), "show main") != main_ops.end();
  };
  const CaptureResult r = start_scrolling_capture(f.env, f.args());
  const RgbaImage img = decode_png(vantorel::base64_decode(r.data));
  EXPECT_EQ(r.width, 160u);
  EXPECT_EQ(r.height, f.page.page.height);
  EXPECT_TRUE(img.pixels == f.page.page.pixels);
  const auto ops = f.desktop.operations();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front(), "activate 4242");  // restored and raised before the first grab
  EXPECT_EQ(ops.back(), "pointer 800,450");
  EXPECT_EQ(f.desktop.captures_open(), 0);
  const auto main_ops = f.windows.operations();
  EXPECT_NE(std::find(main_ops.begin(), main_ops.end(), "show main"), main_ops.end());
  EXPECT_EQ(f.phases().back(), "stitching");
  // "stitching" tells the front end the desktop is its own again: the pointer parked, main back.
  EXPECT_EQ(last_desktop_op, "pointer 800,450");
  EXPECT_TRUE(main_shown);
}

TEST(ScrollingCaptureTest, RefusesASecondCaptureWhileOneRuns) {
  Fixture f;
  std::promise<void> first_grab;
  std::atomic<bool> signalled{false};
  f.desktop.on_grab = [&] {
    // exchange returns the old value, so only the first grab fulfils the promise; a second
    // set_value would throw.
    if (!signalled.exchange(true)) first_grab.set_value();
  };
  auto running = std::async(std::launch::async, [&] { return error_of(f, f.args(60'000u)); });
  // Waiting for a grab proves that the first capture is under way, so the call below meets a
  // running session and not one about to start.
  first_grab.get_future().wait();
  EXPECT_EQ(error_of(f, f.args()), "A scrolling capture is already running");
  // The refused call did not reset the running capture's cancel, and the cancel reaches it.
  const auto before = std::chrono::steady_clock::now();
  // The first capture is now in, or close to, its 60 s wait between steps. The time limit of 2 s
  // therefore shows that cancelling interrupts the wait and does not just take effect after it.
  f.session.cancel();
  EXPECT_EQ(running.get(), "cancelled");
  // A 60 s delay between steps does not hold the cancel up.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(f.phases().back(), "stitching");
  // After the capture ended, the next one may run.
  EXPECT_EQ(error_of(f, f.args()), "");
}

TEST(ScrollingCaptureTest, CancelBeforeTheFirstStepStillPutsTheDesktopBack) {
  Fixture f;
  // The long settle time keeps the capture waiting after it has touched the desktop. The loop
  // below waits for that first operation, so the cancel lands before any step, and "stitching" is
  // the only phase sent.
  f.env.settle = 10s;
  auto running = std::async(std::launch::async, [&] { return error_of(f, f.args()); });
  while (f.desktop.operations().empty()) std::this_thread::sleep_for(1ms);
  f.session.cancel();
  EXPECT_EQ(running.get(), "cancelled");
  EXPECT_EQ(f.desktop.operations().back(), "pointer 800,450");
  EXPECT_EQ(f.phases(), std::vector<std::string>{"stitching"});
}

// Each block uses a fresh Fixture and fails one stage later. An unknown handle touches nothing; a
// missing client area and a failed grab both happen after activation, and "activate 4242" as the
// last operation shows the pointer was not moved. The failed grab must also close the capture it
// had opened.
TEST(ScrollingCaptureTest, FailuresBeforeTheLoopLeaveTheDesktopAlone) {
  {
    Fixture f;
    auto a = f.args();
    a.hwnd = 99;
    EXPECT_EQ(error_of(f, a), "Invalid window handle");
    EXPECT_TRUE(f.desktop.operations().empty());
  }
  {
    Fixture f;
    f.desktop.entries[0].info.client.reset();
    EXPECT_EQ(error_of(f, f.args()), "Could not read the window's client area");
    EXPECT_EQ(f.desktop.operations().back(), "activate 4242");
  }
  {
    Fixture f;
    f.desktop.grab_error = "Could not read the window's pixels";
    EXPECT_EQ(error_of(f, f.args()), "Could not read the window's pixels");
    EXPECT_EQ(f.desktop.operations().back(), "activate 4242");
    EXPECT_EQ(f.desktop.captures_open(), 0);
  }
}

// A cancel sent while nothing runs must be forgotten when the next capture starts, or that capture
// would end as "cancelled" at once.
TEST(ScrollingCaptureTest, CancelWithoutACaptureDoesNotCarryOver) {
  Fixture f;
  f.session.cancel();
  EXPECT_EQ(error_of(f, f.args()), "");
}

}  // namespace
}  // namespace vantorel::scrolling
