#include "src/image_export/webp_encoder.h"

#include <algorithm>
#include <cmath>
#include <webp/encode.h>

namespace vantorel::image_export {

std::vector<std::uint8_t> encode_webp(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                      double quality) {
  if (width == 0 || height == 0) throw WebpError("Image has no pixels");
  if (width > kMaxWebpSide || height > kMaxWebpSide)
    throw WebpError("Image is too large for WebP (at most 16383 pixels a side)");
  if (rgba.size() != std::size_t{width} * height * 4) throw WebpError("Pixel data does not match the image size");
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

std::string to_base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += two ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace vantorel::image_export
