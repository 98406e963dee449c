// Zeros the recogniser read as the letter o, inside numbers only.
#include <gtest/gtest.h>

#include "ocr_engine/recognition/numeric_tokens.h"

namespace vantorel::ocr {
namespace {

std::string narrow(const std::u32string& s) { return std::string(s.begin(), s.end()); }

TEST(NumericTokens, RoundLettersAfterDigitsAreZeros) {
  struct Case {
    std::u32string read, expected;
  };
  const std::vector<Case> cases = {
      {U"$12,4oo", U"$12,400"},
      {U"4o%", U"40%"},
      {U"1o5", U"105"},
      {U"1Oo1", U"1001"},
      {U"4o.5 km", U"40.5 km"},
      {U"at 1o:3o.", U"at 10:30."},
      {U"Room 2o", U"Room 20"},
      {U"(1o)", U"(10)"},
      // Words keep their o.
      {U"Oops", U"Oops"},
      {U"too", U"too"},
      {U"2-door", U"2-door"},
      {U"No. 7", U"No. 7"},
      {U"o5", U"o5"},
      {U"4 of 5", U"4 of 5"},
      // A letter after the run: a unit or a word run on to the number.
      {U"3oz", U"3oz"},
      {U"10of", U"10of"},
      {U"2Oé", U"2Oé"},
      {U"", U""},
  };
  for (const Case& c : cases) {
    std::u32string text = c.read;
    read_zeros_in_numbers(text);
    EXPECT_EQ(narrow(text), narrow(c.expected)) << narrow(c.read);
  }
}

TEST(NumericTokens, ZeroOpeningAWordIsTheLetterO) {
  struct Case {
    std::u32string read, expected;
  };
  const std::vector<Case> cases = {
      {U"on 9 0ctober", U"on 9 October"},
      {U"0pen the file", U"Open the file"},
      {U"(0range)", U"(Orange)"},
      // Numbers and their units keep their zero.
      {U"100mph", U"100mph"},
      {U"0th", U"0th"},
      {U"0xff00", U"0xff00"},
      {U"0bits", U"0bits"},
      {U"0abc1", U"0abc1"},
      {U"a0bcd", U"a0bcd"},
      {U"0", U"0"},
      {U"", U""},
  };
  for (const Case& c : cases) {
    std::u32string text = c.read;
    read_letter_o_in_words(text);
    EXPECT_EQ(narrow(text), narrow(c.expected)) << narrow(c.read);
  }
}

TEST(NumericTokens, FullWidthPunctuationInLatinTextIsAscii) {
  struct Case {
    std::u32string read, expected;
  };
  const std::vector<Case> cases = {
      {U"receipt\uFF0Cbecause", U"receipt,because"},
      {U"if \uFF08count > 1\uFF09", U"if (count > 1)"},
      {U"time\uFF1A 10", U"time: 10"},
      {U"\uFF08a\uFF09", U"(a)"},
      // Chinese text keeps its own punctuation.
      {U"\u4E2D\uFF0C\u6587", U"\u4E2D\uFF0C\u6587"},
      {U"abc \uFF08\u4E2D\uFF09", U"abc \uFF08\u4E2D\uFF09"},
  };
  for (const Case& c : cases) {
    std::u32string text = c.read;
    read_ascii_punctuation(text);
    EXPECT_TRUE(text == c.expected) << narrow(c.read);
  }
}

}  // namespace
}  // namespace vantorel::ocr
