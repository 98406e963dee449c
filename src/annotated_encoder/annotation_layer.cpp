/*
 * Lays a page's annotations over video pictures, converting once when the layer is built so that
 * drawing stays cheap. AnnotationLayer keeps just the tiles it is given or finds covered, as YUV
 * 4:2:0 samples already multiplied by alpha, and blend mixes them into three planes. RgbaLayer
 * keeps straight-alpha RGBA for the whole frame, and over composites it onto an RGBA picture. Both
 * parse tile bodies through walk_tiles, which throws on a malformed one. Drawing leaves the layer
 * unchanged, so one layer can serve many frames.
 */
#include "src/annotated_encoder/annotation_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vantorel::annotated_encoder {

namespace {

struct Yuv {
  double y, u, v;
};

// BT.709, full-range RGB in, limited-range YUV out.
Yuv to_yuv(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
  const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // White gives 235, 128, 128 and pure red about 62.6, 102.3, 240. The results stay unrounded so
  // that rounding happens once, after the alpha weighting.
  return {16.0 + 219.0 * y, 128.0 + 224.0 * (b - y) / 1.8556, 128.0 + 224.0 * (r - y) / 1.5748};
}

// `weighted` is colour times alpha, and 127 makes the division round to nearest. Under 100, colour
// 200 at alpha 128: (100 * 127 + 25600 + 127) / 255 = 150.
std::uint8_t mix(std::uint8_t under, std::uint32_t alpha, std::uint32_t weighted) {
  return static_cast<std::uint8_t>((under * (255u - alpha) + weighted + 127u) / 255u);
}

// Walks a tile body: a little-endian tile count, that many tile numbers, then each tile's
// kTile x kTile RGBA pixels. Refuses a body that does not fit a frame of this size, and hands
// `visit` each tile's corner and pixels. Answers the count.
template <class Visit>
std::uint64_t walk_tiles(std::span<const std::uint8_t> body, std::uint32_t width, std::uint32_t height, Visit visit) {
  constexpr std::uint32_t kTile = AnnotationLayer::kTile;
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t{body[at]} | std::uint32_t{body[at + 1]} << 8 | std::uint32_t{body[at + 2]} << 16 |
           std::uint32_t{body[at + 3]} << 24;
  };
  if (body.size() < 4) throw std::invalid_argument("no tile count");
  const std::uint64_t count = u32(0);
  const std::uint64_t across = (std::uint64_t{width} + kTile - 1) / kTile;
  const std::uint64_t down = (std::uint64_t{height} + kTile - 1) / kTile;
  constexpr std::uint64_t kTileBytes = std::uint64_t{kTile} * kTile * 4;
  // The size must match exactly, so trailing bytes are refused too. Passing this check is what
  // keeps every read below inside the body.
  if (count > across * down || body.size() != 4 + count * 4 + count * kTileBytes)
    throw std::invalid_argument("the tiles do not fit the frame");
  const std::uint8_t* pixels = body.data() + 4 + count * 4;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t n = u32(4 + i * 4);
    // Numbers are checked as they are reached, so `visit` may already have run for earlier tiles;
    // both callers build a local layer, which the exception discards.
    if (n >= across * down) throw std::invalid_argument("a tile lies outside the frame");
    // Tiles are numbered row by row: with 4 across, number 6 is column 2, row 1.
    const std::uint32_t tx = static_cast<std::uint32_t>(n % across) * kTile;
    const std::uint32_t ty = static_cast<std::uint32_t>(n / across) * kTile;
    visit(tx, ty, pixels + i * kTileBytes);
  }
  return count;
}

}  // namespace

AnnotationLayer::AnnotationLayer(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
    : AnnotationLayer(width, height) {
  const std::size_t row = std::size_t{width} * 4;
  // A buffer too short for the frame gives a layer without tiles, which draws nothing, rather than
  // an exception.
  if (rgba.size() < row * height) return;
  for (std::uint32_t ty = 0; ty < height_; ty += kTile) {
    for (std::uint32_t tx = 0; tx < width_; tx += kTile) {
      const std::uint32_t w = std::min(kTile, width_ - tx), h = std::min(kTile, height_ - ty);
      bool covered = false;
      for (std::uint32_t y = 0; y < h && !covered; ++y) {
        const std::uint8_t* p = rgba.data() + row * (ty + y) + std::size_t{tx} * 4;
        for (std::uint32_t x = 0; x < w; ++x)
          if (p[x * 4 + 3] != 0) {
            covered = true;
            break;
          }
      }
      if (covered) add_tile(rgba.data() + row * ty + std::size_t{tx} * 4, row, tx, ty);
    }
  }
}

AnnotationLayer AnnotationLayer::from_tiles(std::span<const std::uint8_t> body, std::uint32_t width,
                                            std::uint32_t height) {
  AnnotationLayer layer(width, height);
  walk_tiles(body, width, height, [&](std::uint32_t tx, std::uint32_t ty, const std::uint8_t* tile) {
    // The last row or column of an odd-sized frame has no tile of its own in 4:2:0.
    if (tx >= layer.width_ || ty >= layer.height_) return;
    // Tile pixels are packed, so the stride is one tile's width, unlike the whole-frame stride the
    // constructor passes.
    layer.add_tile(tile, std::size_t{kTile} * 4, tx, ty);
  });
  return layer;
}

// `px` is the tile's top left pixel and `row` the bytes between its source rows. Tiles at the
// right and bottom edges are cropped to the layer.
void AnnotationLayer::add_tile(const std::uint8_t* px, std::size_t row, std::uint32_t tx, std::uint32_t ty) {
  const std::uint32_t w = std::min(kTile, width_ - tx), h = std::min(kTile, height_ - ty);
  Tile t;
  t.x = tx;
  t.y = ty;
  t.w = w;
  t.h = h;
  t.a.resize(std::size_t{w} * h);
  t.y_weighted.resize(t.a.size());
  const std::size_t chroma = std::size_t{w / 2} * (h / 2);
  t.ca.resize(chroma);
  t.u_weighted.resize(chroma);
  t.v_weighted.resize(chroma);
  // One pass over 2x2 blocks fills both luma and chroma. Samples outside a whole block would keep
  // the zero alpha from resize, and blend skips those.
  for (std::uint32_t cy = 0; cy < h / 2; ++cy) {
    for (std::uint32_t cx = 0; cx < w / 2; ++cx) {
      double alpha_sum = 0, u_sum = 0, v_sum = 0;
      for (std::uint32_t dy = 0; dy < 2; ++dy) {
        for (std::uint32_t dx = 0; dx < 2; ++dx) {
          const std::uint32_t x = cx * 2 + dx, y = cy * 2 + dy;
          const std::uint8_t* p = px + row * y + std::size_t{x} * 4;
          const std::uint32_t alpha = p[3];
          const Yuv c = to_yuv(p[0], p[1], p[2]);
          t.a[std::size_t{y} * w + x] = static_cast<std::uint8_t>(alpha);
          // At most 235 * 255 = 59925, so the product fits 16 bits; chroma peaks at 240 * 255 =
          // 61200.
          t.y_weighted[std::size_t{y} * w + x] = static_cast<std::uint16_t>(std::lround(c.y * alpha));
          alpha_sum += alpha;
          u_sum += c.u * alpha;
          v_sum += c.v * alpha;
        }
      }
      const std::size_t i = std::size_t{cy} * (w / 2) + cx;
      // Chroma is averaged by alpha, so transparent pixels don't tint the block. One opaque pixel
      // in four gives alpha 64 and a quarter of its weighted colour.
      t.ca[i] = static_cast<std::uint8_t>(std::lround(alpha_sum / 4));
      t.u_weighted[i] = static_cast<std::uint16_t>(std::lround(u_sum / 4));
      t.v_weighted[i] = static_cast<std::uint16_t>(std::lround(v_sum / 4));
    }
  }
  tiles_.push_back(std::move(t));
}

void AnnotationLayer::blend(std::uint8_t* const planes[3], const int strides[3]) const {
  for (const Tile& t : tiles_) {
    for (std::uint32_t y = 0; y < t.h; ++y) {
      // The row is made signed before multiplying, so a negative stride steps backwards correctly.
      std::uint8_t* dst = planes[0] + static_cast<std::ptrdiff_t>(t.y + y) * strides[0] + t.x;
      const std::uint8_t* a = t.a.data() + std::size_t{y} * t.w;
      const std::uint16_t* yw = t.y_weighted.data() + std::size_t{y} * t.w;
      for (std::uint32_t x = 0; x < t.w; ++x)
        if (a[x] != 0) dst[x] = mix(dst[x], a[x], yw[x]);
    }
    const std::uint32_t cw = t.w / 2;
    for (std::uint32_t y = 0; y < t.h / 2; ++y) {
      std::uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(t.y / 2 + y) * strides[1] + t.x / 2;
      std::uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(t.y / 2 + y) * strides[2] + t.x / 2;
      const std::size_t base = std::size_t{y} * cw;
      for (std::uint32_t x = 0; x < cw; ++x) {
        const std::uint32_t alpha = t.ca[base + x];
        if (alpha == 0) continue;
        u[x] = mix(u[x], alpha, t.u_weighted[base + x]);
        v[x] = mix(v[x], alpha, t.v_weighted[base + x]);
      }
    }
  }
}

RgbaLayer RgbaLayer::from_tiles(std::span<const std::uint8_t> body, std::uint32_t width, std::uint32_t height) {
  constexpr std::uint32_t kTile = AnnotationLayer::kTile;
  RgbaLayer layer;
  layer.width = width;
  layer.height = height;
  const std::uint64_t count =
      walk_tiles(body, width, height, [&](std::uint32_t tx, std::uint32_t ty, const std::uint8_t* tile) {
        // Allocated at the first tile, fully transparent, so a body without tiles costs no frame
        // buffer.
        if (layer.rgba.empty()) layer.rgba.assign(std::size_t{width} * height * 4, 0);
        const std::uint32_t w = std::min(kTile, width - tx), h = std::min(kTile, height - ty);
        for (std::uint32_t y = 0; y < h; ++y)
          std::memcpy(layer.rgba.data() + (std::size_t{ty + y} * width + tx) * 4, tile + std::size_t{y} * kTile * 4,
                      std::size_t{w} * 4);
      });
  layer.empty = count == 0;
  return layer;
}

void RgbaLayer::over(std::uint8_t* picture) const {
  // An empty layer has no pixels allocated, so this must come before any read of `rgba`.
  if (empty) return;
  const std::size_t n = std::size_t{width} * height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* src = rgba.data() + i * 4;
    const std::uint32_t a = src[3];
    if (a == 0) continue;
    std::uint8_t* dst = picture + i * 4;
    const std::uint32_t da = dst[3];
    // Straight alpha "over": out = src·a + dst·da·(1−a), divided by the resulting alpha.
    const std::uint32_t out_a255 = a * 255 + da * (255 - a);  // alpha × 255²
    if (out_a255 == 0) continue;
    for (int c = 0; c < 3; ++c) {
      // Source 200 at alpha 128 over an opaque 100: (200 * 32640 + 100 * 32385 + 32512) / 65025 =
      // 150, and alpha stays 255. Over a fully transparent pixel the source colour and alpha come
      // through unchanged.
      const std::uint32_t v = src[c] * a * 255 + dst[c] * da * (255 - a);
      dst[c] = static_cast<std::uint8_t>((v + out_a255 / 2) / out_a255);
    }
    dst[3] = static_cast<std::uint8_t>((out_a255 + 127) / 255);
  }
}

}  // namespace vantorel::annotated_encoder
