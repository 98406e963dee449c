/*
 * Reads GIFs through giflib onto one persistent canvas and writes them through GifWriter. The
 * source walks the file's records: a graphics control block sets the timing, transparency and
 * disposal of the image after it, and that image is drawn over what earlier frames left. Disposal
 * is therefore remembered from one call of next to the following one, and frames must be read in
 * order. The writer quantises each picture and carries rounding errors in the delays forward.
 * Errors from giflib and GifWriter reach callers as AnimationError.
 */
#include "src/gif_recorder/gif_reader.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/gif_recorder/gif_writer.h"
#include "src/gif_recorder/indexed_frame.h"

namespace vantorel::gif_recorder {

namespace {

[[noreturn]] void fail(int code) {
  const char* text = GifErrorString(code);
  throw AnimationError(text ? text : "GIF read failed");
}

// Browsers show delays under 2 hundredths as a tenth of a second; so does this reader, so the
// export keeps the pace the person saw.
std::uint32_t shown_delay_ms(int delay_cs) { return delay_cs < 2 ? 100 : static_cast<std::uint32_t>(delay_cs) * 10; }

class GifAnimationSource : public AnimationSource {
 public:
  explicit GifAnimationSource(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw AnimationError(std::strerror(errno));
    int error = 0;
    gif_ = DGifOpenFileHandle(fd, &error);
    if (!gif_) {
      ::close(fd);
      fail(error);
    }
    // The limit keeps the canvas at 1 GiB or less: 16384 x 16384 x 4 bytes.
    if (gif_->SWidth <= 0 || gif_->SHeight <= 0 || gif_->SWidth > 16384 || gif_->SHeight > 16384) {
      // The destructor does not run when a constructor throws, so the file is closed by hand.
      close();
      throw AnimationError("The GIF's size is not usable");
    }
    canvas_.width = static_cast<std::uint32_t>(gif_->SWidth);
    canvas_.height = static_cast<std::uint32_t>(gif_->SHeight);
    canvas_.pixels.assign(std::size_t{canvas_.width} * canvas_.height * 4, 0);
  }
  ~GifAnimationSource() override { close(); }

  std::uint32_t width() const override { return canvas_.width; }
  std::uint32_t height() const override { return canvas_.height; }

  std::optional<AnimationFrame> next() override {
    // The end of the file closes the handle, so further calls keep answering with nothing.
    if (!gif_) return std::nullopt;
    GraphicsControlBlock gcb{};
    // Zero is a real palette index, so a zeroed block would make colour 0 transparent in frames
    // that have no control block.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) fail(gif_->Error);
      if (type == TERMINATE_RECORD_TYPE) {
        close();
        return std::nullopt;
      }
      if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) fail(gif_->Error);
        // The first byte of a giflib block is its length, and the data starts after it.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &gcb);
        // The remaining sub-blocks must be read even when unused, or the next record type would be
        // taken from the middle of this extension.
        while (block) {
          if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) fail(gif_->Error);
        }
        continue;
      }
      if (type == IMAGE_DESC_RECORD_TYPE) return frame(gcb);
    }
  }

 private:
  AnimationFrame frame(const GraphicsControlBlock& gcb) {
    if (DGifGetImageDesc(gif_) == GIF_ERROR) fail(gif_->Error);
    const GifImageDesc& d = gif_->Image;
    // A frame's own palette takes precedence over the file's shared one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
    if (d.Width <= 0 || d.Height <= 0) throw AnimationError("A GIF frame has no size");
    // The whole image is decoded before the canvas changes, so a decoding error leaves the canvas
    // as the previous frame had it. Rows that fall outside the canvas are read too, since the data
    // is one continuous stream.
    std::vector<GifPixelType> indices(static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height));
    if (d.Interlace) {
      // Interlaced rows arrive in four passes. For a height of 10 they are rows 0 and 8, then 4,
      // then 2 and 6, then 1, 3, 5, 7 and 9.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
          if (DGifGetLine(gif_, indices.data() + static_cast<std::size_t>(y) * d.Width, d.Width) == GIF_ERROR)
            fail(gif_->Error);
    } else {
      for (int y = 0; y < d.Height; ++y)
        if (DGifGetLine(gif_, indices.data() + static_cast<std::size_t>(y) * d.Width, d.Width) == GIF_ERROR)
          fail(gif_->Error);
    }
    // What the previous frame asked for happens before this one is drawn.
    if (dispose_ == DISPOSE_BACKGROUND) clear(last_);
    if (dispose_ == DISPOSE_PREVIOUS && !saved_.empty()) canvas_.pixels = saved_;
    // The copy is taken after the previous frame's disposal and before this frame is drawn, so
    // restoring it removes just this frame.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved_ = canvas_.pixels;

    // The frame is clipped to the canvas: at Left 90 and Width 20 on a canvas 100 wide, columns 90
    // to 99 are drawn.
    const int x0 = std::max(0, d.Left), y0 = std::max(0, d.Top);
    const int x1 = std::min<int>(static_cast<int>(canvas_.width), d.Left + d.Width);
    const int y1 = std::min<int>(static_cast<int>(canvas_.height), d.Top + d.Height);
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* out = canvas_.row(static_cast<std::uint32_t>(y)) + static_cast<std::size_t>(x0) * 4;
      const GifPixelType* in = indices.data() + static_cast<std::size_t>(y - d.Top) * d.Width + (x0 - d.Left);
      for (int x = x0; x < x1; ++x, ++in, out += 4) {
        if (*in == gcb.TransparentColor) continue;
        // A pixel without a palette entry leaves the canvas as it was, like a transparent one.
        if (!map || *in >= map->ColorCount) continue;
        const GifColorType c = map->Colors[*in];
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
        out[3] = 255;
      }
    }
    // The clipped box is kept, so clear stays within the canvas; a frame wholly outside gets a
    // zero width or height.
    last_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    dispose_ = gcb.DisposalMode;
    return {canvas_, shown_delay_ms(gcb.DelayTime)};
  }

  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // Clears to transparent black, not to the file's background colour.
  void clear(const Box& b) {
    for (int y = b.y; y < b.y + b.h; ++y)
      std::memset(canvas_.row(static_cast<std::uint32_t>(y)) + static_cast<std::size_t>(b.x) * 4, 0,
                  static_cast<std::size_t>(b.w) * 4);
  }
  void close() {
    if (!gif_) return;
    int error = 0;
    DGifCloseFile(gif_, &error);
    gif_ = nullptr;
  }

  GifFileType* gif_ = nullptr;
  platform::RgbaImage canvas_;
  std::vector<std::uint8_t> saved_;
  Box last_;
  int dispose_ = DISPOSAL_UNSPECIFIED;
};

class GifAnimationWriter : public AnimationWriter {
 public:
  // The try covers the member initialiser, where opening the output can already throw.
  explicit GifAnimationWriter(const std::string& path) try : writer_(path) {
  } catch (const GifError& e) {
    throw AnimationError(e.what());
  }

  void add(const platform::RgbaImage& frame, std::uint32_t delay_ms) override {
    try {
      // Hundredths are the GIF's unit; the error is carried on so the whole keeps its length.
      const double wanted = (static_cast<double>(delay_ms) + owed_ms_) / 10.0;
      // A frame gets at least one hundredth, and at most what the GIF's 16-bit delay field holds.
      const auto cs = static_cast<std::uint16_t>(std::clamp(std::lround(wanted), 1L, 65535L));
      // Delays of 33 ms become 3, 4 and 3 hundredths, with 3, -4 and -1 ms owed after each. What
      // the clamp cuts off or adds is owed in the same way.
      owed_ms_ = static_cast<double>(delay_ms) + owed_ms_ - cs * 10.0;
      writer_.add(index_frame(frame), cs);
    } catch (const GifError& e) {
      throw AnimationError(e.what());
    }
  }
  void finish() override {
    try {
      writer_.finish();
    } catch (const GifError& e) {
      throw AnimationError(e.what());
    }
  }

 private:
  GifWriter writer_;
  double owed_ms_ = 0;
};

}  // namespace

std::unique_ptr<AnimationSource> open_gif_animation(const std::string& path) {
  return std::make_unique<GifAnimationSource>(path);
}

std::unique_ptr<AnimationWriter> create_gif_animation(const std::string& path) {
  return std::make_unique<GifAnimationWriter>(path);
}

}  // namespace vantorel::gif_recorder
