#pragma once
// Synthetic content for the scrolling tests: noise pages and a window that shows a slice of one.
#include <cstdint>
#include <random>
#include <string>

#include "platform/screen_source.h"

namespace vantorel::testing {

inline platform::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
  platform::RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = static_cast<std::uint8_t>(rgb >> 16);
    img.pixels[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    img.pixels[i + 2] = static_cast<std::uint8_t>(rgb);
    img.pixels[i + 3] = 255;
  }
  return img;
}

// Every pixel drawn at random, so no two rows look alike and any wrong shift shows.
inline platform::RgbaImage noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  platform::RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    const std::uint32_t v = rng();
    img.pixels[i] = static_cast<std::uint8_t>(v);
    img.pixels[i + 1] = static_cast<std::uint8_t>(v >> 8);
    img.pixels[i + 2] = static_cast<std::uint8_t>(v >> 16);
    img.pixels[i + 3] = 255;
  }
  return img;
}

// Rows `top` .. `top + h - 1` of `src`.
inline platform::RgbaImage rows(const platform::RgbaImage& src, std::uint32_t top, std::uint32_t h) {
  platform::RgbaImage img{src.width, h, {}};
  img.pixels.assign(src.row(top), src.row(top) + static_cast<std::size_t>(src.width) * h * 4);
  return img;
}

// A terminal's scrollback: line i (from 1) shows the number i in a 5 x 7 pixel font at the left
// edge, one line every `pitch` rows, on a dark background; the rest of each row stays plain.
inline platform::RgbaImage terminal_page(std::uint32_t w, std::uint32_t lines, std::uint32_t pitch) {
  platform::RgbaImage img = solid(w, lines * pitch, 0x101418);
  for (std::uint32_t line = 1; line <= lines; ++line) {
    const std::string digits = std::to_string(line);
    for (std::size_t k = 0; k < digits.size(); ++k) {
      // Each digit's glyph is a fixed pattern of its own: 35 bits drawn from the digit.
      std::uint64_t bits = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(digits[k] - '0' + 1);
      bits ^= bits >> 29;
      for (std::uint32_t gy = 0; gy < 7; ++gy)
        for (std::uint32_t gx = 0; gx < 5; ++gx) {
          if (!((bits >> (gy * 5 + gx)) & 1)) continue;
          std::uint8_t* p = img.row((line - 1) * pitch + 3 + gy) + (2 + k * 6 + gx) * 4;
          p[0] = p[1] = p[2] = 0xd8;
        }
    }
  }
  return img;
}

// A window of `view` rows over a tall page, with a fixed header above and footer below it.
struct ScrolledWindow {
  platform::RgbaImage page;
  platform::RgbaImage header;
  platform::RgbaImage footer;
  std::uint32_t view = 0;
  std::uint32_t offset = 0;
  std::uint32_t rows_per_step = 0;

  void scroll() { offset = std::min(offset + rows_per_step, page.height - view); }

  platform::RgbaImage frame() const {
    platform::RgbaImage img{page.width, header.height + view + footer.height, {}};
    img.pixels = header.pixels;
    const auto body = rows(page, offset, view);
    img.pixels.insert(img.pixels.end(), body.pixels.begin(), body.pixels.end());
    img.pixels.insert(img.pixels.end(), footer.pixels.begin(), footer.pixels.end());
    return img;
  }
};

}  // namespace vantorel::testing
