#pragma once
// The mouse pointer as the display shows it: servers leave it out of grabbed pixels, so a
// recording that wants it draws it in itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::platform {

struct PointerImage {
  std::int32_t x = 0;  // the pointer's position on the virtual screen (its hot spot)
  std::int32_t y = 0;
  std::uint32_t hot_x = 0;
  std::uint32_t hot_y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // 0xAARRGGBB with premultiplied alpha, rows top to bottom.
  std::vector<std::uint32_t> argb;
};

// Used from one thread at a time.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // Nothing when the pointer is hidden or cannot be read.
  virtual std::optional<PointerImage> pointer() = 0;
};

using PointerSourceFactory = std::function<std::unique_ptr<PointerSource>()>;

}  // namespace vantorel::platform
