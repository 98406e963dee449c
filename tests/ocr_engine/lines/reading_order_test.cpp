/*
 * Checks two steps on detected boxes: sorting them into reading order, and carrying points of a
 * turned image back to the unturned one. Orders are compared as indices into the input. Seal text
 * keeps the plain order by top, while general text also puts neighbours on one line in order of
 * their left edges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ocr_engine/lines/reading_order.h"

namespace vantorel::ocr {
namespace {

// A 10 × 10 box whose top and left are given (first point not the top-left one).
Polygon box(float top, float left) { return {{left + 10, top}, {left + 10, top + 10}, {left, top + 10}, {left, top}}; }

// Finds each output polygon in the input by value and takes the first match, so the polygons of a
// case must differ from one another.
std::vector<int> order_of(const std::optional<std::string>& kind, const std::vector<Polygon>& input) {
  const auto out = order_regions(kind, input);
  std::vector<int> ids;
  for (const auto& p : out) {
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (input[i] == p) {
        ids.push_back(static_cast<int>(i));
        break;
      }
    }
  }
  return ids;
}

TEST(OrderRegions, Table) {
  struct Case {
    const char* name;
    std::optional<std::string> kind;
    std::vector<Polygon> input;
    std::vector<int> order;
  };
  // In the chain case box 1 moves ahead of box 0, as their tops are 8 apart and it lies further
  // left. Box 2 then meets box 0, 16 apart, and stops there, although box 1 is just 8 away.
  const std::vector<Case> cases = {
      {"one line, later box further left", std::nullopt, {box(100, 300), box(105, 10)}, {1, 0}},
      {"seal keeps the top order", std::string("seal"), {box(100, 300), box(105, 10)}, {0, 1}},
      {"SEAL in capitals is seal", std::string("SEAL"), {box(100, 300), box(105, 10)}, {0, 1}},
      {"table is general", std::string("table"), {box(100, 300), box(105, 10)}, {1, 0}},
      {"tops exactly 10 apart: no swap", std::nullopt, {box(100, 300), box(110, 10)}, {0, 1}},
      {"equal lefts keep detection order", std::nullopt, {box(100, 50), box(103, 50)}, {0, 1}},
      {"chain stops at the first failing neighbour", std::nullopt, {box(0, 30), box(8, 20), box(16, 10)}, {1, 0, 2}},
      {"sorted by top, then left", std::nullopt, {box(50, 0), box(0, 40), box(0, 10)}, {2, 1, 0}},
      {"seal with equal tops keeps detection order", std::string("seal"), {box(5, 90), box(5, 10)}, {0, 1}},
      {"polygon without points sorts first", std::nullopt, {box(20, 20), Polygon{}}, {1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(order_of(c.kind, c.input), c.order) << c.name;
  EXPECT_TRUE(order_regions(std::nullopt, {}).empty());
}

TEST(RotatePointsBack, QuarterAndHalfTurns) {
  // With sizes 200 and 100, 90 degrees gives (100 - 20, 10), 180 gives (200 - 10, 100 - 20) and
  // 270 gives (20, 200 - 10).
  const Polygon p = {{10, 20}};
  EXPECT_EQ(rotate_points_back(p, 90, 200, 100), (Polygon{{80, 10}}));
  EXPECT_EQ(rotate_points_back(p, 90.9f, 200, 100), (Polygon{{80, 10}}));
  EXPECT_EQ(rotate_points_back(p, 180, 200, 100), (Polygon{{190, 80}}));
  EXPECT_EQ(rotate_points_back(p, 270, 200, 100), (Polygon{{20, 190}}));
  EXPECT_EQ(rotate_points_back(p, 0, 200, 100), p);
  // Angles that are not one of the three turns leave the points alone, and -90 is not read as 270.
  EXPECT_EQ(rotate_points_back(p, 45, 200, 100), p);
  EXPECT_EQ(rotate_points_back(p, -90, 200, 100), p);
  EXPECT_EQ(rotate_points_back(p, std::nanf(""), 200, 100), p);
  EXPECT_TRUE(rotate_points_back({}, 90, 200, 100).empty());
}

}  // namespace
}  // namespace vantorel::ocr
