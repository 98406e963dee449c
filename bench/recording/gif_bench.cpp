// Writes 75 frames of 800x600 screen-like content (a window moving over a desktop with icons, a
// task bar and text) as PNG files into a folder, then encodes them into a GIF and prints the
// wall time, CPU time and file size.
// Usage: gif_bench FRAME_DIR OUT.gif [FPS]   (frames already in FRAME_DIR are reused)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "cpu_time.h"
#include "src/gif_recorder/frame_files.h"
#include "src/gif_recorder/gif_encoder.h"

namespace {

using vantorel::platform::RgbaImage;

// Draws a repeatable animation and times the GIF encoder on it. One desktop picture is drawn once
// and copied for each frame, then a window and a pointer are painted on the copy at positions
// worked out from the frame number, so nothing trails behind them. Every shape and glyph goes
// through one clipping rectangle fill. Drawing and PNG writing finish before the clocks start, so
// the figures cover the encoder's call alone.
constexpr std::uint32_t kWidth = 800, kHeight = 600;
constexpr int kFrames = 75;

// Fills a solid box from a 0xRRGGBB colour with alpha 255. The box is clipped to the image, so
// callers may place it partly outside: in the last frame the window starts at x = 416 and its 420
// columns would end at 836, past the 800-pixel edge.
void rect(RgbaImage& img, int x0, int y0, int w, int h, std::uint32_t rgb) {
  for (int y = std::max(0, y0); y < std::min<int>(img.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min<int>(img.width, x0 + w); ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      p[0] = rgb >> 16;
      p[1] = (rgb >> 8) & 0xff;
      p[2] = rgb & 0xff;
      p[3] = 255;
    }
}

// Text-like rows: dark glyph strokes with grey anti-aliased edges, from a fixed seed.
void text(RgbaImage& img, int x0, int y0, int w, int lines, unsigned seed) {
  // The loops below stop relative to x0, and strokes cut off by clipping still draw their random
  // numbers. The same seed therefore gives the same text wherever the block is placed.
  std::mt19937 rng(seed);
  for (int l = 0; l < lines; ++l) {
    int x = x0;
    const int y = y0 + l * 18;
    while (x < x0 + w - 10) {
      const int word = 3 + rng() % 6;
      for (int c = 0; c < word && x < x0 + w - 10; ++c, x += 7) {
        // Glyphs are 6 to 10 pixels tall and share a baseline: starting at y + 11 - h makes each
        // stroke end on row y + 10.
        const int h = 6 + rng() % 5;
        rect(img, x, y + 11 - h, 2, h, 0x202020);
        rect(img, x + 2, y + 11 - h, 1, h, 0x8a8a8a);
        rect(img, x + 3, y + 10, 3, 1, 0x505050);
      }
      x += 6;
    }
  }
}

RgbaImage desktop() {
  RgbaImage img;
  img.width = kWidth;
  img.height = kHeight;
  img.pixels.resize(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    // A soft two-colour wallpaper.
    const double t = static_cast<double>(y) / kHeight;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const double s = 0.5 + 0.5 * std::sin(x / 90.0 + t * 3);
      std::uint8_t* p = img.row(y) + x * 4;
      // The sums stay inside a byte: red reaches at most 90, green 130 and blue 220.
      p[0] = static_cast<std::uint8_t>(30 + 40 * t + 20 * s);
      p[1] = static_cast<std::uint8_t>(70 + 60 * t);
      p[2] = static_cast<std::uint8_t>(140 + 80 * (1 - t));
      p[3] = 255;
    }
  }
  for (int i = 0; i < 6; ++i) {
    rect(img, 20, 20 + i * 80, 48, 48, 0xe0e0e0 - i * 0x101010);
    text(img, 12, 72 + i * 80, 70, 1, 100 + i);
  }
  rect(img, 0, kHeight - 36, kWidth, 36, 0x1e1e24);
  for (int i = 0; i < 8; ++i) rect(img, 50 + i * 44, kHeight - 30, 30, 24, 0x3c78d8 + i * 0x0a0000);
  return img;
}

void window(RgbaImage& img, int x, int y) {
  rect(img, x + 4, y + 4, 420, 300, 0x101010);  // shadow
  rect(img, x, y, 420, 300, 0xfafafa);
  rect(img, x, y, 420, 28, 0x2b2d31);
  rect(img, x + 380, y + 8, 12, 12, 0xe5484d);
  // The fixed seed keeps the window's text identical from frame to frame, so it moves as a block
  // with the window.
  text(img, x + 12, y + 40, 396, 13, 7);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FRAME_DIR OUT.gif [FPS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1], out = argv[2];
  const unsigned fps = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 15;
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> frames;
  const RgbaImage base = desktop();
  for (int i = 0; i < kFrames; ++i) {
    frames.push_back(dir / vantorel::gif_recorder::frame_file_name(i + 1));
    // Reuse goes by file name alone. After a change to the drawing code, an old folder must be
    // emptied for the new pictures to be used.
    if (std::filesystem::exists(frames.back())) continue;
    RgbaImage img = base;
    window(img, 120 + i * 4, 60 + i * 2);
    rect(img, 300 + i * 3, 400 - i, 10, 16, 0x000000);  // the pointer
    if (auto e = vantorel::gif_recorder::write_frame_png(frames.back(), img)) {
      std::fprintf(stderr, "frame: %s\n", e->c_str());
      return 1;
    }
  }
  const double cpu0 = process_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  vantorel::gif_recorder::encode_gif(frames, out, fps, nullptr);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // CPU time sums all threads, so it can exceed the wall time when the work runs in parallel.
  const double cpu = process_cpu_seconds() - cpu0;
  std::printf("vantorel  %d frames  wall %.2f s  cpu %.2f s  size %.2f MB\n", kFrames, wall, cpu,
              std::filesystem::file_size(out) / 1e6);
  return 0;
}
