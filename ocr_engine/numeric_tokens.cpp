#include "ocr_engine/numeric_tokens.h"

namespace vantorel::ocr {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_round(char32_t c) { return c == U'o' || c == U'O'; }

// Latin letters, including accented ones; any other script's letters would not follow a
// Latin-read number either.
bool is_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

}  // namespace

void read_zeros_in_numbers(std::u32string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_round(text[i]) || i == 0 || !is_digit(text[i - 1])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_round(text[end])) ++end;
    if (end == text.size() || !is_letter(text[end])) {
      for (std::size_t k = i; k < end; ++k) text[k] = U'0';
    }
    i = end;
  }
}

}  // namespace vantorel::ocr
