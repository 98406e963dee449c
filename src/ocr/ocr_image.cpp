/*
 * Takes a submitted image from data URL to checked dimensions without decoding a pixel. The
 * payload is decoded from base64, the format is recognised by its leading bytes, and
 * read_image_size picks the matching header reader and applies the pixel limit. The header readers
 * rely on that recognition and do not check the leading signature again. Failures come back as an
 * empty result, with an error text where the function has one to set. jpeg_reaches_end is a
 * separate walk over a whole JPEG, for a caller that has to know the data is complete.
 */
#include "src/ocr/ocr_image.h"

#include <cstring>

#include "src/core/base64.h"

namespace vantorel::ocr {
namespace {

// Each byte is widened before the shift, because a plain byte becomes an int and 0x80 << 24 does
// not fit one. The bytes 00 00 02 80 give 640.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }
std::uint32_t le24(const std::uint8_t* p) { return le16(p) | (std::uint32_t{p[2]} << 16); }
std::uint32_t le32(const std::uint8_t* p) { return le24(p) | (std::uint32_t{p[3]} << 24); }

// The length is tested first, so a short buffer gives false instead of a read past its end. The
// text must hold no zero byte, since strlen measures it.
bool starts_with(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

std::optional<ImageDimensions> png_size(const std::vector<std::uint8_t>& b, std::string& error) {
  // Eight signature bytes and a four-byte chunk length come before the chunk type at 12; width and
  // height follow at 16 and 20, so 24 bytes are enough.
  if (b.size() < 24 || !starts_with(b, 12, "IHDR")) {
    error = "PNG header is truncated or has no IHDR chunk";
    return std::nullopt;
  }
  return ImageDimensions{be32(&b[16]), be32(&b[20])};
}

std::optional<ImageDimensions> jpeg_size(const std::vector<std::uint8_t>& b, std::string& error) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) break;
    const std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      // Moves one byte only, so that the last FF of a run is still there to introduce the marker.
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const std::size_t length = be16(&b[i + 2]);
    // C4, C8 and CC lie inside the frame range but are not frame headers, so their contents must
    // not be read as a size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The size fields end at i + 8, and the segment length counts its own two bytes, the
      // precision byte and both sizes, hence 7. Height is stored before width: FF C0 00 11 08 01
      // E0 02 80 is 640 wide and 480 high.
      if (i + 9 > b.size() || length < 7) break;
      return ImageDimensions{be16(&b[i + 7]), be16(&b[i + 5])};
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2) break;  // image data before any frame header
    i += 2 + length;
  }
  error = "JPEG has no readable frame header";
  return std::nullopt;
}

}  // namespace

bool jpeg_reaches_end(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 2 <= b.size()) {
    if (b[i] != 0xFF) return false;
    const std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (i + 4 > b.size()) return false;
    const std::size_t length = be16(&b[i + 2]);
    if (length < 2) return false;
    // The length includes its own two bytes but not the marker's. A length that points past the
    // end of the data stops the loop, and the answer is false.
    i += 2 + length;
    if (marker != 0xDA) continue;
    // Entropy-coded data after a scan header runs to the next marker that is neither a stuffed
    // zero nor a restart.
    while (i + 1 < b.size()) {
      // In a run of FF bytes the scan moves on to the last one, which is paired with the marker
      // code.
      if (b[i] == 0xFF && b[i + 1] != 0x00 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7) && b[i + 1] != 0xFF) break;
      ++i;
    }
    // Otherwise i stands on the next marker and the outer loop goes on, as a progressive JPEG has
    // several scans before its end marker.
    if (i + 1 >= b.size()) return false;
  }
  return false;
}

namespace {

std::optional<ImageDimensions> bmp_size(const std::vector<std::uint8_t>& b, std::string& error) {
  if (b.size() < 26) {
    error = "BMP header is truncated";
    return std::nullopt;
  }
  const std::uint32_t header = le32(&b[14]);
  // The 12-byte header stores 16-bit sizes; the other headers are read as signed 32-bit ones.
  if (header == 12) return ImageDimensions{le16(&b[18]), le16(&b[20])};
  const auto height = static_cast<std::int32_t>(le32(&b[22]));
  const auto width = static_cast<std::int32_t>(le32(&b[18]));
  if (width < 0) {
    error = "BMP width is negative";
    return std::nullopt;
  }
  // A negative height marks rows stored top down, so -480 means 480 rows. Negating in 64 bits
  // keeps the lowest 32-bit value from overflowing.
  const std::int64_t h = height < 0 ? -static_cast<std::int64_t>(height) : height;
  return ImageDimensions{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(h)};
}

std::optional<ImageDimensions> webp_size(const std::vector<std::uint8_t>& b, std::string& error) {
  // Only the low 14 bits are the size; the two above them hold a scaling hint.
  if (starts_with(b, 12, "VP8 ") && b.size() >= 30)
    return ImageDimensions{le16(&b[26]) & 0x3FFF, le16(&b[28]) & 0x3FFF};
  if (starts_with(b, 12, "VP8L") && b.size() >= 25) {
    // Both sizes are packed as 14-bit values less one: for 640 x 480 the fields hold 639 and 479.
    const std::uint32_t bits = le32(&b[21]);
    return ImageDimensions{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (starts_with(b, 12, "VP8X") && b.size() >= 30) return ImageDimensions{le24(&b[24]) + 1, le24(&b[27]) + 1};
  error = "WebP header is truncated or of an unknown kind";
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text, std::string& error) {
  Base64Fault fault;
  auto out = base64_decode_checked(text, true, fault);
  if (out) return out;
  switch (fault.kind) {
    case Base64Fault::Kind::Symbol:
      error = "Invalid symbol " + std::to_string(fault.symbol) + ", offset " + std::to_string(fault.offset) + ".";
      break;
    case Base64Fault::Kind::Length:
      error = "Invalid input length: " + std::to_string(text.size());
      break;
    case Base64Fault::Kind::Padding:
      error = "Invalid padding";
      break;
    case Base64Fault::Kind::LastSymbol:
      error = "Invalid last symbol " + std::to_string(fault.symbol) + ", offset " + std::to_string(fault.offset) + ".";
      break;
  }
  return std::nullopt;
}

DataUrlBytes decode_data_url(std::string_view data_url) {
  const std::size_t comma = data_url.find(',');
  if (comma == std::string_view::npos) return {{}, "Invalid data URL"};
  // The marker may stand anywhere before the first comma, so other parameters can precede it. The
  // declared media type is not consulted; the format comes from the bytes.
  if (data_url.substr(0, comma).find(";base64") == std::string_view::npos)
    return {{}, "Unsupported OCR data URL encoding"};
  std::string error;
  auto bytes = decode_base64_strict(data_url.substr(comma + 1), error);
  if (!bytes) return {{}, "Failed to decode OCR image bytes: " + error};
  return {std::move(*bytes), {}};
}

std::optional<ImageFormat> detect_image_format(const std::vector<std::uint8_t>& b) {
  if (starts_with(b, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
  if (starts_with(b, 0, "BM")) return ImageFormat::Bmp;
  // RIFF also holds other kinds of content, so the form type at 8 is needed too; the four bytes
  // between are the size.
  if (starts_with(b, 0, "RIFF") && starts_with(b, 8, "WEBP")) return ImageFormat::WebP;
  return std::nullopt;
}

std::optional<ImageDimensions> read_image_size(const std::vector<std::uint8_t>& bytes, ImageFormat format,
                                               std::string& error) {
  std::optional<ImageDimensions> size;
  switch (format) {
    case ImageFormat::Png:
      size = png_size(bytes, error);
      break;
    case ImageFormat::Jpeg:
      size = jpeg_size(bytes, error);
      break;
    case ImageFormat::Bmp:
      size = bmp_size(bytes, error);
      break;
    case ImageFormat::WebP:
      size = webp_size(bytes, error);
      break;
  }
  if (!size) return std::nullopt;
  // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the limit. An
  // image of 16384 x 8192 is exactly at the limit and is accepted.
  const std::uint64_t pixels = std::uint64_t{size->width} * size->height;
  if (pixels > kMaxImagePixels) {
    error = "image of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
            " pixels is over the limit of " + std::to_string(kMaxImagePixels) + " pixels";
    return std::nullopt;
  }
  return size;
}

}  // namespace vantorel::ocr
