/*
 * Decodes a whole GIF into plain structs, so that tests can compare values without handling
 * giflib's memory. read_gif() lets giflib load the file, copies the screen size and each image's
 * placement, timing, palette and pixels, and then closes the handle; the result owns its data. A
 * file that can't be opened or decoded gives nullopt.
 */
#pragma once
// Reads a GIF back with giflib for the tests' checks.
#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::gif_recorder::testing {

struct ReadFrame {
  int left = 0, top = 0, width = 0, height = 0;
  // -1 remains when the image has no graphics control block, which keeps that apart from a real
  // delay of 0.
  int delay_cs = -1;
  int disposal = -1;
  int transparent = NO_TRANSPARENT_COLOR;
  bool local_map = false;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> indices;

  std::uint32_t colour_at(int x, int y) const {
    // Coordinates count from the frame's own corner, not the screen's. at() throws on an index
    // outside the pixels or the palette.
    return palette.at(indices.at(static_cast<std::size_t>(y) * width + x));
  }
};

struct ReadGif {
  std::string version;
  int screen_width = 0, screen_height = 0;
  std::optional<int> loop_count;
  std::vector<ReadFrame> frames;
};

inline std::optional<ReadGif> read_gif(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) == GIF_ERROR) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  ReadGif out;
  {
    char stamp[6] = {};
    std::ifstream(path, std::ios::binary).read(stamp, 6);
    out.version.assign(stamp, 6);
  }
  out.screen_width = gif->SWidth;
  out.screen_height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    ReadFrame f;
    f.left = img.ImageDesc.Left;
    f.top = img.ImageDesc.Top;
    f.width = img.ImageDesc.Width;
    f.height = img.ImageDesc.Height;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.delay_cs = gcb.DelayTime;
      f.disposal = gcb.DisposalMode;
      f.transparent = gcb.TransparentColor;
    }
    for (int e = 0; e < img.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = img.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0" && e + 1 < img.ExtensionBlockCount) {
        // The application block holds only the name; the count is in the block after it, as a 1
        // and then low and high byte: 1, 44, 1 reads as 44 + 256 = 300.
        const ExtensionBlock& sub = img.ExtensionBlocks[e + 1];
        if (sub.ByteCount >= 3 && sub.Bytes[0] == 1) out.loop_count = sub.Bytes[1] | sub.Bytes[2] << 8;
      }
    }
    f.local_map = img.ImageDesc.ColorMap != nullptr;
    // A frame without its own palette uses the file's global one.
    if (const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap)
      for (int c = 0; c < map->ColorCount; ++c)
        f.palette.push_back(std::uint32_t{map->Colors[c].Red} << 16 | std::uint32_t{map->Colors[c].Green} << 8 |
                            map->Colors[c].Blue);
    // The pixels must be copied before DGifCloseFile frees them.
    f.indices.assign(img.RasterBits, img.RasterBits + static_cast<std::size_t>(f.width) * f.height);
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace vantorel::gif_recorder::testing
