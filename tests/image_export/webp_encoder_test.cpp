/*
 * Encodes synthetic RGBA pictures to WebP and decodes them again with libwebp, checks which sizes
 * are refused, and compares Base64 output with known pairs. The last test sends the same kind of
 * pixels through the command harness as a raw body with the size and quality in headers, so it
 * covers header parsing, encoding and the Base64 answer together. The tests share one picture
 * generator and keep no state between them.
 */
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cstdlib>

#include "command_harness.h"
#include "src/image_export/export_commands.h"
#include "src/image_export/webp_encoder.h"
#include "src/core/base64.h"

namespace vantorel::image_export {
namespace {

// Four bytes per pixel, rows without padding. Red grows with x and green with y, so a swapped axis
// shows up; the left quarter is fully transparent. At width 64 that is x below 16.
std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &px[(std::size_t{y} * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = 128;
      p[3] = x < w / 4 ? 0 : 255;
    }
  return px;
}

TEST(WebpEncoder, DecodesBackToTheSizeAndColoursWithAlpha) {
  const auto px = gradient(64, 40);
  const auto webp = encode_webp(px, 64, 40, 0.95);
  ASSERT_GT(webp.size(), 12u);
  EXPECT_EQ(std::string(webp.begin(), webp.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(webp.begin() + 8, webp.begin() + 12), "WEBP");
  int w = 0, h = 0;
  std::uint8_t* back = WebPDecodeRGBA(webp.data(), webp.size(), &w, &h);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 40);
  // Pixel (40, 20) lies in the opaque part, with red 40 * 255 / 64 = 159 and green 20 * 255 / 40 =
  // 127. Lossy coding shifts colours, hence the tolerance of 12.
  const std::size_t opaque = (20 * 64 + 40) * 4;
  EXPECT_LE(std::abs(int(back[opaque]) - int(px[opaque])), 12);
  EXPECT_LE(std::abs(int(back[opaque + 1]) - int(px[opaque + 1])), 12);
  EXPECT_EQ(back[(20 * 64 + 2) * 4 + 3], 0) << "transparent pixels stay transparent";
  // The decoder allocated this buffer, so it goes back through libwebp's own release function.
  WebPFree(back);
}

TEST(WebpEncoder, RefusesSizesItCannotHold) {
  const std::vector<std::uint8_t> four(4);
  struct Case {
    std::uint32_t w, h;
    std::size_t bytes;
  };
  // The 2x2 case has room for one pixel where four need 16 bytes.
  for (const Case c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{2, 2, 4}, Case{kMaxWebpSide + 1, 1, 4}})
    EXPECT_THROW(encode_webp(std::vector<std::uint8_t>(c.bytes), c.w, c.h, 0.9), WebpError) << c.w << "x" << c.h;
  // A quality that is not a number must still encode, not throw.
  EXPECT_NO_THROW(encode_webp(four, 1, 1, std::numeric_limits<double>::quiet_NaN()));
  // Within the side limit but more than an export renders: refused before any work.
  const std::vector<std::uint8_t> big(std::size_t{16383} * 8000 * 4);
  try {
    // 16383 * 8000 is 131,064,000 pixels, nearly twice the limit. The buffer has the full matching
    // length, so the pixel count is the only reason to refuse.
    encode_webp(big, 16383, 8000, 0.9);
    FAIL() << "encoded";
  } catch (const WebpError& e) {
    EXPECT_STREQ(e.what(), "Image is too large to export (at most 67,108,864 pixels)");
  }
}

TEST(WebpEncoder, Base64MatchesTheStandardAlphabetAndPadding) {
  // Inputs of one to four bytes cover two, one and no padding characters. The bytes ff fe fd split
  // into 63, 63, 59, 61, which reaches the last character of the alphabet, the slash.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [in, out] : cases) {
    const std::vector<std::uint8_t> bytes(in.begin(), in.end());
    EXPECT_EQ(base64_encode(bytes), out) << in;
  }
}

TEST(EncodeWebpCommand, AnswersBase64AndRejectsBadRequests) {
  testing::CommandHarness h;
  auto request = [](std::vector<std::uint8_t> body, std::map<std::string, std::string> headers) {
    CommandRequest r;
    r.name = "encode_webp";
    r.is_raw = true;
    r.raw = std::move(body);
    for (auto& [k, v] : headers) r.headers[k] = v;
    return r;
  };
  // The mixed-case header name must be found just like the lower-case ones.
  auto ok = h.send(request(gradient(8, 4), {{"X-Width", "8"}, {"x-height", "4"}, {"x-quality", "0.8"}}));
  ASSERT_TRUE(ok && ok->ok) << (ok ? ok->body : "unknown");
  // "UklGR" is how Base64 begins for any data starting with "RIFF". The character after it already
  // depends on the next byte.
  EXPECT_EQ(nlohmann::json::parse(ok->body)["data"].get<std::string>().rfind("UklGR", 0), 0u);

  // The body is always 8 x 4 x 4 = 128 bytes. A width of 9 would need 144, and that case has no
  // quality header, so leaving the quality out is not itself an error.
  const std::vector<std::pair<std::map<std::string, std::string>, std::string>> bad = {
      {{{"x-height", "4"}}, "encode_webp: missing/invalid x-width header"},
      {{{"x-width", "8"}, {"x-height", "-4"}}, "encode_webp: missing/invalid x-height header"},
      {{{"x-width", "8"}, {"x-height", "4"}, {"x-quality", "high"}}, "encode_webp: missing/invalid x-quality header"},
      {{{"x-width", "9"}, {"x-height", "4"}}, "Pixel data does not match the image size"},
  };
  for (const auto& [headers, error] : bad) {
    auto reply = h.send(request(gradient(8, 4), headers));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->body, error);
  }
}

}  // namespace
}  // namespace vantorel::image_export
