#include "src/core/text.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Utf8OrReplaced, ValidTextStaysAndEachBadByteShows) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases{
      {"", ""},
      {"plain.txt", "plain.txt"},
      {"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é € 😀
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC0\xAF", r + r},                  // overlong "/"
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"x\xE2\x82", "x" + r + r},           // cut short at the end
      {"\xE2\x82"
       "A",
       r + r + "A"},  // cut short before ASCII
      {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_or_replaced(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vantorel
