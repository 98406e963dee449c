#pragma once
// The annotations of a stretch of frames as one picture with alpha, laid over decoded recording
// pictures in their own YUV 4:2:0 form, so a frame is never turned into RGB and back.
#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::annotated_encoder {

class AnnotationLayer {
 public:
  // Work is done in square tiles; only tiles with some coverage are kept and blended.
  static constexpr std::uint32_t kTile = 16;

  // `rgba`: width × height pixels, top row first, straight alpha as a canvas reads them back.
  // Colours go to BT.709 limited range, as the encoder's own conversion does.
  AnnotationLayer(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

  // The covered tiles alone, as a page sends them so as not to copy a whole transparent frame:
  // a little-endian u32 count, that many u32 tile numbers (row by row, ceil(width / kTile) to a
  // row), then each tile's kTile × kTile RGBA pixels, top row first, in the same order. Throws
  // std::invalid_argument on a body that does not read so.
  static AnnotationLayer from_tiles(std::span<const std::uint8_t> body, std::uint32_t width, std::uint32_t height);

  bool empty() const { return tiles_.empty(); }
  std::size_t tile_count() const { return tiles_.size(); }

  // Blends onto planes of the layer's size (even width and height).
  void blend(std::uint8_t* const planes[3], const int strides[3]) const;

 private:
  struct Tile {
    std::uint32_t x = 0;  // luma pixels, multiples of kTile
    std::uint32_t y = 0;
    std::uint32_t w = 0;  // even, clipped at the edges
    std::uint32_t h = 0;
    // Luma: alpha and alpha-weighted Y per pixel; chroma: mean alpha and weighted U, V per 2×2.
    std::vector<std::uint8_t> a, ca;
    std::vector<std::uint16_t> y_weighted, u_weighted, v_weighted;
  };
  AnnotationLayer(std::uint32_t width, std::uint32_t height) : width_(width & ~1u), height_(height & ~1u) {}
  // Converts the tile at (tx, ty) whose pixels start at `px` with `row` bytes a row.
  void add_tile(const std::uint8_t* px, std::size_t row, std::uint32_t tx, std::uint32_t ty);

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<Tile> tiles_;
};

// The same layer kept in RGBA, for pictures that stay in RGBA (an animation's frames): the tiles a
// page sends, laid into a whole transparent picture.
struct RgbaLayer {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, top row first
  bool empty = true;

  // The body as AnnotationLayer::from_tiles reads it. Throws std::invalid_argument.
  static RgbaLayer from_tiles(std::span<const std::uint8_t> body, std::uint32_t width, std::uint32_t height);
  // Lays the layer over an opaque or transparent picture of the layer's size, straight alpha.
  void over(std::uint8_t* picture_rgba) const;
};

}  // namespace vantorel::annotated_encoder
