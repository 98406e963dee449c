#pragma once
// What the worker reads of a submitted image before it decodes it: the data URL's bytes, the
// image's format by content, and its size from the header alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::ocr {

// The base64 payload of a data URL, or the error text the worker answers with.
struct DataUrlBytes {
  std::vector<std::uint8_t> bytes;
  std::string error;
};
DataUrlBytes decode_data_url(std::string_view data_url);

// Strict standard base64: padding required, no white space, unused bits zero. nullopt with
// `error` set ("Invalid symbol 10, offset 4." and the like) on failure.
std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text, std::string& error);

enum class ImageFormat { Png, Jpeg, Bmp, WebP };

// The format from the first 16 bytes; nullopt when none is recognised.
std::optional<ImageFormat> detect_image_format(const std::vector<std::uint8_t>& bytes);

struct ImageDimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A full decode needs about 4 bytes a pixel; larger images are refused before decoding.
inline constexpr std::uint64_t kMaxDecodeBytes = 512ull << 20;
inline constexpr std::uint64_t kMaxImagePixels = kMaxDecodeBytes / 4;

// Width and height from the header, without decoding pixels. nullopt with `error` set when
// the header is unreadable or the image is over kMaxImagePixels.
std::optional<ImageDimensions> read_image_size(const std::vector<std::uint8_t>& bytes, ImageFormat format,
                                               std::string& error);

// Whether a JPEG's segments and image data run to its end-of-image marker. A decoder given a
// shorter file fills the missing rows with grey and reports success, so a cut file would be
// recognised as a blank image.
bool jpeg_reaches_end(const std::vector<std::uint8_t>& bytes);

}  // namespace vantorel::ocr
