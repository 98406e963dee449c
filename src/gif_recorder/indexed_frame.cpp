/*
 * Turns an RGBA image into palette indices in up to two passes. The first collects exact colours
 * in a small hash table; if they do not fit, NeuQuant builds a palette from the opaque pixels and
 * each is mapped to it. Fully transparent pixels are skipped in both and get their own entry at
 * the end.
 */
#include "src/gif_recorder/indexed_frame.h"

#include <array>

#include "src/gif_recorder/neuquant.h"

namespace vantorel::gif_recorder {

namespace {

// Marks a free slot; a 24-bit colour can never have this value.
constexpr std::uint32_t kEmpty = 0xffffffffu;

// Open-addressing set of 24-bit colours that gives up past 256 entries.
class ColourTable {
 public:
  ColourTable() { slots_.fill(kEmpty); }
  // The colour's palette index, or -1 once the table would need more than `limit` colours.
  int index(std::uint32_t rgb, int limit) {
    // Multiplicative hashing: the top 10 bits of the product pick one of 1024 slots. At most 256
    // are ever filled, so the probing below always meets the colour or a free slot.
    std::uint32_t h = (rgb * 2654435761u) >> 22;  // 10 bits
    for (;;) {
      if (slots_[h] == kEmpty) {
        // Only a new colour can hit the limit; known ones are still found in a full table. With a
        // limit of at most 256, the index stored below is at most 255 and fits a byte.
        if (static_cast<int>(order_.size()) >= limit) return -1;
        slots_[h] = rgb;
        index_[h] = static_cast<std::uint8_t>(order_.size());
        order_.push_back(rgb);
        return index_[h];
      }
      if (slots_[h] == rgb) return index_[h];
      // The next slot, wrapping from 1023 to 0.
      h = (h + 1) & 1023;
    }
  }
  const std::vector<std::uint32_t>& colours() const { return order_; }

 private:
  std::array<std::uint32_t, 1024> slots_;
  std::array<std::uint8_t, 1024> index_{};
  std::vector<std::uint32_t> order_;
};

std::uint32_t rgb_of(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]; }

}  // namespace

IndexedFrame index_frame(const platform::RgbaImage& image) {
  IndexedFrame out;
  out.width = image.width;
  out.height = image.height;
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
  out.indices.resize(n);
  const std::uint8_t* px = image.pixels.data();

  bool any_transparent = false;
  for (std::size_t i = 0; i < n && !any_transparent; ++i) any_transparent = px[i * 4 + 3] == 0;
  // The transparent entry takes the last palette slot.
  const int limit = any_transparent ? 255 : 256;

  ColourTable table;
  bool exact = true;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = px + i * 4;
    if (p[3] == 0) continue;
    const int idx = table.index(rgb_of(p), limit);
    // Indices written so far are left as they are, since the NeuQuant branch overwrites every
    // opaque pixel.
    if (idx < 0) {
      exact = false;
      break;
    }
    out.indices[i] = static_cast<std::uint8_t>(idx);
  }

  if (exact) {
    // Colours come in the order they were first seen, which is the order their indices were given
    // out.
    for (std::uint32_t c : table.colours()) {
      out.palette.push_back(static_cast<std::uint8_t>(c >> 16));
      out.palette.push_back(static_cast<std::uint8_t>(c >> 8));
      out.palette.push_back(static_cast<std::uint8_t>(c));
    }
  } else {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* p = px + i * 4;
      if (p[3] == 0) continue;
      rgb.insert(rgb.end(), p, p + 3);
    }
    // A sample factor of 1 makes the network learn from as many samples as there are opaque
    // pixels. `limit` keeps a slot free for transparency.
    const NeuQuant nq(rgb, limit, 1);
    for (int c = 0; c < nq.colours(); ++c) {
      const auto col = nq.colour(c);
      out.palette.insert(out.palette.end(), col.begin(), col.end());
    }
    // Screen content repeats colours in runs: remember the last lookup.
    std::uint32_t last_rgb = kEmpty;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* p = px + i * 4;
      if (p[3] == 0) continue;
      const std::uint32_t c = rgb_of(p);
      if (c != last_rgb) {
        last_rgb = c;
        last_index = static_cast<std::uint8_t>(nq.index_of(p[0], p[1], p[2]));
      }
      out.indices[i] = last_index;
    }
  }

  if (any_transparent) {
    // The next free index: 3 after three exact colours, 255 after a NeuQuant palette of 255. The
    // limit of 255 ensures that it fits a byte.
    const auto t = static_cast<std::uint8_t>(out.colours());
    out.transparent = t;
    out.palette.insert(out.palette.end(), {0, 0, 0});
    for (std::size_t i = 0; i < n; ++i)
      if (px[i * 4 + 3] == 0) out.indices[i] = t;
  }
  // Reached only by an image without pixels; the palette still gets one entry.
  if (out.palette.empty()) out.palette = {0, 0, 0};
  return out;
}

}  // namespace vantorel::gif_recorder
