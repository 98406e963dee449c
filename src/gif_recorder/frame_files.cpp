/*
 * Stores captured frames as PNG files and reads them back through libpng's simplified API. Writing
 * reports a failure as returned text, while reading throws, so callers handle the two differently.
 * Zero-padded names let list_frames put frames in number order by comparing names alone, up to
 * frame 999999.
 */
#include "src/gif_recorder/frame_files.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantorel::gif_recorder {

std::string frame_file_name(std::uint64_t number) {
  char name[48];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

std::optional<std::string> write_frame_png(const std::filesystem::path& path, const platform::RgbaImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png.flags = PNG_IMAGE_FLAG_FAST;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    std::string text = png.message;
    png_image_free(&png);
    return text.empty() ? std::string("PNG write failed") : text;
  }
  return std::nullopt;
}

platform::RgbaImage read_frame_png(const std::filesystem::path& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::string text = png.message;
    png_image_free(&png);
    throw std::runtime_error(text);
  }
  // The format must be set between the two libpng calls: PNG_IMAGE_SIZE and the conversion in
  // finish_read both follow it, so grey, palette or RGB files arrive as four bytes a pixel.
  png.format = PNG_FORMAT_RGBA;
  platform::RgbaImage out;
  out.width = png.width;
  out.height = png.height;
  out.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string text = png.message;
    png_image_free(&png);
    throw std::runtime_error(text);
  }
  return out;
}

std::vector<std::filesystem::path> list_frames(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> frames;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // An entry whose type cannot be read is skipped instead of ending the listing.
    std::error_code ec;
    if (!entry.is_regular_file(ec)) continue;
    if (entry.path().extension() == ".png") frames.push_back(entry.path());
  }
  // directory_iterator promises no order, so without this sort the frames could be shuffled.
  std::sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
  return frames;
}

}  // namespace vantorel::gif_recorder
