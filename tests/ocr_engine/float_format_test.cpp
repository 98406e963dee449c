// Numbers in the engine's texts: the shortest form that reads back as the same float, and
// never an exponent, however small or large.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ocr_engine/float_format.h"

namespace vantorel::ocr {
namespace {

TEST(FloatFormat, ShortestPlainDecimal) {
  const std::vector<std::pair<float, std::string>> cases = {
      {1.0f, "1"},
      {0.0f, "0"},
      {0.15f, "0.15"},
      {0.93f, "0.93"},
      {0.0001f, "0.0001"},
      {-0.00002f, "-0.00002"},
      {1e-7f, "0.0000001"},
      {16777216.0f, "16777216"},
      {1e20f, "100000002004087734272"},
      {std::nanf(""), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_float(value), text) << text;
}

}  // namespace
}  // namespace vantorel::ocr
