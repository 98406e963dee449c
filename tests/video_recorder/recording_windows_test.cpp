/*
 * Checks the geometry of the frame around a recorded region and of the webcam bubble, then the
 * commands that show, move and hide their windows. The first tests feed tables of rectangles to
 * plain functions, up to the ends of the integer ranges. The later ones send commands by name
 * through a harness, then read what it kept: the state of each window, the ordered list of window
 * operations and the captured log. GoogleTest builds a new fixture for each test, so no window or
 * operation carries over from one to the next.
 */
#include "src/video_recorder/recording_windows.h"

#include <gtest/gtest.h>

#include <limits>

#include "command_harness.h"
#include "tests/support/log_capture.h"

namespace vantorel::video_recorder {
namespace {

using platform::PhysicalRect;
constexpr auto kMinI32 = std::numeric_limits<std::int32_t>::min();
constexpr auto kMaxI32 = std::numeric_limits<std::int32_t>::max();
constexpr auto kMaxU32 = std::numeric_limits<std::uint32_t>::max();

// Compares field by field, so the border test needs no equality operator on PhysicalRect and can
// print the numbers itself on a mismatch.
bool same(const PhysicalRect& a, const PhysicalRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(BorderRect, GrowsBySixOnEverySideWithoutWrapping) {
  struct Case {
    std::int32_t x, y;
    std::uint32_t w, h;
    PhysicalRect want;
  };
  // Position moves out by 6 and size grows by 12: 100 becomes 94 and 800 becomes 812. Each field
  // saturates on its own, so a corner held at the minimum still gets the full 22 of width. A
  // height of kMaxU32 - 12 reaches kMaxU32 exactly, while a width already at kMaxU32 stays there.
  const Case cases[] = {
      {100, 100, 800, 600, {94, 94, 812, 612}},
      {0, 0, 0, 0, {-6, -6, 12, 12}},
      // Extremes saturate instead of wrapping around to the other end of the range.
      {kMinI32, kMinI32 + 3, 10, 10, {kMinI32, kMinI32, 22, 22}},
      {kMaxI32, kMaxI32, kMaxU32, kMaxU32 - 12, {kMaxI32 - 6, kMaxI32 - 6, kMaxU32, kMaxU32}},
  };
  for (const auto& c : cases) {
    const PhysicalRect got = border_rect(c.x, c.y, c.w, c.h);
    EXPECT_TRUE(same(got, c.want)) << c.x << "," << c.y << " " << c.w << "x" << c.h << " gave " << got.x << "," << got.y
                                   << " " << got.width << "x" << got.height;
  }
}

TEST(ClampWebcam, KeepsTheBubbleInsideTheRectangle) {
  struct Case {
    std::int32_t x, y, rx, ry;
    std::uint32_t rw, rh, size;
    Point32 want;
  };
  // The furthest left edge allowed is rx + rw - size, so 1900 in a 1920 wide rectangle with a 200
  // bubble becomes 1720. When the bubble is wider than the rectangle that limit lies left of rx
  // and still wins: 50 + 100 - 200 gives -50 for both -400 and 4000.
  const Case cases[] = {
      {-50, 20, 0, 0, 1920, 1080, 200, {0, 20}},
      {1900, 20, 0, 0, 1920, 1080, 200, {1720, 20}},
      {500, 500, 0, 0, 1920, 1080, 200, {500, 500}},
      // A rectangle narrower than the bubble: its right edge lines up, wherever it was asked for.
      {-400, 10, 50, 0, 100, 1080, 200, {-50, 10}},
      {4000, 10, 50, 0, 100, 1080, 200, {-50, 10}},
      // Unsigned extents past the signed range and corners at the ends of it stay in range.
      {kMaxI32, kMaxI32, kMaxI32, kMaxI32, kMaxU32, kMaxU32, 1, {kMaxI32, kMaxI32}},
      {kMinI32, kMinI32, kMinI32, kMinI32, 0, 0, kMaxU32, {kMinI32, kMinI32}},
      {0, 0, 0, 0, kMaxU32, kMaxU32, 140, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_webcam(c.x, c.y, c.rx, c.ry, c.rw, c.rh, c.size), c.want)
        << c.x << "," << c.y << " in " << c.rx << "," << c.ry << " " << c.rw << "x" << c.rh << " size " << c.size;
  }
}

TEST(WebcamPageUrl, CarriesTheRectangleAndSideInOrder) {
  // Five different values, one of them negative, so two swapped parameters or a lost sign would
  // change the text.
  EXPECT_EQ(webcam_page_url(-10, 20, 300, 400, 140), "webcam-bubble.html?rx=-10&ry=20&rw=300&rh=400&sz=140");
}

struct RecordingWindows : ::testing::Test {
  testing::CommandHarness h;
  testing::LogCapture log;

  // Runs a command that must succeed and returns its parsed body; a command without a result
  // yields JSON null. An unknown command also returns null, but the expectation has already failed
  // by then, so a later is_null() check can't hide it.
  nlohmann::json ok(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto r = h.call(name, std::move(args));
    EXPECT_TRUE(r && r->ok) << name << ": " << (r ? r->body : "unknown command");
    return r ? nlohmann::json::parse(r->body) : nlohmann::json();
  }
  // The counterpart of ok() for commands that must fail: the body is returned as plain text, not
  // parsed, because it holds the error message.
  std::string err(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto r = h.call(name, std::move(args));
    EXPECT_TRUE(r && !r->ok) << name;
    return r ? r->body : "";
  }
};

TEST_F(RecordingWindows, TheBorderIsBuiltOnceClickThroughTopmostAndHollow) {
  ok("show_region_border", {{"x", 100}, {"y", 100}, {"width", 800}, {"height", 600}});
  // This is a copy of the window's state at this moment, so it has to be fetched again after the
  // next command.
  auto w = h.windows.window("recording-border");
  // A window of the frame's colour with no page, and no compositor shadow under it.
  EXPECT_EQ(w.options.solid_colour, 0xef4444u);
  EXPECT_TRUE(w.options.pulse);
  EXPECT_FALSE(w.options.shadow);
  EXPECT_FALSE(w.options.focus);
  EXPECT_FALSE(w.options.decorations);
  EXPECT_TRUE(w.options.skip_taskbar);
  EXPECT_TRUE(w.ignore_cursor);
  EXPECT_TRUE(w.visible);
  // Only the 3 px line: the 3 px gap inside it is no part of the window.
  EXPECT_EQ(w.frame_shape, 3);
  EXPECT_EQ(w.position.x, 94);
  EXPECT_EQ(w.size.width, 812);
  EXPECT_TRUE(log.has_containing("[capture.border] Created recording-border window at 94,94 812x612"));

  // A second show moves the same window.
  ok("show_region_border", {{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}});
  int creates = 0;
  // rfind with position 0 matches only at the start of the entry, and the comparison adds 1 for
  // each creation of this window.
  for (const auto& op : h.windows.operations()) creates += op.rfind("create recording-border", 0) == 0;
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(h.windows.operations().back(), "show recording-border");
  w = h.windows.window("recording-border");
  // The same growth applies on a move: x is 10 - 6 = 4 and the height is 40 + 12 = 52.
  EXPECT_EQ(w.position.x, 4);
  EXPECT_EQ(w.size.height, 52);

  ok("hide_region_border");
  EXPECT_FALSE(h.windows.exists("recording-border"));
}

TEST_F(RecordingWindows, WithoutTheirWindowsHideMoveAndPositionDoNothing) {
  EXPECT_TRUE(ok("hide_region_border").is_null());
  EXPECT_TRUE(ok("hide_webcam_bubble").is_null());
  EXPECT_TRUE(
      ok("move_webcam", {{"x", 1}, {"y", 2}, {"rx", 0}, {"ry", 0}, {"rw", 10}, {"rh", 10}, {"size", 5}}).is_null());
  // Null replies alone would not show that the commands left the window system untouched; the
  // empty operation list does.
  EXPECT_TRUE(h.windows.operations().empty());
  EXPECT_EQ(err("get_webcam_pos"), "No webcam window");
}

TEST_F(RecordingWindows, TheBubbleIsReplacedByEachShowAndMovedWithinItsRectangle) {
  // With a height of 300 and a size of 140 the lowest allowed y is 160, so 144 passes through
  // unclamped.
  const nlohmann::json first{{"x", 16},      {"y", 144},       {"size", 140},   {"regionX", 0},
                             {"regionY", 0}, {"regionW", 300}, {"regionH", 300}};
  ok("show_webcam_bubble", first);
  nlohmann::json second = first;
  second["x"] = 50;
  second["regionW"] = 1920;
  ok("show_webcam_bubble", second);
  auto w = h.windows.window("webcam-bubble");
  // The address carries the second call's width of 1920, which shows that the page was built anew
  // and not just moved.
  EXPECT_EQ(w.options.url, "webcam-bubble.html?rx=0&ry=0&rw=1920&rh=300&sz=140");
  EXPECT_FALSE(w.options.transparent);
  EXPECT_EQ(w.size.width, 140);
  EXPECT_EQ(ok("get_webcam_pos"), (nlohmann::json{{"x", 50}, {"y", 144}}));
  const auto ops = h.windows.operations();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "destroy webcam-bubble"), ops.end());
  // Placing the bubble on top is the last operation of a show, after the old window was destroyed
  // and the new one created.
  EXPECT_EQ(ops.back(), "place_topmost webcam-bubble 50,144 140x140");

  ok("move_webcam", {{"x", -50}, {"y", 20}, {"rx", 0}, {"ry", 0}, {"rw", 1920}, {"rh", 1080}, {"size", 200}});
  EXPECT_EQ(ok("get_webcam_pos"), (nlohmann::json{{"x", 0}, {"y", 20}}));
  // The limit comes from the size sent with the move, 1920 - 200 = 1720, and not from the 140 the
  // bubble was shown with.
  ok("move_webcam", {{"x", 1900}, {"y", 20}, {"rx", 0}, {"ry", 0}, {"rw", 1920}, {"rh", 1080}, {"size", 200}});
  EXPECT_EQ(ok("get_webcam_pos"), (nlohmann::json{{"x", 1720}, {"y", 20}}));

  ok("hide_webcam_bubble");
  EXPECT_EQ(err("get_webcam_pos"), "No webcam window");
}

TEST_F(RecordingWindows, ABubbleThatCannotBeBuiltIsReported) {
  // The failure stays set for the whole test, so it also meets the border's creation further down.
  h.windows.fail_create = "no display";
  EXPECT_EQ(
      err("show_webcam_bubble",
          {{"x", 0}, {"y", 0}, {"size", 140}, {"regionX", 0}, {"regionY", 0}, {"regionW", 300}, {"regionH", 300}}),
      "Failed to build webcam-bubble: no display");
  // The border's failure is only logged.
  EXPECT_TRUE(ok("show_region_border", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}).is_null());
  EXPECT_TRUE(log.has_containing("Failed to build recording-border: no display"));
  EXPECT_FALSE(h.windows.exists("recording-border"));
}

}  // namespace
}  // namespace vantorel::video_recorder
