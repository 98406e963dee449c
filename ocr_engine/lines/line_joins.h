// Pieces of one line the detector cut apart. On small light-on-dark text its probability map
// breaks inside a line, and the pieces it returns overlap or touch ("lice" + "nces", "seats"
// + "s stay"): read apart, a letter is lost or read twice. Pieces side by side on one line,
// with no more than a sliver of paper between them, are read as one line.
#pragma once

#include <vector>

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

// Joins level quadrilaterals that share most of their height and whose horizontal gap is at
// most a fifth of the smaller one's height (or that overlap), into their common bounding
// rectangle; tilted or other polygons are kept as they are. Joined lines take the place of
// their first piece; the order of the rest is kept.
std::vector<Polygon> join_split_lines(std::vector<Polygon> polygons);

}  // namespace vantorel::ocr
