#include "ocr_engine/runtime/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace vantorel::ocr {
namespace {

TEST(LargeBuffer, CopiesEveryPieceExactly) {
  // Counts below one piece, exactly one, and with a partial last piece.
  const std::size_t piece = kHugePageBytes / sizeof(float);
  for (std::size_t count : {std::size_t{0}, std::size_t{7}, piece, 2 * piece + piece / 2 + 3}) {
    std::vector<float> source(count);
    std::iota(source.begin(), source.end(), 0.5f);
    FloatBuffer copy;
    copy_into_buffer(source.data(), count, copy);
    ASSERT_EQ(copy.size(), count);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), copy.begin())) << "count " << count;
  }
}

TEST(LargeBuffer, BigBlocksSitOnHugePageBoundariesAndHonourAFillValue) {
  FloatBuffer zeroed(3 * kHugePageBytes / sizeof(float) + 11, 0.0f);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed.data()) % kHugePageBytes, 0u);
  EXPECT_TRUE(std::all_of(zeroed.begin(), zeroed.end(), [](float v) { return v == 0.0f; }));

  // Growing past the small-block size moves the values into a mapped block intact.
  FloatBuffer grown(16, 2.0f);
  grown.resize(kHugePageBytes / sizeof(float) + 1, 3.0f);
  EXPECT_EQ(grown[15], 2.0f);
  EXPECT_EQ(grown.back(), 3.0f);
}

}  // namespace
}  // namespace vantorel::ocr
