// Reading order of the text polygons of one image, and mapping points out of a turned image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

// Lines top to bottom, and within a line (tops less than 10 px apart) left to right; the
// "seal" text kind (any letter case) orders by top alone.
std::vector<Polygon> order_regions(const std::optional<std::string>& text_kind, const std::vector<Polygon>& polygons);

// Undoes a quarter (90, 270) or half (180) turn; width and height are the turned image's.
Polygon rotate_points_back(const Polygon& points, float angle, std::uint32_t width, std::uint32_t height);

}  // namespace vantorel::ocr
