/*
 * Sorts polygons by the smallest y and x among their points, and maps points found in a turned
 * image back into the image as it was before the turn. order_regions reduces each polygon to a key
 * and sorts indices, so polygons are copied only when the result is built. The functions keep no
 * state between calls.
 */
#include "ocr_engine/lines/reading_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vantorel::ocr {
namespace {

constexpr float kLineTolerance = 10.0f;

struct Keys {
  float top = 0.0f;
  float left = 0.0f;
};

// An empty polygon gets the key (0, 0), so it sorts ahead of those with a positive top.
Keys keys_of(const Polygon& p) {
  if (p.empty()) return {};
  Keys k{p[0].y, p[0].x};
  for (const Point& q : p) {
    if (q.y < k.top) k.top = q.y;
    if (q.x < k.left) k.left = q.x;
  }
  return k;
}

bool is_seal(const std::optional<std::string>& kind) {
  if (!kind || kind->size() != 4) return false;
  std::string lower = *kind;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "seal";
}

}  // namespace

std::vector<Polygon> order_regions(const std::optional<std::string>& text_kind, const std::vector<Polygon>& polygons) {
  if (polygons.size() < 2) return polygons;
  std::vector<Keys> keys;
  keys.reserve(polygons.size());
  for (const auto& p : polygons) keys.push_back(keys_of(p));
  std::vector<std::size_t> order(polygons.size());
  std::iota(order.begin(), order.end(), 0);

  if (is_seal(text_kind)) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].top < keys[b].top; });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (keys[a].top < keys[b].top) return true;
      if (keys[b].top < keys[a].top) return false;
      return keys[a].left < keys[b].left;
    });
    // A sort by exact top would put a right-hand word first when it sits slightly higher. Each
    // entry therefore moves back while its predecessor is further right and nearly level: tops 100
    // and 103 with lefts 200 and 20 are swapped, tops 100 and 110 are not.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      for (std::size_t j = i + 1; j-- > 0;) {
        const Keys& here = keys[order[j]];
        const Keys& next = keys[order[j + 1]];
        if (std::abs(here.top - next.top) < kLineTolerance && here.left > next.left) {
          std::swap(order[j], order[j + 1]);
        } else {
          break;
        }
      }
    }
  }
  std::vector<Polygon> out;
  out.reserve(order.size());
  for (std::size_t i : order) out.push_back(polygons[i]);
  return out;
}

Polygon rotate_points_back(const Polygon& points, float angle, std::uint32_t width, std::uint32_t height) {
  int whole = 0;
  if (!std::isnan(angle)) {
    const float t = std::trunc(angle);
    // Casting a float outside the int range is undefined, hence the limits. NaN stays 0, which
    // leaves the points unturned.
    whole = t >= 2147483647.0f    ? std::numeric_limits<int>::max()
            : t <= -2147483648.0f ? std::numeric_limits<int>::min()
                                  : static_cast<int>(t);
  }
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  Polygon out;
  out.reserve(points.size());
  for (const Point& p : points) {
    switch (whole) {
      case 90:
        // In a turned image 40 wide and 100 high, (10, 30) goes back to (70, 10).
        out.push_back({h - p.y, p.x});
        break;
      case 180:
        out.push_back({w - p.x, h - p.y});
        break;
      case 270:
        out.push_back({p.y, w - p.x});
        break;
      default:
        out.push_back(p);
        break;
    }
  }
  return out;
}

}  // namespace vantorel::ocr
