// Line ends the detector drew short. On small text a line's last glyph (a full stop, or the
// right half of a letter) scores low on the probability map, and the grown box still ends a
// few pixels inside the ink: the recogniser then drops the glyph ("empty" for "empty.",
// "cance" for "cancel").
#pragma once

#include <vector>

#include "ocr_engine/geometry.h"
#include "ocr_engine/image/rgb_image.h"

namespace vantorel::ocr {

// Moves each end of a level rectangle outward over ink that runs on past it, when that ink
// stops within half the box's height and is followed by a letter gap of paper, which the box
// then keeps. Ink that goes on further is a neighbour, and the end stays. Other polygons are
// kept as they are.
std::vector<Polygon> extend_line_ends(const RgbImage& page, std::vector<Polygon> polygons);

}  // namespace vantorel::ocr
