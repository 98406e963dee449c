#pragma once
// One frame turned into palette indices: its exact colours when there are at most 256 of them,
// else a NeuQuant palette. A pixel whose alpha is 0 becomes the palette's transparent entry.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen_source.h"

namespace vantorel::gif_recorder {

struct IndexedFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> indices;  // one per pixel, rows top to bottom
  std::vector<std::uint8_t> palette;  // r, g, b per entry; at most 256 entries
  std::optional<std::uint8_t> transparent;

  std::size_t colours() const { return palette.size() / 3; }
};

IndexedFrame index_frame(const platform::RgbaImage& image);

}  // namespace vantorel::gif_recorder
