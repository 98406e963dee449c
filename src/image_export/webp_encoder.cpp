/*
 * Checks the picture's size and data, then hands it to libwebp's lossy encoder and copies the
 * result into a vector.
 */
#include "src/image_export/webp_encoder.h"

#include <algorithm>
#include <cmath>
#include <webp/encode.h>

namespace vantorel::image_export {

std::vector<std::uint8_t> encode_webp(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                      double quality) {
  if (width == 0 || height == 0) throw WebpError("Image has no pixels");
  // Checked before the casts below, so width, height and the stride of at most 65532 fit an int.
  // The area limit is separate: 16383 by 16383 passes here but not there.
  if (width > kMaxWebpSide || height > kMaxWebpSide)
    throw WebpError("Image is too large for WebP (at most 16383 pixels a side)");
  if (std::uint64_t{width} * height > kMaxWebpPixels)
    throw WebpError("Image is too large to export (at most 67,108,864 pixels)");
  // The encoder gets only a pointer and reads height * width * 4 bytes from it.
  if (rgba.size() != std::size_t{width} * height * 4) throw WebpError("Pixel data does not match the image size");
  // NaN would pass through the clamp, so it's replaced first. libwebp counts from 0 to 100: 0.95
  // becomes 95.
  const float q = static_cast<float>(std::clamp(std::isfinite(quality) ? quality : 0.95, 0.0, 1.0) * 100.0);
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height),
                                          static_cast<int>(width * 4), q, &out);
  if (size == 0 || !out) {
    WebPFree(out);
    throw WebpError("WebP encoding failed");
  }
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

}  // namespace vantorel::image_export
