#pragma once
// Resampling of RGBA frames with a triangle (linear) filter that widens with the reduction, so a
// shrunk frame averages every source pixel instead of skipping some.
#include "platform/screen_source.h"

namespace vantorel::gif_recorder {

platform::RgbaImage resize_triangle(const platform::RgbaImage& source, std::uint32_t width, std::uint32_t height);

}  // namespace vantorel::gif_recorder
