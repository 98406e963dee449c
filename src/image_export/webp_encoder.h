#pragma once
// WebP encoding of RGBA pixels for the front end's image export: the web view of this platform
// encodes PNG and JPEG itself but hands back PNG when asked for WebP.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel::image_export {

class WebpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest side libwebp accepts.
inline constexpr std::uint32_t kMaxWebpSide = 16383;
// The largest picture the editor's export renders: more is not an export but a load on the machine.
// Its pixels must also fit in one raw body of the command channel (256 MiB), which is read before
// the command sees it.
inline constexpr std::uint64_t kMaxWebpPixels = 8192u * 8192u;

// Lossy WebP at `quality` (0 to 1, clamped) of `width` x `height` RGBA pixels, rows packed.
std::vector<std::uint8_t> encode_webp(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                      double quality);

}  // namespace vantorel::image_export
