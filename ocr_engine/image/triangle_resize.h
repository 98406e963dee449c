// Resampling of 8-bit RGB images with a separable triangle (linear) filter whose support of
// one pixel widens by the reduction factor when shrinking, so that every source pixel counts.
#pragma once

#include "ocr_engine/image/rgb_image.h"

namespace vantorel::ocr {

// A new width × height image; an image that already has that size is returned as a copy.
// Results are rounded half up and clamped to 0..255. Large outputs split their rows over the pool.
RgbImage resize_triangle(const RgbImage& image, int width, int height);

}  // namespace vantorel::ocr
