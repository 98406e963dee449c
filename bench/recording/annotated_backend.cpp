// The back end's half of an annotated export alone: a recording decoded, one annotation layer laid
// over a third of its frames, encoded to MP4, with no page in the loop. Shows how much of an
// export's time is the back end's. Usage: annotated_backend RECORDING.mp4 OUT.mp4
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/ffmpeg_video_source.h"
#include "src/annotated_encoder/annotated_export.h"

int main(int argc, char** argv) {
  using namespace vantorel;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RECORDING.mp4 OUT.mp4\n", argv[0]);
    return 2;
  }
  annotated_encoder::ExportPlatform platform{platform::make_ffmpeg_mp4_encoder,
                                             [](const std::string&) { return true; },
                                             {},
                                             platform::make_ffmpeg_video_source,
                                             [](const std::string&) { return true; }};
  annotated_encoder::AnnotatedExport exporter(platform);
  const auto t0 = std::chrono::steady_clock::now();
  const auto size = exporter.start_over_source(argv[2], argv[1], 30);
  const int frames = static_cast<int>(size.duration * 30 + 0.5);
  std::vector<std::uint8_t> layer(std::size_t{size.width} * size.height * 4, 0);
  for (std::uint32_t y = 200; y < 500; ++y)
    for (std::uint32_t x = 200; x < 800; ++x) {
      const bool edge = y < 208 || y >= 492 || x < 208 || x >= 792;
      if (!edge) continue;
      std::uint8_t* p = &layer[(std::size_t{y} * size.width + x) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  for (int i = 0; i < frames; ++i) {
    const double ms = i * 1000.0 / 30;
    if (i == frames / 3)
      exporter.push_frame(layer, ms);
    else if (i == 2 * frames / 3)
      exporter.push_frame({}, ms);
    else
      exporter.push_frame({}, ms,
                          i == 0 ? annotated_encoder::LayerChange::Replace : annotated_encoder::LayerChange::Keep);
  }
  const auto t1 = std::chrono::steady_clock::now();
  exporter.finish();
  const auto t2 = std::chrono::steady_clock::now();
  const double total = std::chrono::duration<double>(t2 - t0).count();
  std::printf("back end alone: %d frames %ux%u in %.2f s (%.1f ms/frame; %.2f s of it after the last push)\n", frames,
              size.width, size.height, total, total * 1000 / frames, std::chrono::duration<double>(t2 - t1).count());
  return 0;
}
