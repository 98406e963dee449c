// Cutting one detected text region out of its image as an upright crop.
#pragma once

#include <array>

#include "ocr_engine/geometry.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/result.h"

namespace vantorel::ocr {

using Matrix3 = std::array<float, 9>;  // row-major, last element 1

// Axis-aligned rectangles and non-quadrilaterals are copied by their bounding box; other
// quadrilaterals are straightened by a perspective warp with bicubic sampling, and turned a
// quarter counter-clockwise when much taller than wide.
Result<RgbImage> crop_text_region(const RgbImage& image, const Polygon& polygon);

// The matrix mapping the four source points to the four destination points.
Result<Matrix3> solve_perspective_transform(const std::array<Point, 4>& source,
                                            const std::array<Point, 4>& destination);

// Fills output row `row` (width pixels, RGB) by sampling `source` through the inverse matrix.
void warp_perspective(const RgbImage& source, const Matrix3& inverse, int row, int width, std::uint8_t* out);

}  // namespace vantorel::ocr
