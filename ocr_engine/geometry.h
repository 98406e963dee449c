// Points and polygons in image pixels (32-bit floats, y downwards).
#pragma once

#include <vector>

namespace vantorel::ocr {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

using Polygon = std::vector<Point>;

}  // namespace vantorel::ocr
