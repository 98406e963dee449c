#pragma once
// PNG encoding of RGBA images and decoding of PNG files.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "platform/screen_source.h"
#include "src/core/records.h"

namespace vantorel {

// The codec's own failure text; callers put their prefix before it.
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An 8-bit RGBA PNG. `fast` takes the quickest compression that still filters rows adaptively;
// otherwise the usual balanced compression. Large images are compressed in row bands on several
// threads, each band ending on a byte boundary so the bands form one deflate stream.
// A requested stop abandons the work with PngError.
std::vector<std::uint8_t> encode_png(const platform::RgbaImage& image, bool fast, std::stop_token stop = {});

// The image as a still capture's answer: a PNG at the balanced compression, in base64.
CaptureResult png_capture_result(const platform::RgbaImage& image);

// Any PNG, converted to 8-bit RGBA.
platform::RgbaImage decode_png(std::span<const std::uint8_t> bytes);

}  // namespace vantorel
