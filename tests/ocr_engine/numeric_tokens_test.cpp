// Zeros the recogniser read as the letter o, inside numbers only.
#include <gtest/gtest.h>

#include "ocr_engine/numeric_tokens.h"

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

}  // namespace
}  // namespace vantorel::ocr
