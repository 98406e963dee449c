/*
 * Decodes one row of scores into text by taking the best symbol per time step, merging runs and
 * dropping blanks. The characters then pass through fixed stages: spaces are trimmed from the
 * ends, misread symbols are replaced, and word spaces are restored while the UTF-8 text is
 * written. One template serves both public decoders, and the positions variant also records a time
 * step for each emitted character.
 */
#include "ocr_engine/recognition/ctc_decode.h"

#include <algorithm>

#include "ocr_engine/recognition/numeric_tokens.h"
#include "ocr_engine/recognition/word_spaces.h"
#include "ocr_engine/runtime/kernels.h"

namespace vantorel::ocr {
namespace {

constexpr std::size_t kBlank = 0;

struct Best {
  std::size_t symbol = kBlank;
  float score = 0.0f;
};

// The highest-scoring symbol of one time step; on a tie the later symbol wins.
Best best_symbol(const ScoreView& s, std::size_t b, std::size_t t) {
  if (s.vocabulary == 0) return {};
  Best best;
  if (s.vocabulary_stride == 1) {
    // With adjacent scores the maximum is found first, then a backward scan stops at the highest
    // index holding it: 0.1, 0.4, 0.4 gives symbol 2, as the strided loop below does with its >=
    // test.
    const float* step =
        &s.data[static_cast<std::ptrdiff_t>(b) * s.batch_stride + static_cast<std::ptrdiff_t>(t) * s.time_stride];
    best.score = max_value_kernel(step, s.vocabulary);
    best.symbol = 0;
    for (std::size_t v = s.vocabulary; v-- > 0;) {
      if (step[v] >= best.score) {
        best.symbol = v;
        break;
      }
    }
    return best;
  }
  best.score = s.at(b, t, 0);
  for (std::size_t v = 1; v < s.vocabulary; ++v) {
    const float value = s.at(b, t, v);
    if (value >= best.score) {
      best.score = value;
      best.symbol = v;
    }
  }
  return best;
}

template <bool Positions>
CtcDecodeResult decode(const ScoreView& s, std::size_t row, const CharacterDictionary& dictionary) {
  CtcDecodeResult result;
  std::vector<DecodedCharacter> characters;
  std::size_t previous = kBlank;
  float sum = 0.0f;
  for (std::size_t t = 0; t < s.time; ++t) {
    const Best best = best_symbol(s, row, t);
    // A new character starts when the symbol changes to a non-blank one. Steps a, a, blank, a give
    // "aa", because the blank becomes the previous symbol and separates the two runs.
    if (best.symbol != previous && best.symbol != kBlank && best.symbol < dictionary.size()) {
      float space = 0.0f;
      const std::size_t space_index = dictionary.size() - 1;
      // The strongest space score in the gap since the last character's run is kept as evidence
      // for word_space_positions. The first character has no gap, so its value stays 0.
      const std::size_t from = characters.empty() ? t : characters.back().last_step + 1;
      if (space_index < s.vocabulary) {
        for (std::size_t u = from; u < t; ++u) space = std::max(space, s.at(row, u, space_index));
      }
      characters.push_back({dictionary.symbols[best.symbol], t, t, space});
      sum += best.score;
    } else if (best.symbol == previous && best.symbol != kBlank && best.symbol < dictionary.size() &&
               !characters.empty()) {
      characters.back().last_step = t;  // the run of the same character goes on
    }
    previous = best.symbol;
  }
  // The mean of the scores at each run's first step, taken before the ends are trimmed: 0.9 and
  // 0.7 give 0.8.
  result.confidence = characters.empty() ? 0.0f : sum / static_cast<float>(characters.size());
  // A line holds no space at either end: one there is the model reading the paper beside the
  // text (" about 40%").
  auto space_at = [](const DecodedCharacter& c) { return c.symbol == U' ' || c.symbol == 0x3000; };
  while (!characters.empty() && space_at(characters.back())) characters.pop_back();
  const auto first_ink = std::find_if_not(characters.begin(), characters.end(), space_at);
  characters.erase(characters.begin(), first_ink);

  // Before the spaces: a zero read as a letter would otherwise let a space into the number.
  std::u32string symbols;
  symbols.reserve(characters.size());
  for (const DecodedCharacter& c : characters) symbols.push_back(c.symbol);
  // Full-width digits have to become ASCII before the next two calls, which test for ASCII digits:
  // a full-width 1 followed by "o" becomes "1o", then "10". All three calls replace symbols one
  // for one, so copying back by index stays valid.
  read_ascii_punctuation(symbols);
  read_letter_o_in_words(symbols);
  read_zeros_in_numbers(symbols);
  for (std::size_t i = 0; i < characters.size(); ++i) characters[i].symbol = symbols[i];

  // Restored spaces do not count towards the confidence: the model did not score them.
  const std::vector<std::size_t> spaces = word_space_positions(characters);
  std::size_t next_space = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    // This walk needs ascending positions greater than 0, each meaning a space before character i.
    if (next_space < spaces.size() && spaces[next_space] == i) {
      ++next_space;
      result.text.push_back(' ');
      if constexpr (Positions) {
        // A restored space gets the step midway between its neighbours, 12 for a gap from 10 to
        // 15. Its own entry keeps the steps aligned with the text's code points, which
        // character_boxes relies on.
        const std::size_t step = (characters[i - 1].last_step + characters[i].first_step) / 2;
        result.character_steps.push_back(step);
        result.character_positions.push_back(static_cast<float>(step) / static_cast<float>(s.time));
      }
    }
    append_utf8(result.text, characters[i].symbol);
    if constexpr (Positions) {
      result.character_steps.push_back(characters[i].first_step);
      result.character_positions.push_back(static_cast<float>(characters[i].first_step) / static_cast<float>(s.time));
    }
  }
  if constexpr (Positions) result.step_count = s.time;
  return result;
}

}  // namespace

// The view borrows the data, which must outlive it.
ScoreView ScoreView::contiguous(const float* data, std::size_t batch, std::size_t time, std::size_t vocabulary) {
  ScoreView v;
  v.data = data;
  v.batch = batch;
  v.time = time;
  v.vocabulary = vocabulary;
  v.vocabulary_stride = 1;
  v.time_stride = static_cast<std::ptrdiff_t>(vocabulary);
  v.batch_stride = static_cast<std::ptrdiff_t>(time * vocabulary);
  return v;
}

CtcText ctc_greedy_decode(const ScoreView& scores, std::size_t row, const CharacterDictionary& dictionary) {
  CtcDecodeResult r = decode<false>(scores, row, dictionary);
  return {std::move(r.text), r.confidence};
}

CtcDecodeResult ctc_greedy_decode_with_positions(const ScoreView& scores, std::size_t row,
                                                 const CharacterDictionary& dictionary) {
  return decode<true>(scores, row, dictionary);
}

}  // namespace vantorel::ocr
