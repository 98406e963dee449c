#pragma once
// Pictures for the codec and capture tests.
#include <cstdint>
#include <random>

#include "platform/screen_source.h"

namespace vantorel::testing {

// Smooth shading with noise and a few hard-edged blocks: compresses like a screen with photos.
inline platform::RgbaImage photo_like(std::uint32_t w, std::uint32_t h, std::uint32_t seed = 7, bool opaque = true) {
  platform::RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      const bool block = ((x / 97) + (y / 61)) % 5 == 0;
      p[0] = static_cast<std::uint8_t>(block ? 40 : (x * 255 / (w ? w : 1) + noise(rng)) & 0xff);
      p[1] = static_cast<std::uint8_t>(block ? 200 : (y * 255 / (h ? h : 1) + noise(rng)) & 0xff);
      p[2] = static_cast<std::uint8_t>(block ? 90 : ((x + y) / 3 + noise(rng)) & 0xff);
      p[3] = opaque ? 255 : static_cast<std::uint8_t>((x * 7 + y * 3) & 0xff);
    }
  }
  return img;
}

}  // namespace vantorel::testing
