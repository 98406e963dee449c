#pragma once
// The answer of run_ocr_on_image: the recognised regions of one image, filtered, numbered and
// boxed, and its JSON text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ocr_engine/pipeline_records.h"

namespace vantorel::ocr {

struct OcrPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct OcrRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct OcrRegion {
  std::string id;
  std::string text;
  float confidence = 0.0f;
  OcrRect rect;
  std::vector<OcrPoint> points;
};

struct OcrResponse {
  std::uint32_t image_width = 0;
  std::uint32_t image_height = 0;
  std::vector<OcrRegion> regions;
};

// Below this a recognised text is not worth showing (a NaN confidence is kept).
inline constexpr float kConfidenceFloor = 0.18f;

// Keeps the regions with non-blank text and a confidence of at least the floor, in their order;
// ids count every input region from `first_index`, kept or not.
std::vector<OcrRegion> to_ocr_regions(std::vector<PipelineRegion> regions, std::size_t first_index);

// True when the text holds nothing but Unicode white space.
bool is_blank(const std::string& text);

// Compact JSON with the keys in a fixed order; floats in their shortest plain form, NaN and
// infinities as null.
std::string to_json_text(const OcrResponse& response);

}  // namespace vantorel::ocr
