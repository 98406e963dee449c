// The back end beside the front end's export: reads the exported PNG and prints the size of the
// capture back end's PNG of the same pixels (balanced and fast settings) and the time of the
// shell's WebP encoding of them. Usage: export_peer FILE.png
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "src/core/png_codec.h"
#include "src/image_export/webp_encoder.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: export_peer FILE.png\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = vantorel::decode_png(file);
  using clock = std::chrono::steady_clock;
  const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (bool fast : {false, true}) {
    const auto t = clock::now();
    const auto png = vantorel::encode_png(image, fast);
    std::printf("capture back end PNG (%s): %zu KiB in %.0f ms; the export's PNG: %zu KiB\n",
                fast ? "fast" : "balanced", png.size() / 1024, ms(clock::now() - t), file.size() / 1024);
  }
  std::vector<double> times;
  std::size_t webp_size = 0;
  for (int i = 0; i < 5; ++i) {
    const auto t = clock::now();
    webp_size = vantorel::image_export::encode_webp(image.pixels, image.width, image.height, 0.95).size();
    times.push_back(ms(clock::now() - t));
  }
  std::sort(times.begin(), times.end());
  std::printf("shell WebP encoding at 0.95: %zu KiB in %.0f ms (median of 5)\n", webp_size / 1024, times[2]);
  return 0;
}
