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
  std::vector<std::uint8_t> png;
};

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
