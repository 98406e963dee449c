// The last character of a rendered line: a full stop is a few pixels wide and sits apart from
// the word before it, so it is the first thing lost when a detected box is drawn too tight.
#include <gtest/gtest.h>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "ocr_engine/lines/line_ends.h"
#include "ocr_engine/pipeline/app_settings.h"
#include "ocr_engine/pipeline/pipeline_run.h"

namespace vantorel::ocr {
namespace {

// The rightmost inked column within the region's rows, to tell a tight box from a lost glyph.
int ink_right(const cv::Mat& image, const PipelineRegion& region) {
  float top = 1e9f, bottom = 0;
  for (const Point& p : region.polygon) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const cv::Vec3b paper = image.at<cv::Vec3b>(0, 0);
  int right = -1;
  for (int y = std::max(0, static_cast<int>(top)); y < std::min(image.rows, static_cast<int>(bottom) + 1); ++y) {
    for (int x = 0; x < image.cols; ++x) {
      if (std::abs(image.at<cv::Vec3b>(y, x)[0] - paper[0]) > 60) right = std::max(right, x);
    }
  }
  return right;
}

// A box from x 50 to 150 and y 10 to 30 on a 240 × 40 page, with ink drawn as rectangles (a
// short stretch inside the box, so that the box stays mostly paper as around a line of text).
TEST(LineEnds, ExtendOverInkThatRunsOn) {
  const Polygon box = {{50, 10}, {150, 10}, {150, 30}, {50, 30}};
  struct Case {
    const char* name;
    bool dark;
    std::vector<cv::Rect> ink;
    Polygon polygon;
    float left, right;  // expected edges
  };
  const std::vector<Case> cases = {
      {"no ink outside", false, {{60, 14, 20, 12}}, box, 50, 150},
      // A stop 3 px past the edge after a 1 px letter gap: the box keeps it and a 3 px gap.
      {"stop past the right edge", false, {{129, 14, 20, 12}, {151, 23, 3, 3}}, box, 50, 157},
      {"light on dark", true, {{129, 14, 20, 12}, {151, 23, 3, 3}}, box, 50, 157},
      {"letter cut at the left edge", false, {{46, 14, 10, 12}}, box, 43, 150},
      // Ink that runs on past half the box height is the next word's, which has a box of its own.
      {"neighbour word", false, {{140, 14, 100, 12}}, box, 50, 150},
      {"gap wider than a letter gap", false, {{129, 14, 20, 12}, {155, 14, 20, 12}}, box, 50, 150},
      {"ink only in the margin rows", false, {{129, 14, 20, 12}, {151, 10, 5, 3}}, box, 50, 150},
      {"tilted box kept",
       false,
       {{129, 14, 20, 12}, {151, 23, 3, 3}},
       {{50, 10}, {150, 16}, {150, 36}, {50, 30}},
       50,
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page(40, 240, CV_8UC3, cv::Scalar::all(c.dark ? 30 : 250));
    for (const cv::Rect& r : c.ink) page(r).setTo(cv::Scalar::all(c.dark ? 230 : 20));
    const std::vector<Polygon> out = extend_line_ends(page, {c.polygon});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0][0].x, c.left);
    EXPECT_FLOAT_EQ(out[0][3].x, c.left);
    EXPECT_FLOAT_EQ(out[0][1].x, c.right);
    EXPECT_FLOAT_EQ(out[0][2].x, c.right);
    EXPECT_FLOAT_EQ(out[0][0].y, c.polygon[0].y);
    EXPECT_FLOAT_EQ(out[0][2].y, c.polygon[2].y);
  }
}

TEST(LineEnds, RenderedLinesKeepTheirFullStop) {
  const std::string r = std::string(VANTOREL_OCR_RESOURCE_DIR) + "/";
  auto pipeline = build_ocr_pipeline(application_pipeline_builder(
      r + "pp-ocrv4_mobile_det.onnx", r + "en_pp-ocrv4_mobile_rec.onnx", r + "en_dict.txt"));
  ASSERT_TRUE(pipeline.ok()) << pipeline.error().text();
  const std::vector<std::string> lines = {
      "We will review all licences in March.",
      "The total came to 4,800 euros.",
      "Keep the receipt.",
  };
  std::size_t total = 0, kept = 0;
  std::string lost;
  for (const char* font : {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSerif.ttf", "liberation/LiberationSans-Regular.ttf",
                           "liberation/LiberationSerif-Regular.ttf", "../opentype/urw-base35/NimbusSans-Regular.otf",
                           "../opentype/urw-base35/C059-Roman.otf", "../opentype/urw-base35/P052-Roman.otf",
                           "../opentype/urw-base35/URWGothic-Book.otf", "dejavu/DejaVuSansCondensed.ttf",
                           "../opentype/urw-base35/NimbusRoman-Regular.otf"}) {
    for (int size : {11, 14, 18, 24}) {
      for (bool dark : {false, true}) {
        const cv::Scalar paper = cv::Scalar::all(dark ? 30 : 255), ink = cv::Scalar::all(dark ? 235 : 30);
        cv::Mat image(40 + static_cast<int>(lines.size()) * size * 2, 900, CV_8UC3, paper);
        auto ft = cv::freetype::createFreeType2();
        ft->loadFontData(std::string("/usr/share/fonts/truetype/") + font, 0);
        for (std::size_t i = 0; i < lines.size(); ++i) {
          ft->putText(image, lines[i], {20, 20 + size + static_cast<int>(i) * size * 2}, size, ink, -1, cv::LINE_AA,
                      true);
        }
        auto run = run_ocr_pipeline(pipeline.value(), {image});
        ASSERT_TRUE(run.ok()) << run.error().text();
        for (const auto& region : run.value()[0].regions) {
          const std::string& text = *region.text;
          ++total;
          if (!text.empty() && text.back() == '.') {
            ++kept;
          } else {
            float right = 0;
            for (const Point& p : region.polygon) right = std::max(right, static_cast<float>(p.x));
            lost += std::string(font) + " " + std::to_string(size) + (dark ? " dark" : " light") + ": \"" + text +
                    "\" box ends at x " + std::to_string(right) + ", ink at x " +
                    std::to_string(ink_right(image, region)) + "\n";
          }
        }
      }
    }
  }
  EXPECT_EQ(total, 10u * 4u * 2u * lines.size());
  EXPECT_EQ(kept, total) << lost;
}

}  // namespace
}  // namespace vantorel::ocr
