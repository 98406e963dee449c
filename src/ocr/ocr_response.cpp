/*
 * Turns the engine's regions into the regions of an answer, and an answer into JSON text.
 * to_ocr_regions drops blank and low-confidence texts and derives each rectangle from the region's
 * polygon. to_json_text then writes the fields by hand, sending strings and floats through helpers
 * that keep them valid as JSON values. The two steps share no state, so a partial answer can be
 * changed between them.
 */
#include "src/ocr/ocr_response.h"

#include <cmath>
#include <limits>

#include "ocr_engine/float_format.h"
#include "ocr_engine/recognition/character_dictionary.h"

namespace vantorel::ocr {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

OcrRect bounding_rect(const Polygon& polygon) {
  // Without this an empty polygon would leave the infinite starting bounds in the rectangle.
  if (polygon.empty()) return {};
  float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
  float max_x = -min_x, max_y = -min_x;
  for (const Point& p : polygon) {
    // Comparisons with NaN are false, so a NaN coordinate never moves a bound.
    if (p.x < min_x) min_x = p.x;
    if (p.y < min_y) min_y = p.y;
    if (p.x > max_x) max_x = p.x;
    if (p.y > max_y) max_y = p.y;
  }
  auto extent = [](float d) { return d > 0.0f ? d : 0.0f; };  // NaN and negative give 0
  // The points (10,20), (50,18), (52,40) and (9,41) give x 9, y 18, width 43 and height 23. If no
  // coordinate on an axis is a number, its position stays infinite and its extent is 0.
  return {min_x, min_y, extent(max_x - min_x), extent(max_y - min_y)};
}

void write_number(std::string& out, float v) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  out += format_float(v);
}

void write_string(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Read as unsigned, so the bytes of multi-byte UTF-8 characters are not taken for control
  // characters and pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

bool is_blank(const std::string& text) {
  auto decoded = decode_utf8(text);
  // Text that cannot be decoded counts as not blank; empty text is blank, which is how a region
  // without text gets dropped below.
  if (!decoded) return false;
  for (char32_t c : *decoded) {
    if (!is_white_space(c)) return false;
  }
  return true;
}

std::vector<OcrRegion> to_ocr_regions(std::vector<PipelineRegion> regions, std::size_t first_index) {
  std::vector<OcrRegion> out;
  std::size_t index = first_index;
  for (PipelineRegion& region : regions) {
    // The number is taken before either filter, so when the second of three regions is dropped
    // from a start of 0, the others are ocr-region-0 and ocr-region-2.
    const std::size_t id = index++;
    std::string text = region.text ? *region.text : std::string();
    if (is_blank(text)) continue;
    // A missing confidence counts as 0 and so falls below the floor.
    const float confidence = region.confidence.value_or(0.0f);
    if (confidence < kConfidenceFloor) continue;
    OcrRegion r;
    r.id = "ocr-region-" + std::to_string(id);
    r.text = std::move(text);
    r.confidence = confidence;
    r.rect = bounding_rect(region.polygon);
    r.points.reserve(region.polygon.size());
    for (const Point& p : region.polygon) r.points.push_back({p.x, p.y});
    out.push_back(std::move(r));
  }
  return out;
}

std::string to_json_text(const OcrResponse& response) {
  std::string out;
  // Only a size estimate to save reallocations; longer output still grows the string.
  out.reserve(64 + response.regions.size() * 256);
  out += "{\"imageWidth\":" + std::to_string(response.image_width);
  out += ",\"imageHeight\":" + std::to_string(response.image_height);
  out += ",\"regions\":[";
  bool first = true;
  for (const OcrRegion& r : response.regions) {
    if (!first) out.push_back(',');
    first = false;
    out += "{\"id\":";
    write_string(out, r.id);
    out += ",\"text\":";
    write_string(out, r.text);
    out += ",\"confidence\":";
    write_number(out, r.confidence);
    out += ",\"rect\":{\"x\":";
    write_number(out, r.rect.x);
    out += ",\"y\":";
    write_number(out, r.rect.y);
    out += ",\"width\":";
    write_number(out, r.rect.width);
    out += ",\"height\":";
    write_number(out, r.rect.height);
    out += "},\"points\":[";
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      if (i) out.push_back(',');
      out += "{\"x\":";
      write_number(out, r.points[i].x);
      out += ",\"y\":";
      write_number(out, r.points[i].y);
      out.push_back('}');
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

}  // namespace vantorel::ocr
