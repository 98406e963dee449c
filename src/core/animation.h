#pragma once
// Animated images as whole RGBA frames, each with how long it shows: what reads a GIF and what
// writes one, for the areas that meet them only through the core.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/screen_source.h"

namespace vantorel {

class AnimationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AnimationFrame {
  platform::RgbaImage image;  // the whole picture as shown, straight alpha
  std::uint32_t delay_ms = 0;
};

// Frames in order, decoded one at a time so a long animation never sits whole in memory.
class AnimationSource {
 public:
  virtual ~AnimationSource() = default;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
  // The next frame, or nothing after the last. Throws AnimationError.
  virtual std::optional<AnimationFrame> next() = 0;
};

class AnimationWriter {
 public:
  virtual ~AnimationWriter() = default;  // without finish(): the file is left unfinished
  // Throws AnimationError.
  virtual void add(const platform::RgbaImage& frame, std::uint32_t delay_ms) = 0;
  virtual void finish() = 0;
};

// Both throw AnimationError with the reason a file cannot be read or written.
using AnimationSourceFactory = std::function<std::unique_ptr<AnimationSource>(const std::string& path)>;
using AnimationWriterFactory = std::function<std::unique_ptr<AnimationWriter>(const std::string& path)>;

}  // namespace vantorel
