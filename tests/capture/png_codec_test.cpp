/*
 * Checks that encode_png and decode_png are exact inverses and that both report trouble by
 * throwing PngError. The images come from photo_like, whose seeded generator repeats the same
 * pixels on each run. One parameterised test covers sizes and settings, while the others look at a
 * single header byte, at output size, or at refused, stopped and damaged input.
 */
#include "src/core/png_codec.h"

#include <gtest/gtest.h>

#include "test_images.h"

namespace vantorel::capture {
namespace {

using platform::RgbaImage;

struct RoundTripCase {
  std::uint32_t width, height;
  bool fast, opaque;
};

class PngRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Sizes below and above the band threshold, odd widths, one-pixel images, both settings, and
// translucent pixels that must keep their alpha.
TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
  const auto c = GetParam();
  // In the 1x1 translucent case the only pixel is 40, 200, 90 with alpha 0, so colour must survive
  // even under zero alpha.
  const auto image = testing::photo_like(c.width, c.height, 11, c.opaque);
  const auto png = encode_png(image, c.fast);
  const auto back = decode_png(png);
  EXPECT_EQ(back.width, c.width);
  EXPECT_EQ(back.height, c.height);
  EXPECT_TRUE(back.pixels == image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(RoundTripCase{1, 1, false, true}, RoundTripCase{1, 1, true, false},
                                           RoundTripCase{3, 200, true, true}, RoundTripCase{257, 31, false, false},
                                           RoundTripCase{1000, 800, true, false},
                                           RoundTripCase{1920, 1080, false, true},
                                           RoundTripCase{1921, 1079, true, true}));

// Captures are opaque and go out without an alpha channel; anything translucent keeps it.
TEST(PngCodec, OpaqueImagesAreWrittenAsRgb) {
  // Comes to byte 25, the 9 being width (4), height (4) and bit depth (1); colour type 2 is RGB, 6
  // is RGBA.
  constexpr std::size_t kColourTypeOffset = 8 + 8 + 9;  // signature, chunk header, IHDR fields before it
  EXPECT_EQ(encode_png(testing::photo_like(40, 30, 1, true), false)[kColourTypeOffset], 2);
  auto translucent = testing::photo_like(40, 30, 1, true);
  // Index 4799 of 4800 bytes: a search for translucency that ended early would miss it.
  translucent.pixels[(29 * 40 + 39) * 4 + 3] = 254;  // one pixel, the very last
  EXPECT_EQ(encode_png(translucent, true)[kColourTypeOffset], 6);
  EXPECT_EQ(decode_png(encode_png(translucent, true)).pixels, translucent.pixels);
}

TEST(PngCodec, DefaultSettingsCompressBetterThanFast) {
  const auto image = testing::photo_like(800, 600);
  EXPECT_LT(encode_png(image, false).size(), encode_png(image, true).size());
}

TEST(PngCodec, RefusesEmptyImagesAndShortBuffers) {
  RgbaImage empty;
  empty.width = 0;
  empty.height = 5;
  EXPECT_THROW(encode_png(empty, true), PngError);
  RgbaImage short_buffer;
  short_buffer.width = 4;
  short_buffer.height = 4;
  // 4 x 4 pixels need 64 bytes.
  short_buffer.pixels.resize(10);
  EXPECT_THROW(encode_png(short_buffer, true), PngError);
}

TEST(PngCodec, StopsWhenAsked) {
  std::stop_source stop;
  // Requested before the call, so the outcome does not depend on timing.
  stop.request_stop();
  EXPECT_THROW(encode_png(testing::photo_like(64, 64), false, stop.get_token()), PngError);
}

TEST(PngCodec, DecodeReportsCorruptInput) {
  const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5};
  EXPECT_THROW(decode_png(junk), PngError);
  auto png = encode_png(testing::photo_like(50, 50), true);
  // The remaining half still starts with a valid signature and header, unlike the junk above.
  png.resize(png.size() / 2);
  EXPECT_THROW(decode_png(png), PngError);
}

}  // namespace
}  // namespace vantorel::capture
