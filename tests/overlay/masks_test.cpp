#include "src/overlay/masks.h"

#include <gtest/gtest.h>

#include "src/core/command_args.h"

namespace vantorel::overlay {
namespace {

RgbaImage opaque(std::uint32_t w, std::uint32_t h) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
  return img;
}

// The alpha plane as rows of '#' (kept) and '.' (cleared).
std::vector<std::string> alpha_rows(const RgbaImage& img) {
  std::vector<std::string> rows;
  for (std::uint32_t y = 0; y < img.height; ++y) {
    std::string r;
    for (std::uint32_t x = 0; x < img.width; ++x) r.push_back(img.row(y)[x * 4 + 3] ? '#' : '.');
    rows.push_back(r);
  }
  return rows;
}

struct CropCase {
  std::uint32_t x, y, w, h;
  CropRect want;
};

TEST(CropSelection, ClampsToTheImage) {
  const CropCase cases[] = {
      {10, 20, 30, 40, {10, 20, 30, 40}},  // inside
      {90, 10, 50, 10, {90, 10, 10, 10}},  // past the right edge: cut
      {10, 70, 5, 100, {10, 70, 5, 10}},   // past the bottom edge: cut
      {500, 10, 20, 20, {99, 10, 1, 20}},  // start beyond: last column
      {10, 500, 20, 20, {10, 79, 20, 1}},  // start beyond: last row
      {0, 0, 0xffffffff, 0xffffffff, {0, 0, 100, 80}},
  };
  for (const auto& c : cases) {
    const CropRect r = crop_selection(100, 80, c.x, c.y, c.w, c.h);
    EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height), std::tie(c.want.x, c.want.y, c.want.width, c.want.height))
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  const CropRect empty = crop_selection(0, 0, 5, 5, 5, 5);
  EXPECT_EQ(empty.width, 0u);
}

TEST(CropImage, CopiesTheRectangle) {
  RgbaImage img = opaque(4, 3);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) img.row(y)[x * 4] = static_cast<std::uint8_t>(y * 10 + x);
  const RgbaImage cut = crop_image(img, {1, 1, 2, 2});
  EXPECT_EQ(cut.row(0)[0], 11);
  EXPECT_EQ(cut.row(1)[4], 22);
}

// Pixel indices, not centres, are tested: the left column and top row keep only their middle
// pixel, the right column and bottom row keep a few around the middle.
TEST(CircleMask, SmallSquare) {
  RgbaImage img = opaque(8, 8);
  apply_circle_mask(img);
  const std::vector<std::string> want{
      "....#...", "..#####.", ".#######", ".#######", "########", ".#######", ".#######", "..#####.",
  };
  EXPECT_EQ(alpha_rows(img), want);
  EXPECT_EQ(img.row(0)[0], 255);  // colours stay; only alpha goes
}

TEST(CircleMask, LargeSquareKeepsADiscAndClearsTheCorners) {
  RgbaImage img = opaque(400, 400);
  apply_circle_mask(img);
  const auto rows = alpha_rows(img);
  for (auto [x, y] : {std::pair{0u, 0u}, {399u, 0u}, {0u, 399u}, {399u, 399u}, {30u, 30u}})
    EXPECT_EQ(rows[y][x], '.') << x << "," << y;
  for (auto [x, y] : {std::pair{200u, 200u}, {200u, 0u}, {0u, 200u}, {399u, 200u}, {200u, 399u}, {70u, 70u}})
    EXPECT_EQ(rows[y][x], '#') << x << "," << y;
  EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '#'), 1);
  EXPECT_GT(std::count(rows[399].begin(), rows[399].end(), '#'), 1);
  // The kept area is close to the disc's area.
  std::size_t kept = 0;
  for (const auto& r : rows) kept += static_cast<std::size_t>(std::count(r.begin(), r.end(), '#'));
  EXPECT_NEAR(static_cast<double>(kept), 3.14159 * 200 * 200, 400 * 4.0);
}

TEST(LassoMask, TriangleKeepsItsInside) {
  RgbaImage img = opaque(8, 6);
  apply_lasso_mask(img, {{0, 0}, {8, 0}, {0, 6}});
  const std::vector<std::string> want{
      "########", "#######.", "######..", "####....", "###.....", "##......",
  };
  EXPECT_EQ(alpha_rows(img), want);
}

// Only the part of the polygon inside the crop matters; points may lie far outside it.
TEST(LassoMask, PointsOutsideTheCrop) {
  RgbaImage img = opaque(6, 4);
  apply_lasso_mask(img, {{-100, -100}, {3, -100}, {3, 100}, {-100, 100}});
  const std::vector<std::string> want{"###...", "###...", "###...", "###..."};
  EXPECT_EQ(alpha_rows(img), want);
}

TEST(LassoMask, HorizontalEdgesNeverCountAndSelfCrossingsFollowEvenOdd) {
  RgbaImage rect = opaque(6, 6);
  apply_lasso_mask(rect, {{1, 1}, {5, 1}, {5, 4}, {1, 4}});
  EXPECT_EQ(alpha_rows(rect), (std::vector<std::string>{"......", ".####.", ".####.", ".####.", "......", "......"}));
  // A bow tie: two triangles meeting in the middle.
  RgbaImage tie = opaque(6, 6);
  apply_lasso_mask(tie, {{0, 0}, {6, 6}, {6, 0}, {0, 6}});
  EXPECT_EQ(alpha_rows(tie), (std::vector<std::string>{"......", "#....#", "##..##", "######", "##..##", "#....#"}));
}

TEST(LassoMask, FewerThanThreePointsMaskNothing) {
  for (const std::vector<Point>& path : {std::vector<Point>{}, {{1, 1}}, {{0, 0}, {5, 5}}}) {
    RgbaImage img = opaque(5, 5);
    apply_lasso_mask(img, path);
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) ASSERT_EQ(img.pixels[i], 255);
  }
}

// The masked result equals testing every pixel against every edge.
TEST(LassoMask, MatchesTheDirectEvenOddTest) {
  const std::vector<Point> path{{5, 3}, {60, 10}, {40, 55}, {30, 20}, {2, 50}, {-10, 30}, {70, 40}};
  RgbaImage img = opaque(64, 48);
  apply_lasso_mask(img, path);
  const std::size_t n = path.size();
  for (std::uint32_t j = 0; j < img.height; ++j) {
    for (std::uint32_t i = 0; i < img.width; ++i) {
      bool inside = false;
      for (std::size_t k = 0; k < n; ++k) {
        const Point& p = path[k == 0 ? n - 1 : k - 1];
        const Point& q = path[k];
        if ((static_cast<double>(j) < q.y) != (static_cast<double>(j) < p.y) &&
            i < (j - static_cast<double>(q.y)) * (p.x - q.x) / static_cast<double>(p.y - q.y) + q.x)
          inside = !inside;
      }
      ASSERT_EQ(img.row(j)[i * 4 + 3] != 0, inside) << i << "," << j;
    }
  }
}

TEST(PointReading, ObjectOrPair) {
  const auto points = read_points(nlohmann::json::parse(R"([{"x": 1, "y": -2}, [3, 4]])"));
  EXPECT_EQ(points, (std::vector<Point>{{1, -2}, {3, 4}}));
  for (const char* bad :
       {R"([[1]])", R"([{"x": 1}])", R"([[1, 2, 3]])", R"(["a"])", R"({"x": 1, "y": 2})", R"([[1.5, 2]])"}) {
    EXPECT_THROW(read_points(nlohmann::json::parse(bad)), ArgMismatch) << bad;
  }
}

}  // namespace
}  // namespace vantorel::overlay
