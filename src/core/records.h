#pragma once
// Records shared between areas and sent to the front end, with their JSON forms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/screen_source.h"

namespace vantorel {

// A still capture: the PNG as standard base64 (with padding, no data-URL prefix) and a size.
struct CaptureResult {
  std::string data;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A capture together with what it was made of, for callers that keep working on the pixels.
struct CapturedFrame {
  CaptureResult result;
  std::vector<std::uint8_t> png;
  platform::RgbaImage pixels;
};

// A selected rectangle handed back as it was received.
struct RegionRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MonitorInfo {
  std::size_t index = 0;
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool is_primary = false;
  float scale_factor = 1.0f;
  std::uint64_t id = 0;
};

// One vertex of a lasso path.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// How the main window looked before it became the selection overlay (physical pixels).
struct SavedWindowState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
};

// JSON forms sent to the front end (field names as the front end reads them).
// Ordered, so the fields read in the documented order.
nlohmann::ordered_json to_json(const CaptureResult& r);
nlohmann::ordered_json to_json(const RegionRect& r);
nlohmann::ordered_json to_json(const MonitorInfo& m);
nlohmann::ordered_json to_json(const std::vector<MonitorInfo>& list);

// Accepts {"x": 1, "y": 2} or [1, 2]; throws ArgMismatch (command_args.h) otherwise.
Point read_point(const nlohmann::json& v);
std::vector<Point> read_points(const nlohmann::json& v);

}  // namespace vantorel
