// The last filter on recognition and the answer's JSON text.
#include <gtest/gtest.h>

#include <cmath>

#include "src/ocr/ocr_response.h"

namespace vantorel::ocr {
namespace {

// Builds one pipeline result. A null text leaves r.text unset, which differs from an empty string,
// and std::nullopt likewise stands for a missing confidence.
PipelineRegion region(const char* text, std::optional<float> confidence,
                      Polygon polygon = {{1, 2}, {3, 2}, {3, 4}, {1, 4}}) {
  PipelineRegion r;
  r.polygon = std::move(polygon);
  if (text) r.text = std::make_shared<const std::string>(text);
  r.confidence = confidence;
  return r;
}

TEST(OcrResponse, KeepsTextAboveTheFloorAndCountsEveryRegion) {
  struct Case {
    const char* name;
    PipelineRegion region;
    bool kept;
  };
  const float nan = std::nanf("");
  std::vector<Case> cases;
  cases.push_back({"text", region("Hello", 0.95f), true});
  cases.push_back({"blank", region("   ", 0.99f), false});
  // The three escaped bytes are U+3000 in UTF-8, so blank means more than ASCII spaces.
  cases.push_back({"ideographic space and tab", region("\xE3\x80\x80\t", 0.99f), false});
  cases.push_back({"below the floor", region("World", 0.17f), false});
  cases.push_back({"exactly the floor", region("World", 0.18f), true});
  // NaN compares false with everything, so it is not below the floor and is expected to stay,
  // unlike a missing confidence.
  cases.push_back({"NaN confidence", region("World", nan), true});
  cases.push_back({"no confidence", region("World", std::nullopt), false});
  cases.push_back({"no text", region(nullptr, 0.9f), false});
  cases.push_back({"spaces around", region(" abc ", 0.5f), true});
  std::vector<PipelineRegion> input;
  for (const Case& c : cases) input.push_back(c.region);
  const std::vector<OcrRegion> out = to_ocr_regions(input, 0);

  // Ids carry the position in the input, not in the output, so dropped regions leave gaps: here 0,
  // 4, 5 and 8 remain. The second argument of to_ocr_regions is added as the starting number.
  std::vector<std::string> expected_ids;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].kept) expected_ids.push_back("ocr-region-" + std::to_string(i));
  }
  std::vector<std::string> ids;
  for (const OcrRegion& r : out) ids.push_back(r.id);
  EXPECT_EQ(ids, expected_ids);
  EXPECT_EQ(out.back().text, " abc ");  // not trimmed
  EXPECT_TRUE(to_ocr_regions({}, 0).empty());
  EXPECT_EQ(to_ocr_regions({region("a", 0.9f)}, 7).front().id, "ocr-region-7");
}

TEST(OcrResponse, BoundingRectangles) {
  const float nan = std::nanf("");
  struct Case {
    Polygon polygon;
    OcrRect rect;
  };
  // In the first case x runs from 10 to 52 and y from 18 to 42, giving 42 × 24. In the last, a NaN
  // removes only its own coordinate: the 5 beside it still sets the top edge.
  const std::vector<Case> cases = {
      {{{10, 20}, {50, 18}, {52, 40}, {11, 42}}, {10, 18, 42, 24}},
      {{}, {0, 0, 0, 0}},
      {{{nan, 5}, {4, nan}, {8, 9}}, {4, 5, 4, 4}},  // NaN coordinates are passed over
  };
  for (const Case& c : cases) {
    const OcrRect r = to_ocr_regions({region("x", 0.9f, c.polygon)}, 0).front().rect;
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

TEST(OcrResponse, JsonTextIsExact) {
  const float nan = std::nanf("");
  // The blank middle region is dropped, so the ids jump from 0 to 2. The NaN x becomes null among
  // the points but does not affect the rectangle, whose height is 40 - 0.0001 = 39.9999. Whole
  // numbers are expected without a decimal point, and 0.93f without the extra digits of a double.
  OcrResponse response{
      640, 480,
      to_ocr_regions({region("He said \"hi\"\n", 0.93f, {{10, 20.5f}, {50, 18}, {52, 40}, {nan, 0.0001f}}),
                      region(" ", 0.9f), region("1.0", 1.0f, {})},
                     0)};
  EXPECT_EQ(to_json_text(response),
            "{\"imageWidth\":640,\"imageHeight\":480,\"regions\":["
            "{\"id\":\"ocr-region-0\",\"text\":\"He said \\\"hi\\\"\\n\",\"confidence\":0.93,"
            "\"rect\":{\"x\":10,\"y\":0.0001,\"width\":42,\"height\":39.9999},"
            "\"points\":[{\"x\":10,\"y\":20.5},{\"x\":50,\"y\":18},{\"x\":52,\"y\":40},{\"x\":null,\"y\":0.0001}]},"
            "{\"id\":\"ocr-region-2\",\"text\":\"1.0\",\"confidence\":1,"
            "\"rect\":{\"x\":0,\"y\":0,\"width\":0,\"height\":0},\"points\":[]}]}");
  EXPECT_EQ(to_json_text(OcrResponse{3, 4, {}}), "{\"imageWidth\":3,\"imageHeight\":4,\"regions\":[]}");
}

}  // namespace
}  // namespace vantorel::ocr
