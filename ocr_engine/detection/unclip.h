// Growing a text polygon outward (the unclip step of detection), by a round-joined offset.
#pragma once

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

// Offsets the closed polygon outward by area × ratio / perimeter, computed in 64-bit floats.
// Fewer than three points come back unchanged; a degenerate polygon or an offset that does not
// give exactly one path gives an empty result.
Polygon unclip_polygon(const Polygon& points, float ratio);

}  // namespace vantorel::ocr
