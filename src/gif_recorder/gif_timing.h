#pragma once
// The numbers a GIF recording derives from its frame rate and region.
#include <algorithm>
#include <cstdint>

namespace vantorel::gif_recorder {

// Grabs wait this long from the start of one frame to the next; 0 and 1 fps both mean 1000 ms.
inline std::uint32_t frame_interval_ms(std::uint32_t fps) { return 1000 / std::max(fps, 1u); }

// Every frame's delay in hundredths of a second. GIF delays have that unit only, so 15 fps
// (66 ms) becomes 6.
inline std::uint16_t gif_delay_cs(std::uint32_t fps) { return static_cast<std::uint16_t>(frame_interval_ms(fps) / 10); }

inline std::uint64_t gif_duration_ms(std::uint64_t frames, std::uint32_t fps) {
  return frames * 1000 / std::max(fps, 1u);
}

inline constexpr std::uint32_t kMaxGifWidth = 800;

struct FrameSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const FrameSize&) const = default;
};

// Wide frames shrink to 800 pixels; the height follows in single precision, truncated, so that
// 1366 x 768 gives 800 x 449.
inline FrameSize gif_frame_size(std::uint32_t width, std::uint32_t height) {
  if (width <= kMaxGifWidth) return {width, height};
  const float ratio = static_cast<float>(kMaxGifWidth) / static_cast<float>(width);
  return {kMaxGifWidth, static_cast<std::uint32_t>(ratio * static_cast<float>(height))};
}

}  // namespace vantorel::gif_recorder
