// What the worker reads before decoding: the data URL, base64, format and header size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <opencv2/imgcodecs.hpp>

#include "src/ocr/ocr_image.h"
#include "tests/ocr/ocr_test_support.h"

namespace vantorel::ocr {
namespace {

// Feeds the data URL decoder well-formed and malformed URLs and compares the exact error text,
// then checks the strict base64 decoder's bytes for both lengths of padding.
TEST(OcrImage, DataUrlAndBase64Errors) {
  const std::string png = test::data_url_of(cv::Mat(3, 5, CV_8UC3, cv::Scalar::all(7)));
  // Everything after the first comma, so that a case can put another header in front of the same
  // valid payload.
  const std::string payload = png.substr(png.find(',') + 1);
  struct Case {
    std::string url;
    std::string error;  // empty: accepted
  };
  // Symbol errors give the byte value and its offset within the payload: the '=' in aG=k is symbol
  // 61 at offset 2. Five symbols cannot be valid because the fifth carries only 6 bits, less than
  // a byte. In aGl= the l stands for 37, binary 100101, and its last two bits lie beyond the two
  // decoded bytes. They have to be zero, as in aGk=, where k stands for 36.
  const std::vector<Case> cases = {
      {png, ""},
      {"anything;base64;more," + payload, ""},  // only ";base64" before the comma matters
      {"data:image/png;base64", "Invalid data URL"},
      {"data:image/png,%89PNG", "Unsupported OCR data URL encoding"},
      {"data:image/png;BASE64," + payload, "Unsupported OCR data URL encoding"},
      {"data:;base64,aGk", "Failed to decode OCR image bytes: Invalid padding"},
      {"data:;base64,aGk==", "Failed to decode OCR image bytes: Invalid padding"},
      {"data:;base64,aGVs\nbG8=", "Failed to decode OCR image bytes: Invalid symbol 10, offset 4."},
      {"data:;base64,aG=k", "Failed to decode OCR image bytes: Invalid symbol 61, offset 2."},
      {"data:;base64,aGVsb", "Failed to decode OCR image bytes: Invalid input length: 5"},
      {"data:;base64,aGl=", "Failed to decode OCR image bytes: Invalid last symbol 108, offset 2."},
      {"data:;base64,", ""},
  };
  for (const Case& c : cases) {
    const DataUrlBytes decoded = decode_data_url(c.url);
    EXPECT_EQ(decoded.error, c.error) << c.url.substr(0, 40);
  }
  std::string error;
  EXPECT_EQ(decode_base64_strict("aGVsbG8=", error), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(decode_base64_strict("aGk=", error), (std::vector<std::uint8_t>{'h', 'i'}));
}

std::vector<std::uint8_t> encoded(const char* extension, int width, int height) {
  std::vector<std::uint8_t> bytes;
  // cv::Mat takes rows before columns, so the height comes first.
  cv::imencode(extension, cv::Mat(height, width, CV_8UC3, cv::Scalar(1, 2, 3)), bytes);
  return bytes;
}

TEST(OcrImage, FormatByContentAndSizeFromTheHeader) {
  struct Case {
    const char* extension;
    ImageFormat format;
  };
  for (const Case& c : {Case{".png", ImageFormat::Png}, Case{".jpg", ImageFormat::Jpeg}, Case{".bmp", ImageFormat::Bmp},
                        Case{".webp", ImageFormat::WebP}}) {
    // The two sides differ so that a reader that swaps width and height fails.
    const auto bytes = encoded(c.extension, 37, 21);
    ASSERT_EQ(detect_image_format(bytes), c.format) << c.extension;
    std::string error;
    const auto size = read_image_size(bytes, c.format, error);
    ASSERT_TRUE(size.has_value()) << c.extension << ": " << error;
    EXPECT_EQ(size->width, 37u) << c.extension;
    EXPECT_EQ(size->height, 21u) << c.extension;
  }
  EXPECT_FALSE(detect_image_format({'G', 'I', 'F', '8'}).has_value());
  EXPECT_FALSE(detect_image_format({}).has_value());
  std::string error;
  // A start marker followed directly by the end marker leaves no frame header to take a size from.
  EXPECT_FALSE(read_image_size({0xFF, 0xD8, 0xFF, 0xD9}, ImageFormat::Jpeg, error).has_value());
  EXPECT_EQ(error, "JPEG has no readable frame header");
}

TEST(OcrImage, AJpegMustRunToItsEnd) {
  cv::Mat picture(40, 60, CV_8UC3);
  // Noise compresses poorly, which leaves plenty of image data for the cuts below to fall into.
  cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
  for (const bool progressive : {false, true}) {
    std::vector<std::uint8_t> jpg;
    cv::imencode(".jpg", picture, jpg, {cv::IMWRITE_JPEG_PROGRESSIVE, progressive ? 1 : 0});
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    EXPECT_TRUE(jpeg_reaches_end(jpg));
    auto trailing = jpg;  // bytes after the end marker are left alone, as decoders do
    trailing.insert(trailing.end(), {0x00, 0x12, 0xFF});
    EXPECT_TRUE(jpeg_reaches_end(trailing));
    // Keeping size - 2 drops the whole end marker FF D9, while size - 1 leaves its FF without the
    // D9.
    for (const std::size_t keep :
         {std::size_t{3}, std::size_t{20}, jpg.size() / 3, jpg.size() / 2, jpg.size() - 2, jpg.size() - 1}) {
      const std::vector<std::uint8_t> cut(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_FALSE(jpeg_reaches_end(cut)) << keep;
    }
  }
  EXPECT_FALSE(jpeg_reaches_end({}));
  EXPECT_FALSE(jpeg_reaches_end({0x89, 'P', 'N', 'G'}));
}

// A PNG of 60000 × 60000 pixels in a few hundred bytes: the header, one compressed row of
// zeros repeated, the end.
std::vector<std::uint8_t> huge_png() {
  // Appends one PNG chunk: data length, type, data, CRC. The length counts the data alone, but the
  // CRC covers type and data, which is why those two are first joined in body.
  auto chunk = [](std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    // Most significant byte first, as PNG requires: 60000 is written as 00 00 EA 60.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(n >> s));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const auto crc = static_cast<std::uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
  };
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::uint32_t side = 60000;
  std::vector<std::uint8_t> header;
  for (int k = 0; k < 2; ++k) {
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(side >> s));
  }
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  chunk(png, "IHDR", header);
  // One row is a filter byte and 60000 one-byte pixels, hence side + 1.
  std::vector<std::uint8_t> rows(side + 1, 0);
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
  // On entry length is the room in packed; compress overwrites it with the bytes written, and the
  // resize below cuts packed to that.
  uLongf length = static_cast<uLongf>(packed.size());
  ::compress(packed.data(), &length, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(length);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

TEST(OcrImage, HugeImageIsRefusedFromItsHeader) {
  const auto png = huge_png();
  ASSERT_LT(png.size(), 4096u);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const DataUrlBytes decoded = decode_data_url(test::data_url_of_bytes(png));
  ASSERT_TRUE(decoded.error.empty());
  std::string error;
  EXPECT_FALSE(read_image_size(decoded.bytes, ImageFormat::Png, error).has_value());
  EXPECT_EQ(error, "image of 60000 x 60000 pixels is over the limit of " + std::to_string(kMaxImagePixels) + " pixels");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is a peak that never falls, so the difference shows only growth beyond what the
  // process had already used. Decoding 60000 × 60000 grey pixels would take about 3.6 GB against
  // the 64 MiB allowed here.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes: nothing near the image's size
}

}  // namespace
}  // namespace vantorel::ocr
