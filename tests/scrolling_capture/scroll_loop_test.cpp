// The scroll loop on a synthetic window: a noise page between a fixed header and footer.
#include "src/scrolling_capture/scroll_loop.h"

#include <gtest/gtest.h>

#include "synthetic.h"

namespace vantorel::scrolling {
namespace {

using testing::ScrolledWindow;

struct FakeRun {
  ScrolledWindow window;
  std::vector<ScrollingCaptureProgress> progress;
  std::vector<std::pair<std::int32_t, std::int32_t>> wheel_points;
  std::vector<std::int64_t> sleeps;
  int grabs = 0;
  int cancel_after_grabs = -1;  // cancels once this many frames were grabbed
  bool cancelled = false;

  ScrollLoopIo io() {
    ScrollLoopIo io;
    io.grab = [this] {
      if (++grabs == cancel_after_grabs) cancelled = true;
      return window.frame();
    };
    io.raise = [] {};
    io.wheel = [this](std::int32_t x, std::int32_t y, std::int32_t delta) {
      EXPECT_EQ(delta, -120);
      wheel_points.emplace_back(x, y);
      window.scroll();
    };
    io.emit = [this](const ScrollingCaptureProgress& p) { progress.push_back(p); };
    io.sleep = [this](std::chrono::milliseconds ms) {
      sleeps.push_back(ms.count());
      return !cancelled;
    };
    io.cancelled = [this] { return cancelled; };
    return io;
  }
};

// 58 rows per wheel step keeps every overlap of the 400-row band on the coarse search's grid,
// which noise needs; the page's last scroll is a whole step too.
FakeRun make_run(std::uint32_t page_rows = 400 + 28 * 58) {
  FakeRun r;
  r.window.page = testing::noise(240, page_rows, 77);
  r.window.header = testing::solid(240, 40, 0xdde3ea);
  r.window.footer = testing::solid(240, 30, 0x202830);
  r.window.view = 400;
  r.window.rows_per_step = 58;
  return r;
}

ScrollLoopConfig config_for(std::uint32_t max_scrolls = 400) {
  ScrollLoopConfig c;
  c.client_x = 100;
  c.client_y = 50;
  c.client_width = 240;
  c.client_height = 470;
  c.profile = profile_for(ScrollAppClass::Other);
  c.delay_ms = 60;
  c.max_scrolls = max_scrolls;
  return c;
}

TEST(ScrollLoopTest, StitchesThePageExactlyAndStopsWhenItStopsMoving) {
  FakeRun r = make_run();
  auto io = r.io();
  const ScrollLoopResult out = run_scroll_loop(config_for(), io);
  ASSERT_TRUE(out.stitched);
  EXPECT_FALSE(out.cancelled);
  EXPECT_EQ(out.band, (ScrollBand{40, 440, 0, 240}));
  EXPECT_EQ(out.stitched->width, r.window.page.width);
  EXPECT_EQ(out.stitched->height, r.window.page.height);
  EXPECT_TRUE(out.stitched->pixels == r.window.page.pixels);
  // 29 different views, then 5 unchanged ones end the capture.
  EXPECT_EQ(out.steps, 29u + 5u);
}

// A terminal scrolls by whole text rows, and its short lines fill a narrow strip at the left edge:
// the whole scrollback comes out once, in order, at whatever step and view height.
TEST(ScrollLoopTest, TerminalScrollbackComesOutWholeAndInOrder) {
  struct Case {
    std::uint32_t lines_per_step, view;
  };
  for (const Case c : {Case{5, 417}, Case{3, 300}, Case{1, 260}}) {
    SCOPED_TRACE(::testing::Message() << c.lines_per_step << " lines a step, view " << c.view);
    constexpr std::uint32_t kPitch = 13, kWidth = 640;
    FakeRun r;
    r.window.page = testing::terminal_page(kWidth, 120, kPitch);
    r.window.header = testing::solid(kWidth, 0, 0);
    r.window.footer = testing::solid(kWidth, 0, 0);
    r.window.view = c.view;
    r.window.rows_per_step = c.lines_per_step * kPitch;
    ScrollLoopConfig config = config_for();
    config.client_width = kWidth;
    config.client_height = c.view;
    auto io = r.io();
    const ScrollLoopResult out = run_scroll_loop(config, io);
    ASSERT_TRUE(out.stitched);
    ASSERT_TRUE(out.band);
    // The band's plain top and bottom rows never change; everything between them is the page.
    const std::uint32_t below = c.view - out.band->bottom;
    const auto expected = testing::rows(r.window.page, out.band->top, r.window.page.height - out.band->top - below);
    ASSERT_EQ(out.stitched->height, expected.height);
    EXPECT_TRUE(out.stitched->pixels == expected.pixels);
  }
}

TEST(ScrollLoopTest, ProgressRunsThroughThePhases) {
  FakeRun r = make_run();
  auto io = r.io();
  const ScrollLoopResult out = run_scroll_loop(config_for(6), io);
  EXPECT_EQ(out.steps, 6u);
  const std::vector<ScrollingCaptureProgress> expected = {
      {1, 6, "calibrating"}, {2, 6, "calibrating"}, {3, 6, "calibrating"}, {4, 6, "capturing"},
      {5, 6, "capturing"},   {6, 6, "capturing"}};  // "stitching" is the caller's, once the desktop is back
  EXPECT_EQ(r.progress, expected);
  ASSERT_TRUE(out.stitched);
  EXPECT_EQ(out.stitched->height, 400u + 5 * 58);
  // The wheel starts at the client's centre and moves to the band's middle once it is known.
  ASSERT_EQ(r.wheel_points.size(), 6u);
  EXPECT_EQ(r.wheel_points[0], std::make_pair(220, 50 + 235));
  EXPECT_EQ(r.wheel_points[2], std::make_pair(220, 50 + 240));
  // Each step waits for the focus, then the delay after the wheel.
  EXPECT_EQ(r.sleeps[0], 30);
  EXPECT_EQ(r.sleeps[1], 60);
}

TEST(ScrollLoopTest, CancelBeforeTheFirstStepGrabsNothing) {
  FakeRun r = make_run();
  r.cancelled = true;
  auto io = r.io();
  const ScrollLoopResult out = run_scroll_loop(config_for(), io);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.steps, 0u);
  EXPECT_EQ(r.grabs, 0);
  EXPECT_FALSE(out.stitched);
  EXPECT_TRUE(r.progress.empty());
}

TEST(ScrollLoopTest, CancelDuringAWaitSkipsTheWheelAndEnds) {
  FakeRun r = make_run();
  r.cancel_after_grabs = 5;
  auto io = r.io();
  const ScrollLoopResult out = run_scroll_loop(config_for(), io);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.steps, 5u);
  EXPECT_EQ(r.wheel_points.size(), 4u);
  ASSERT_TRUE(out.stitched);
  EXPECT_EQ(out.stitched->height, 400u + 4 * 58);
}

TEST(ScrollLoopTest, StillContentEndsTheCaptureWithWhatWasStitched) {
  FakeRun r = make_run();
  r.window.rows_per_step = 0;  // the wheel does nothing
  auto io = r.io();
  const ScrollLoopResult out = run_scroll_loop(config_for(), io);
  // A still window shows no band, so the middle 80 % of its rows stand in for it; the third step
  // finds that band and makes the first of the five unchanged comparisons.
  EXPECT_EQ(out.steps, 7u);
  EXPECT_EQ(out.band, (ScrollBand{47, 423, 0, 240}));
  ASSERT_TRUE(out.stitched);
  EXPECT_EQ(out.stitched->height, 376u);
}

TEST(ScrollLoopTest, GrabFailuresPropagate) {
  FakeRun r = make_run();
  auto io = r.io();
  io.grab = []() -> RgbaImage { throw std::runtime_error("Could not read the window's pixels"); };
  EXPECT_THROW(
      {
        try {
          run_scroll_loop(config_for(), io);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Could not read the window's pixels");
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
}  // namespace vantorel::scrolling
