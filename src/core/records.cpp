/*
 * Builds ordered JSON from the records and reads points back from JSON with type checks. Each list
 * function works through its single-item counterpart, so both forms stay alike, and a bad point
 * throws out of the whole list read with no partial result.
 */
#include "src/core/records.h"

#include "src/core/command_args.h"

namespace vantorel {

nlohmann::ordered_json to_json(const CaptureResult& r) {
  nlohmann::ordered_json j;
  j["data"] = r.data;
  j["width"] = r.width;
  j["height"] = r.height;
  return j;
}

nlohmann::ordered_json to_json(const RegionRect& r) {
  nlohmann::ordered_json j;
  j["x"] = r.x;
  j["y"] = r.y;
  j["width"] = r.width;
  j["height"] = r.height;
  return j;
}

nlohmann::ordered_json to_json(const MonitorInfo& m) {
  nlohmann::ordered_json j;
  j["index"] = m.index;
  j["name"] = m.name;
  j["x"] = m.x;
  j["y"] = m.y;
  j["width"] = m.width;
  j["height"] = m.height;
  j["is_primary"] = m.is_primary;
  j["scale_factor"] = m.scale_factor;
  j["id"] = m.id;
  return j;
}

nlohmann::ordered_json to_json(const std::vector<MonitorInfo>& list) {
  // Starting as an array makes an empty list come out as [] and not null.
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const auto& m : list) j.push_back(to_json(m));
  return j;
}

Point read_point(const nlohmann::json& v) {
  if (v.is_array()) {
    // The length must match exactly: [1, 2, 3] fails with "invalid length 3" and no value is
    // dropped.
    if (v.size() != 2) {
      throw ArgMismatch("invalid length " + std::to_string(v.size()) + ", expected a point [x, y]");
    }
    return {read_arg<std::int32_t>(v[0]), read_arg<std::int32_t>(v[1])};
  }
  // Arrays have been handled above, so what fails here is a scalar or null.
  if (!v.is_object()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected struct Point");
  return {read_field<std::int32_t>(v, "x"), read_field<std::int32_t>(v, "y")};
}

std::vector<Point> read_points(const nlohmann::json& v) {
  if (!v.is_array()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected a sequence");
  std::vector<Point> out;
  out.reserve(v.size());
  for (const auto& p : v) out.push_back(read_point(p));
  return out;
}

}  // namespace vantorel
