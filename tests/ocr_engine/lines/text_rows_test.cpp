// Cutting a line crop to its text rows: which band counts as the text, and what the
// recogniser gets to see.
#include <gtest/gtest.h>

#include "ocr_engine/lines/text_rows.h"

namespace vantorel::ocr {
namespace {

struct Band {
  int first, last;  // rows
  int every;        // a one-pixel stroke every this many columns
};

// A crop of the given paper with strokes of ink across the bands, and solid fills.
RgbImage crop_with(int rows, cv::Scalar paper, cv::Scalar ink, const std::vector<Band>& bands,
                   const std::vector<std::pair<cv::Rect, cv::Scalar>>& fills = {}) {
  RgbImage image(rows, 120, CV_8UC3, paper);
  for (const auto& [rect, colour] : fills) image(rect).setTo(colour);
  for (const Band& b : bands) {
    for (int y = b.first; y <= b.last; ++y) {
      for (int x = 2; x < image.cols; x += b.every)
        image.at<cv::Vec3b>(y, x) = {static_cast<uchar>(ink[0]), static_cast<uchar>(ink[1]),
                                     static_cast<uchar>(ink[2])};
    }
  }
  return image;
}

TEST(TextRows, TheBandThatHoldsTheText) {
  const cv::Scalar white(255, 255, 255), ink(30, 30, 30), dark(45, 45, 43), light(235, 235, 235);
  struct Case {
    const char* name;
    RgbImage crop;
    int first, last;  // last < first: none
  };
  const std::vector<Case> cases = {
      {"text in a tall crop", crop_with(40, white, ink, {{12, 21, 3}}), 12, 21},
      {"light text on a dark band", crop_with(30, dark, light, {{8, 17, 4}}), 8, 17},
      {"the border of a coloured bar is no text", crop_with(40, white, ink, {{24, 33, 3}}, {{{0, 0, 120, 15}, dark}}),
       24, 33},
      {"a neighbour's descenders cut in above", crop_with(40, white, ink, {{0, 2, 15}, {10, 25, 3}}), 10, 25},
      {"a one-row gap is bridged (an i's dot)", crop_with(40, white, ink, {{10, 11, 9}, {13, 22, 3}}), 10, 22},
      {"blank paper", crop_with(40, white, ink, {}), 0, -1},
      {"too few rows to judge", crop_with(3, white, ink, {{0, 2, 3}}), 0, -1},
  };
  for (const Case& c : cases) {
    const RowSpan span = text_rows(c.crop);
    if (c.last < c.first) {
      EXPECT_TRUE(span.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(span.first, c.first) << c.name;
    EXPECT_EQ(span.last, c.last) << c.name;
  }
}

TEST(TextRows, TheCropIsCutToTheTextAndAMargin) {
  const cv::Scalar white(255, 255, 255), ink(30, 30, 30);
  // Twenty text rows in sixty: two rows of margin on each side remain.
  const RgbImage tall = crop_with(60, white, ink, {{20, 39, 3}});
  const RgbImage cut = tighten_to_text_rows(tall);
  EXPECT_EQ(cut.rows, 24);
  EXPECT_EQ(cut.cols, tall.cols);
  EXPECT_EQ(cut.at<cv::Vec3b>(2, 2), tall.at<cv::Vec3b>(20, 2));
  // Text against the crop's edge: the margin stops at the edge.
  EXPECT_EQ(tighten_to_text_rows(crop_with(30, white, ink, {{0, 19, 3}})).rows, 22);
  // Nothing to cut by: the crop comes back as it was.
  EXPECT_EQ(tighten_to_text_rows(crop_with(30, white, ink, {})).rows, 30);
  EXPECT_EQ(tighten_to_text_rows(crop_with(30, white, ink, {{10, 12, 3}})).rows, 30);
  EXPECT_EQ(tighten_to_text_rows(RgbImage()).rows, 0);
}

}  // namespace
}  // namespace vantorel::ocr
