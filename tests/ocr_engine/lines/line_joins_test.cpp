// Pieces of one line the detector cut apart are read as one line; separate lines, columns
// and words stay apart.
#include <gtest/gtest.h>

#include "ocr_engine/lines/line_joins.h"

namespace vantorel::ocr {
namespace {

// Expected results are built with this too, so a joined box has to come back with its corners
// clockwise from the top left to compare equal.
Polygon box(float left, float top, float right, float bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

TEST(LineJoins, WhichPiecesAreOneLine) {
  const Polygon tilted = {{0, 10}, {100, 20}, {100, 38}, {0, 28}};
  struct Case {
    const char* name;
    std::vector<Polygon> in, out;
  };
  // The gap along the line decides: 3 px between boxes 20 px high is joined, 10 px is not. A
  // joined box spans its pieces, so 29 to 133 and 130 to 198 give 29 to 198. Sharing 4 of 20 rows
  // is not enough to join.
  const std::vector<Case> cases = {
      {"overlapping pieces", {box(29, 1258, 133, 1276), box(130, 1259, 198, 1272)}, {box(29, 1258, 198, 1276)}},
      {"a line cut in three, in any order",
       {box(195, 1258, 260, 1271), box(29, 1258, 133, 1276), box(133, 1259, 198, 1272)},
       {box(29, 1258, 260, 1276)}},
      {"a sliver of paper between", {box(0, 0, 100, 20), box(103, 1, 150, 20)}, {box(0, 0, 150, 20)}},
      {"two words a space apart",
       {box(0, 0, 100, 20), box(110, 0, 150, 20)},
       {box(0, 0, 100, 20), box(110, 0, 150, 20)}},
      {"table columns",
       {box(1600, 95, 1660, 120), box(1740, 95, 1830, 120)},
       {box(1600, 95, 1660, 120), box(1740, 95, 1830, 120)}},
      {"lines above one another", {box(0, 0, 300, 20), box(0, 16, 300, 36)}, {box(0, 0, 300, 20), box(0, 16, 300, 36)}},
      {"a tilted line is kept", {tilted, box(95, 20, 150, 38)}, {tilted, box(95, 20, 150, 38)}},
      {"other joins keep the order of the rest",
       {box(0, 100, 50, 120), box(0, 0, 100, 20), box(98, 0, 150, 20)},
       {box(0, 100, 50, 120), box(0, 0, 150, 20)}},
      {"nothing", {}, {}},
  };
  // Whole lists are compared, so order counts: a joined box stands where the first of its pieces
  // stood.
  for (const Case& c : cases) EXPECT_EQ(join_split_lines(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace vantorel::ocr
