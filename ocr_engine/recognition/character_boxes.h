// One box per recognised character, placed along the region from the decoder's time steps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/geometry.h"

namespace vantorel::ocr {

// 320 / 48 as a 32-bit float: the smallest batch ratio.
inline constexpr float kBaseBatchRatio = 6.6666665f;

// max(6.6666665, the largest aspect ratio of the batch), NaN ratios ignored.
float batch_ratio(const std::vector<float>& aspect_ratios);

// Absent when no character was kept or there are no time steps.
std::optional<std::vector<Polygon>> character_boxes(const Polygon& region, float aspect_ratio, float batch_ratio,
                                                    const std::string& text, const std::vector<std::size_t>& steps,
                                                    std::size_t step_count);

}  // namespace vantorel::ocr
