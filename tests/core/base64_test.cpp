/*
 * Checks base64 in both directions: known short vectors, a large random buffer and malformed text.
 */
#include "src/core/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace vantorel {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes(plain));
  }
  // Reaches the last two symbols of the alphabet: the bits split into 62, 63 and 60, giving +, /
  // and 8, with one pad.
  EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xfb, 0xff}), "+/8=");
}

TEST(Base64, LargeInputsSplitAcrossThreadsStayExact) {
  // The length, 10485762, is a multiple of 3, so the text has no padding; a thread's share not cut
  // at a multiple of 3 would put some in the middle.
  std::vector<std::uint8_t> data(10 * 1024 * 1024 + 2);
  std::mt19937 rng(3);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  const std::string text = base64_encode(data);
  EXPECT_EQ(text.size(), (data.size() + 2) / 3 * 4);
  EXPECT_EQ(base64_decode(text), data);
}

TEST(Base64, DecodeRefusesMalformedText) {
  // In order: wrong length, a foreign character, a lone symbol with only 6 bits, data after
  // padding, and a space.
  for (const char* bad : {"Zg=", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm 9v"}) {
    EXPECT_THROW(base64_decode(bad), Base64Error) << bad;
  }
}

}  // namespace
}  // namespace vantorel
