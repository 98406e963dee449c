// Colour texts, magnifier placement and toast geometry.
#include "src/eyedropper/colour.h"

#include <gtest/gtest.h>

namespace vantorel::eyedropper {
namespace {

TEST(ColourTest, TextsAndSample) {
  EXPECT_EQ(colour_text(10, 171, 255), "#0AABFF");
  EXPECT_EQ(colour_text(0, 0, 0), "#000000");
  // Starts all black, then the middle pixel, row 5 and column 5 counted from 0, gets its own
  // colour, so a wrong offset would read zeros.
  platform::RgbaImage sample{kSampleSide, kSampleSide, std::vector<std::uint8_t>(kSampleSide * kSampleSide * 4, 0)};
  std::uint8_t* centre = sample.row(5) + 5 * 4;
  centre[0] = 10, centre[1] = 171, centre[2] = 255, centre[3] = 255;
  const std::string text = sample_text(sample);
  // 11 x 11 pixels at six hex digits each make 726 characters, row by row, so the centre starts at
  // (5 * 11 + 5) * 6 = 360.
  ASSERT_EQ(text.size(), 726u);
  EXPECT_EQ(text.substr((5 * 11 + 5) * 6, 6), "0aabff");
  EXPECT_EQ(text.substr(0, 6), "000000");
  EXPECT_EQ(centre_colour(sample), "#0AABFF");
  // The && guard makes the script do nothing while the page has not yet defined the function.
  EXPECT_EQ(magnifier_script("ab", 11, "#0AABFF"), "window.u&&window.u('ab',11,'#0AABFF');");
  EXPECT_EQ(copied_script("#0AABFF"), "window.copied&&window.copied('#0AABFF')");
  EXPECT_EQ(toast_script("#0AABFF"), "window.t&&window.t('#0AABFF')");
}

// The window goes 20 px right of and below the cursor, and each axis flips by itself when it would
// not fit. At x = 1820, 1820 + 20 + 144 = 1984 passes 1920, so it starts at 1820 - 20 - 144 =
// 1656; ending exactly on the edge still fits.
TEST(ColourTest, MagnifierStaysOnScreenAndOffTheCursor) {
  const platform::ScreenRect screen{0, 0, 1920, 1080};
  struct Case {
    const char* name;
    std::int32_t x, y;
    std::uint32_t w, h;
    Placement expected;
  };
  const Case cases[] = {
      {"plain", 500, 400, 144, 166, {520, 420}},
      {"100 px from the right edge", 1820, 400, 144, 166, {1820 - 164, 420}},
      {"near the bottom edge", 500, 1000, 144, 166, {520, 1000 - 186}},
      {"exactly fits", 1920 - 164, 1080 - 186, 144, 166, {1920 - 144, 1080 - 166}},
      // At scale 1.5 the window is 216 x 249 physical pixels: the flip comes earlier, and the
      // flipped window ends 20 px before the cursor instead of over it.
      {"scale 1.5, right edge", 1750, 400, 216, 249, {1750 - 236, 420}},
      {"scale 1.5, bottom edge", 500, 900, 216, 249, {520, 900 - 269}},
  };
  for (const auto& c : cases) {
    const Placement p = magnifier_position(c.x, c.y, screen, c.w, c.h);
    EXPECT_EQ(p, c.expected) << c.name;
    // The 11 x 11 square centred on the cursor must stay uncovered; an overlap is empty once
    // either side is 0.
    const auto over = platform::intersect({p.x, p.y, c.w, c.h}, {c.x - 5, c.y - 5, 11, 11});
    EXPECT_TRUE(over.width == 0 || over.height == 0) << c.name;
  }
}

TEST(ColourTest, ToastAtTheTopCentreInPhysicalPixels) {
  struct Case {
    platform::ScreenMonitor monitor;
    double scale;
    platform::ScreenRect expected;
  };
  // Size and top margin are 240 x 72 and 28 times the scale, centred on the monitor: (2560 - 360)
  // / 2 = 1100. The monitor's own x is added, and one narrower than the toast gives a negative
  // place, (100 - 240) / 2 = -70, without clamping.
  const Case cases[] = {
      {{0, 0, 2560, 1440, true}, 1.5, {1100, 42, 360, 108}},
      {{0, 0, 1920, 1080, true}, 1.0, {840, 28, 240, 72}},
      {{-1920, 0, 1920, 1080, true}, 1.25, {-1920 + 810, 35, 300, 90}},
      // round(72 * 1.125) = round(81.0), round(28 * 1.125) = round(31.5) = 32 (halves go up)
      {{0, 0, 1000, 800, true}, 1.125, {365, 32, 270, 81}},
      {{0, 0, 100, 100, true}, 1.0, {-70, 28, 240, 72}},
  };
  for (const auto& c : cases) {
    const auto g = toast_geometry(c.monitor, c.scale);
    EXPECT_EQ(g.x, c.expected.x) << c.scale;
    EXPECT_EQ(g.y, c.expected.y) << c.scale;
    EXPECT_EQ(g.width, c.expected.width) << c.scale;
    EXPECT_EQ(g.height, c.expected.height) << c.scale;
  }
}

}  // namespace
}  // namespace vantorel::eyedropper
