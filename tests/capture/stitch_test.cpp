/*
 * Checks how per-monitor images are placed on one canvas and how a single pixel is blended over
 * another. The tests describe a desktop with monitor(), paint flat images with solid(), pass both
 * lists to compose_monitors and probe chosen pixels with at(). Desktop coordinates may be
 * negative, while canvas coordinates start at 0, so a probe has the bounding box minimum
 * subtracted.
 */
#include "src/capture/stitch.h"

#include <gtest/gtest.h>

namespace vantorel::capture {
namespace {

// Fills MonitorInfo by position, so a change in the order of its fields must be followed here.
MonitorInfo monitor(std::size_t i, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return {i, "Display " + std::to_string(i), x, y, w, h, i == 0, 1.0f, i};
}

RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a = 255) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  // Widened before multiplying, so the byte count is not computed in 32 bits.
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = r;
    img.pixels[i + 1] = g;
    img.pixels[i + 2] = b;
    img.pixels[i + 3] = a;
  }
  return img;
}

// Makes no bounds check of its own, which is why the larger tests assert the canvas size first.
std::array<std::uint8_t, 4> at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

using Px = std::array<std::uint8_t, 4>;

TEST(ComposeMonitors, SideBySideMonitorsFormOneWideImage) {
  const std::vector<MonitorInfo> monitors{monitor(0, 0, 0, 1920, 1080), monitor(1, 1920, 0, 1920, 1080)};
  // Images pair with monitors by position in the two lists.
  const auto canvas = compose_monitors(monitors, {solid(1920, 1080, 255, 0, 0), solid(1920, 1080, 0, 0, 255)});
  ASSERT_EQ(canvas.width, 3840u);
  ASSERT_EQ(canvas.height, 1080u);
  EXPECT_EQ(at(canvas, 1919, 540), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(canvas, 1920, 540), (Px{0, 0, 255, 255}));
}

// A second monitor above the origin: the canvas starts at its top, the primary is drawn 200 rows
// down, and the corners that no monitor covers stay transparent black.
TEST(ComposeMonitors, MonitorAboveTheOriginLeavesUncoveredCornersTransparent) {
  const std::vector<MonitorInfo> monitors{monitor(0, 0, 0, 1920, 1080), monitor(1, 1920, -200, 1280, 1024)};
  const BoundingBox box = bounding_box(monitors);
  EXPECT_EQ(box.min_x, 0);
  EXPECT_EQ(box.min_y, -200);
  const auto canvas = compose_monitors(monitors, {solid(1920, 1080, 10, 20, 30), solid(1280, 1024, 200, 100, 50)});
  ASSERT_EQ(canvas.width, 3200u);
  // The canvas runs from y -200 to the primary's bottom at 1080, giving 1280 rows; the second
  // monitor ends at 824, which is canvas row 1024.
  ASSERT_EQ(canvas.height, 1280u);
  EXPECT_EQ(at(canvas, 0, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(at(canvas, 1919, 199), (Px{0, 0, 0, 0}));
  EXPECT_EQ(at(canvas, 0, 200), (Px{10, 20, 30, 255}));
  EXPECT_EQ(at(canvas, 1920, 0), (Px{200, 100, 50, 255}));
  EXPECT_EQ(at(canvas, 3199, 1023), (Px{200, 100, 50, 255}));
  EXPECT_EQ(at(canvas, 1920, 1024), (Px{0, 0, 0, 0}));  // bottom 256 rows right of x 1920
  EXPECT_EQ(at(canvas, 3199, 1279), (Px{0, 0, 0, 0}));
}

TEST(ComposeMonitors, AFailedMonitorStaysTransparent) {
  const std::vector<MonitorInfo> monitors{monitor(0, 0, 0, 4, 4), monitor(1, 4, 0, 4, 4)};
  // The empty slot holds the failed monitor's place, so the second image still lands at x 4.
  const auto canvas = compose_monitors(monitors, {std::nullopt, solid(4, 4, 1, 2, 3)});
  EXPECT_EQ(at(canvas, 0, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(at(canvas, 4, 0), (Px{1, 2, 3, 255}));
}

TEST(ComposeMonitors, ImagesAreCutAtTheCanvasEdges) {
  const std::vector<MonitorInfo> monitors{monitor(0, 0, 0, 4, 4)};
  // The canvas takes its size from the monitor, not from the larger 10x10 image.
  const auto canvas = compose_monitors(monitors, {solid(10, 10, 9, 9, 9)});
  EXPECT_EQ(canvas.width, 4u);
  EXPECT_EQ(at(canvas, 3, 3), (Px{9, 9, 9, 255}));
}

struct BlendCase {
  Px src, dst, want;
};

TEST(BlendPixel, StraightAlphaSourceOver) {
  // Results are cut down, not rounded. In the last case alpha is 51 + 102 * 204 / 255 = 132.6,
  // stored as 132, and blue is 255 * 81.6 / 132.6 = 156.9, stored as 156.
  const BlendCase cases[] = {
      {{10, 20, 30, 255}, {200, 200, 200, 255}, {10, 20, 30, 255}},  // opaque replaces
      {{10, 20, 30, 0}, {200, 100, 50, 77}, {200, 100, 50, 77}},     // transparent leaves
      {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},      // half over opaque
      {{255, 0, 0, 128}, {0, 0, 0, 0}, {255, 0, 0, 128}},            // over transparent black
      {{0, 255, 0, 51}, {0, 0, 255, 102}, {0, 98, 156, 132}},        // both translucent
  };
  for (const auto& c : cases) {
    // blend_pixel writes its result over the destination, so each case works on a copy and the
    // message can still show the original alpha.
    Px dst = c.dst;
    blend_pixel(c.src.data(), dst.data());
    EXPECT_EQ(dst, c.want) << int(c.src[3]) << " over " << int(c.dst[3]);
  }
}

}  // namespace
}  // namespace vantorel::capture
