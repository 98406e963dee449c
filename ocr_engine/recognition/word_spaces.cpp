#include "ocr_engine/recognition/word_spaces.h"

#include <algorithm>

namespace vantorel::ocr {
namespace {

// Measured on rendered paragraphs (DejaVu Sans and Serif, Liberation Sans and Serif, 12 to
// 20 px): where the recogniser runs two words together it still gives the space class a
// small score between them (typically 0.15 to 0.45), while between letters of a word that
// score stays below 0.01.
constexpr float kSpaceScore = 0.02f;
// A run of blank steps this much wider than the line's usual gap is a space on its own.
constexpr double kWideGapSteps = 5.0;
constexpr double kWideGapFactor = 2.0;
constexpr double kWideGapMargin = 2.0;

// Han, kana, hangul and full-width forms are written without spaces between words.
bool unspaced_script(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool is_space(char32_t c) { return c == U' ' || c == 0x3000; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Signs no space follows (an opening bracket) or precedes (closing ones and stops). Narrow
// signs in a monospaced face leave gaps as wide as a word space's, and the model gives the
// space class a say there ("read( regions", "engine) )").
bool opens(char32_t c) { return c == U'(' || c == U'[' || c == U'{'; }
bool closes(char32_t c) {
  return c == U')' || c == U']' || c == U'}' || c == U',' || c == U'.' || c == U':' || c == U';' || c == U'!' ||
         c == U'?' || c == U'%';
}

// Never a space inside a number, next to one the model wrote, around an underscore (which
// sits low and looks like a gap in identifiers), after an opening bracket or before a closing
// one or a stop.
bool may_separate(char32_t before, char32_t after) {
  if (is_space(before) || is_space(after)) return false;
  if (unspaced_script(before) || unspaced_script(after)) return false;
  if (is_digit(before) && is_digit(after)) return false;
  if (opens(before) || closes(after)) return false;
  return before != U'_' && after != U'_';
}

}  // namespace

std::vector<std::size_t> word_space_positions(const std::vector<DecodedCharacter>& characters) {
  std::vector<std::size_t> positions;
  if (characters.size() < 2) return positions;
  std::vector<double> gaps;  // blank steps between neighbours
  gaps.reserve(characters.size() - 1);
  for (std::size_t i = 1; i < characters.size(); ++i) {
    gaps.push_back(static_cast<double>(characters[i].first_step) - static_cast<double>(characters[i - 1].last_step) -
                   1.0);
  }
  std::vector<double> sorted = gaps;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double usual = *middle;
  const double wide = std::max({kWideGapSteps, usual * kWideGapFactor, usual + kWideGapMargin});
  for (std::size_t i = 1; i < characters.size(); ++i) {
    if (!may_separate(characters[i - 1].symbol, characters[i].symbol)) continue;
    if (characters[i].space_score >= kSpaceScore || gaps[i - 1] >= wide) positions.push_back(i);
  }
  return positions;
}

}  // namespace vantorel::ocr
