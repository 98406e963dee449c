/*
 * Checks greedy CTC decoding and the placing of character boxes on small hand-made inputs, with no
 * model involved. A list of best symbols per step is spread into a dense score table, a ScoreView
 * describes how that memory is laid out, and the decoder turns the winning indices into text
 * through the three-letter dictionary. The box test starts from character steps given by hand, so
 * it does not depend on the decoder.
 */
#include <gtest/gtest.h>

#include "ocr_engine/recognition/character_boxes.h"
#include "ocr_engine/recognition/ctc_decode.h"

namespace vantorel::ocr {
namespace {

// Table: blank, a, b, c, space (n = 3).
CharacterDictionary abc() { return form_character_dictionary(std::vector<std::string>{"a", "b", "c"}); }

// One row of T steps over V symbols whose best symbol and score per step are given.
std::vector<float> scores_for(const std::vector<std::pair<std::size_t, float>>& best, std::size_t vocabulary) {
  // The zero fill lets the named symbol win its step, given a score above 0. A symbol index must
  // stay below vocabulary, or its score would land in the next step's row.
  std::vector<float> out(best.size() * vocabulary, 0.0f);
  for (std::size_t t = 0; t < best.size(); ++t) out[t * vocabulary + best[t].first] = best[t].second;
  return out;
}

// Confidence is the mean over kept characters of the score at the first step of each run. In
// "blank between repeats" the 0.8 of the repeat and the 0.99 of the blank are left out, which
// gives (0.9 + 0.7) / 2 = 0.8. With nothing kept it is 0, not a division by zero.
TEST(CtcGreedyDecode, Table) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, float>> best;
    std::string text;
    float confidence;
  };
  const std::vector<Case> cases = {
      {"only blanks", {{0, 0.9f}, {0, 0.9f}, {0, 0.9f}}, "", 0.0f},
      {"blank between repeats", {{1, 0.9f}, {1, 0.8f}, {0, 0.99f}, {1, 0.7f}}, "aa", (0.9f + 0.7f) / 2.0f},
      {"repeats collapse to the first score", {{2, 0.6f}, {2, 0.9f}, {2, 0.9f}}, "b", 0.6f},
      {"last symbol is the space", {{3, 0.5f}, {4, 0.5f}, {3, 0.5f}}, "c c", 0.5f},
      // The model reading the paper beside a line as a space; it still counted when scored.
      {"no space at either end", {{4, 0.5f}, {1, 0.9f}, {0, 0.9f}, {4, 0.5f}}, "a", (0.5f + 0.9f + 0.5f) / 3.0f},
  };
  const CharacterDictionary dict = abc();
  for (const auto& c : cases) {
    const auto scores = scores_for(c.best, 5);
    const auto view = ScoreView::contiguous(scores.data(), 1, c.best.size(), 5);
    const CtcText r = ctc_greedy_decode(view, 0, dict);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_FLOAT_EQ(r.confidence, c.confidence) << c.name;
  }
}

TEST(CtcGreedyDecode, TiesOutOfTableAndEmptyShapes) {
  const CharacterDictionary dict = abc();
  // Blank and a tie at 0.4, and the later index has to win: taking the first would give the blank
  // and so an empty text.
  const std::vector<float> tie = {0.4f, 0.4f, 0.2f};
  EXPECT_EQ(ctc_greedy_decode(ScoreView::contiguous(tie.data(), 1, 1, 3), 0, dict).text, "a");

  // Symbol n + 2 lies outside the table: dropped, but it still breaks a run of repeats.
  const auto outside = scores_for({{1, 0.9f}, {6, 0.9f}, {1, 0.9f}}, 7);
  EXPECT_EQ(ctc_greedy_decode(ScoreView::contiguous(outside.data(), 1, 3, 7), 0, dict).text, "aa");

  // A null pointer is fine here because either a zero vocabulary or zero steps leaves no score to
  // read.
  const CtcText no_vocabulary = ctc_greedy_decode(ScoreView::contiguous(nullptr, 1, 4, 0), 0, dict);
  EXPECT_EQ(no_vocabulary.text, "");
  EXPECT_EQ(no_vocabulary.confidence, 0.0f);
  EXPECT_EQ(ctc_greedy_decode(ScoreView::contiguous(nullptr, 1, 0, 5), 0, dict).text, "");

  // A strided view (vocabulary not contiguous) decodes the same.
  const auto scores = scores_for({{1, 0.9f}, {0, 0.8f}, {3, 0.7f}}, 5);
  std::vector<float> transposed(scores.size());
  for (std::size_t t = 0; t < 3; ++t) {
    for (std::size_t v = 0; v < 5; ++v) transposed[v * 3 + t] = scores[t * 5 + v];
  }
  // After the three sizes come the strides for row, step and symbol. Step t and symbol v lie at v
  // * 3 + t, so a step moves by 1 and a symbol by 3; the c at step 2 is element 3 * 3 + 2 = 11.
  ScoreView strided{transposed.data(), 1, 3, 5, 15, 1, 3};
  EXPECT_EQ(ctc_greedy_decode(strided, 0, dict).text, "ac");
}

TEST(CtcGreedyDecode, Positions) {
  std::vector<std::pair<std::size_t, float>> best(40, {0, 0.9f});
  best[3] = {1, 0.8f};
  best[10] = {2, 0.6f};
  const auto scores = scores_for(best, 5);
  const CtcDecodeResult r = ctc_greedy_decode_with_positions(ScoreView::contiguous(scores.data(), 1, 40, 5), 0, abc());
  EXPECT_EQ(r.text, "ab");
  EXPECT_EQ(r.character_steps, (std::vector<std::size_t>{3, 10}));
  // A position is the step divided by the step count: 3 / 40 = 0.075 and 10 / 40 = 0.25.
  EXPECT_EQ(r.character_positions, (std::vector<float>{0.075f, 0.25f}));
  EXPECT_EQ(r.step_count, 40u);
  EXPECT_FLOAT_EQ(r.confidence, 0.7f);
}

TEST(CharacterBoxes, LatinAndIdeographs) {
  // The region is 200 px wide over 40 steps, so a step covers 5 px and the centres of steps 9 and
  // 29 fall at x = 147.5 and 247.5. Latin boxes meet halfway, at 197.5, and the outer ones reach
  // the region's edges.
  const Polygon region = {{100, 50}, {300, 50}, {300, 80}, {100, 80}};
  const float ratio = batch_ratio({kBaseBatchRatio, 3.0f});
  auto latin = character_boxes(region, kBaseBatchRatio, ratio, "ab", {9, 29}, 40);
  ASSERT_TRUE(latin.has_value());
  ASSERT_EQ(latin->size(), 2u);
  EXPECT_EQ((*latin)[0], (Polygon{{100, 50}, {197.5f, 50}, {197.5f, 80}, {100, 80}}));
  EXPECT_EQ((*latin)[1], (Polygon{{197.5f, 50}, {300, 50}, {300, 80}, {197.5f, 80}}));

  // Six bytes but two characters, so boxes go by code point. Each ideograph gets a box 100 px wide
  // around its centre: the first would start at 97.5 and is cut to the region's 100, the second
  // ends at 297.5 instead of the edge.
  auto cjk = character_boxes(region, kBaseBatchRatio, ratio, "\xE4\xB8\xAD\xE6\x96\x87", {9, 29}, 40);
  ASSERT_TRUE(cjk.has_value());
  EXPECT_EQ((*cjk)[0][0].x, 100.0f);
  EXPECT_EQ((*cjk)[0][1].x, 197.5f);
  EXPECT_EQ((*cjk)[1][0].x, 197.5f);
  EXPECT_EQ((*cjk)[1][1].x, 297.5f);

  auto single = character_boxes(region, kBaseBatchRatio, ratio, "a", {20}, 40);
  EXPECT_EQ((*single)[0], region);
  // Empty text or zero steps gives no value, while a crop ratio of zero gives a value holding an
  // empty list; callers have to tell the two apart.
  EXPECT_FALSE(character_boxes(region, kBaseBatchRatio, ratio, "", {}, 40).has_value());
  EXPECT_FALSE(character_boxes(region, kBaseBatchRatio, ratio, "a", {3}, 0).has_value());
  EXPECT_TRUE(character_boxes(region, 0.0f, ratio, "a", {3}, 40)->empty());
}

}  // namespace
}  // namespace vantorel::ocr
