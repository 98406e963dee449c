// Restoring the word spaces the recogniser leaves out: the rule on decoded characters, then
// whole words on rendered paragraphs through the application's engine.
#include <gtest/gtest.h>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <sstream>

#include "ocr_engine/pipeline/app_settings.h"
#include "ocr_engine/pipeline/pipeline_run.h"
#include "ocr_engine/recognition/word_spaces.h"
#include "tests/ocr_engine/test_support.h"

namespace vantorel::ocr {
namespace {

// Characters one step wide at the given steps, with the space score seen before each.
std::vector<DecodedCharacter> line(const std::u32string& text, const std::vector<std::size_t>& steps,
                                   const std::vector<float>& space_scores) {
  std::vector<DecodedCharacter> out;
  // Both step fields get the same value, which makes the character one step wide. The steps and
  // scores need at least one entry per character, and score i belongs to the gap before character
  // i, so the first one has no gap to describe.
  for (std::size_t i = 0; i < text.size(); ++i) out.push_back({text[i], steps[i], steps[i], space_scores[i]});
  return out;
}

TEST(WordSpaces, WhereASpaceBelongs) {
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<std::size_t> steps;
    std::vector<float> scores;
    std::vector<std::size_t> spaces;
  };
  // An answer is the index of the character that a space goes before, so {2} turns "abcd" into "ab
  // cd". Either sign is enough: a score such as 0.3, or a gap that stands out in its own line, as
  // 8 steps do among gaps of 2. Even gaps of 3 give nothing. The character rules win over both
  // signs: "1800" stays whole despite scores of 0.5 and a gap of 10.
  const std::vector<Case> cases = {
      {"space score between words", U"abcd", {0, 2, 4, 6}, {0, 0, 0.3f, 0}, {2}},
      {"faint score inside a word", U"abcd", {0, 2, 4, 6}, {0, 0.005f, 0.01f, 0}, {}},
      {"wide blank run", U"abcdef", {0, 2, 4, 12, 14, 16}, {0, 0, 0, 0, 0, 0}, {3}},
      {"usual gaps stay", U"abcdef", {0, 3, 6, 9, 12, 15}, {0, 0, 0, 0, 0, 0}, {}},
      {"never inside a number", U"1800", {0, 2, 12, 14}, {0, 0.5f, 0.5f, 0.5f}, {}},
      {"never next to a written space", U"a b", {0, 2, 4}, {0, 0.5f, 0.5f}, {}},
      {"never around an underscore", U"a_b", {0, 2, 4}, {0, 0.5f, 0.5f}, {}},
      {"never between ideographs", U"中文字", {0, 2, 4}, {0, 0.5f, 0.5f}, {}},
      {"never after an opening bracket", U"a(b", {0, 2, 4}, {0, 0, 0.3f}, {}},
      {"never before a closing one or a stop", U"b),.", {0, 2, 4, 6}, {0, 0.3f, 0.3f, 0.3f}, {}},
      {"before an opening bracket", U"a(b", {0, 2, 4}, {0, 0.3f, 0}, {1}},
      {"after a closing bracket", U"a)b", {0, 2, 4}, {0, 0, 0.3f}, {2}},
      {"too short to judge", U"a", {0}, {0}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(word_space_positions(line(c.text, c.steps, c.scores)), c.spaces) << c.name;
}

// Splits on white space alone, so punctuation stays with its word: "windows," has to come back
// with its comma to count.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(WordSpaces, RenderedParagraphsComeBackInWholeWords) {
  const std::string r = std::string(VANTOREL_OCR_RESOURCE_DIR) + "/";
  auto pipeline = build_ocr_pipeline(application_pipeline_builder(
      r + "pp-ocrv4_mobile_det.onnx", r + "en_pp-ocrv4_mobile_rec.onnx", r + "en_dict.txt"));
  ASSERT_TRUE(pipeline.ok()) << pipeline.error().text();
  const std::vector<std::string> lines = {
      "Merchants built warehouses with thick walls and small windows, and their",
      "ledgers record cargoes of salt, timber, wool and wine. Travellers wrote that",
      "The budget for external testing stays at 4,800 euros; travel costs are not part",
      "Tuesday, 14 May at 10:30 in the north conference room (version 2.4.1).",
  };
  // The counts are pooled over three fonts and three sizes. The four lines hold 49 words, 441 in
  // all, so at least 419 must come back whole and a weak combination can be made up for by the
  // others.
  std::size_t total = 0, whole = 0;
  for (const char* font :
       {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSerif.ttf", "liberation/LiberationSans-Regular.ttf"}) {
    for (int size : {12, 16, 20}) {
      cv::Mat image(40 + static_cast<int>(lines.size()) * size * 2, 1000, CV_8UC3, cv::Scalar::all(255));
      auto ft = cv::freetype::createFreeType2();
      ft->loadFontData(std::string("/usr/share/fonts/truetype/") + font, 0);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // With the last argument true the point is the bottom left of the text, which is why the
        // first line sits one font size below the 20 px margin. Lines are two font sizes apart, as
        // the image height assumes.
        ft->putText(image, lines[i], {20, 20 + size + static_cast<int>(i) * size * 2}, size, cv::Scalar::all(30), -1,
                    cv::LINE_AA, true);
      }
      auto run = run_ocr_pipeline(pipeline.value(), {image});
      ASSERT_TRUE(run.ok()) << run.error().text();
      std::map<std::string, int> found;
      for (const auto& region : run.value()[0].regions) {
        for (const std::string& w : words_of(*region.text)) ++found[w];
      }
      for (const std::string& text : lines) {
        for (const std::string& w : words_of(text)) {
          ++total;
          // Each word read is used up once matched. "and" occurs three times in the lines, so it
          // has to be found three times; one reading cannot count for all of them.
          if (found[w] > 0) {
            --found[w];
            ++whole;
          }
        }
      }
    }
  }
  // Without the restoration about three words in ten come back joined to a neighbour.
  EXPECT_GE(static_cast<double>(whole) / static_cast<double>(total), 0.95) << whole << " of " << total;
}

}  // namespace
}  // namespace vantorel::ocr
