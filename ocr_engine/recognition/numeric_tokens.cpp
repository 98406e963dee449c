/*
 * Repairs look-alike symbols in decoded text by examining their neighbours. Each function edits
 * the string in place without changing its length, so callers can keep per-character data aligned
 * by index. ASCII digit tests drive the two zero and letter o repairs, so full-width forms have to
 * be converted first.
 */
#include "ocr_engine/recognition/numeric_tokens.h"

namespace vantorel::ocr {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_round(char32_t c) { return c == U'o' || c == U'O'; }

// Latin letters, including accented ones; any other script's letters would not follow a
// Latin-read number either.
bool is_letter(char32_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit inside the accented letter
  // range.
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool is_lower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }

// Han, kana, hangul and the full-width block itself: scripts whose punctuation is full width.
bool wide_script(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool full_width_ascii(char32_t c) { return c >= 0xFF01 && c <= 0xFF5E; }

}  // namespace

void read_letter_o_in_words(std::u32string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'0' || (i > 0 && (is_digit(text[i - 1]) || is_letter(text[i - 1])))) continue;
    std::size_t end = i + 1;
    while (end < text.size() && is_lower(text[end])) ++end;
    // The count leaves out the zero itself: "0pen" has three lower-case letters and changes, "0am"
    // has two and stays.
    if (end - i - 1 < 3 || (end < text.size() && is_digit(text[end]))) continue;
    const char32_t next = text[i + 1];
    if (next == U'x' || next == U'b' || next == U'o') continue;
    text[i] = U'O';
  }
}

void read_ascii_punctuation(std::u32string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!full_width_ascii(text[i])) continue;
    auto neighbour_is_wide = [&](std::ptrdiff_t step) {
      for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) + step;
           k >= 0 && k < static_cast<std::ptrdiff_t>(text.size()); k += step) {
        const char32_t c = text[static_cast<std::size_t>(k)];
        // Spaces and other full-width ASCII forms decide nothing, so the scan moves on to the
        // first character that does. A wide one on either side is enough to keep the form.
        if (c == U' ' || full_width_ascii(c)) continue;
        return wide_script(c) || c == 0x3000;
      }
      return false;
    };
    if (!neighbour_is_wide(-1) && !neighbour_is_wide(1)) text[i] = text[i] - 0xFEE0;
  }
}

void read_zeros_in_numbers(std::u32string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_round(text[i]) || i == 0 || !is_digit(text[i - 1])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_round(text[end])) ++end;
    // The run is judged as a whole: "4oo%" becomes "400%", while "4oom" keeps both letters.
    if (end == text.size() || !is_letter(text[end])) {
      for (std::size_t k = i; k < end; ++k) text[k] = U'0';
    }
    i = end;
  }
}

}  // namespace vantorel::ocr
