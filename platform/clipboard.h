#pragma once
// The desktop clipboard: text, and images as PNG bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::platform {

struct ClipboardImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Empty for a picture of more than kMaxClipboardImagePixels: it is measured, never decoded.
  std::vector<std::uint8_t> png;
};

// The largest picture read from the clipboard: the largest screen a capture can come from. A PNG
// of a few megabytes can hold 20000 × 20000 pixels, which would take gigabytes to decode.
inline constexpr std::uint64_t kMaxClipboardImagePixels = 16384ull * 16384ull;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> read_text() = 0;
  virtual void write_text(const std::string& text) = 0;
  virtual std::optional<ClipboardImage> read_image() = 0;
  // Any image file the desktop can decode (PNG, JPEG...). Throws std::runtime_error when it cannot.
  virtual void write_image(const std::vector<std::uint8_t>& encoded) = 0;
};

}  // namespace vantorel::platform
