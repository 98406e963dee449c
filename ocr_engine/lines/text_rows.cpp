#include "ocr_engine/lines/text_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vantorel::ocr {
namespace {

// Picked on the tuning pages (bench/ocr, ocr_bench tuning): a tenth and a fifth of the text
// height read alike; with no margin the tops of capitals are lost.
constexpr double kMarginShare = 0.1;
constexpr int kMinTextRows = 4;
// A step between neighbours counts as an edge when it is a quarter of the crop's strongest
// one, and at least this much on the 0 to 255 scale (so paper noise never counts).
constexpr int kMinEdge = 12;

}  // namespace

RowSpan text_rows(const RgbImage& crop) {
  RowSpan span;
  if (crop.rows < kMinTextRows || crop.cols < 2 || crop.type() != CV_8UC3) return span;
  const int w = crop.cols;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(crop.rows) * static_cast<std::size_t>(w));
  int strongest = 0;
  for (int y = 0; y < crop.rows; ++y) {
    const std::uint8_t* p = crop.ptr<std::uint8_t>(y);
    std::uint8_t* g = &grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
    for (int x = 0; x < w; ++x)
      g[x] = static_cast<std::uint8_t>((77 * p[3 * x] + 150 * p[3 * x + 1] + 29 * p[3 * x + 2]) >> 8);
    for (int x = 1; x < w; ++x) strongest = std::max(strongest, std::abs(g[x] - g[x - 1]));
  }
  const int threshold = std::max(kMinEdge, strongest / 4);
  std::vector<int> edges(static_cast<std::size_t>(crop.rows), 0);
  for (int y = 0; y < crop.rows; ++y) {
    const std::uint8_t* g = &grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
    int count = 0;
    for (int x = 1; x < w; ++x) count += std::abs(g[x] - g[x - 1]) > threshold;
    edges[static_cast<std::size_t>(y)] = count;
  }
  auto at = [&](int y) { return edges[static_cast<std::size_t>(y)]; };
  long best = 0;
  for (int y = 0; y < crop.rows;) {
    if (at(y) == 0) {
      ++y;
      continue;
    }
    const int first = y;
    int last = y;
    long sum = 0;
    while (y < crop.rows && (at(y) > 0 || (y + 1 < crop.rows && at(y + 1) > 0))) {
      sum += at(y);
      if (at(y) > 0) last = y;
      ++y;
    }
    if (sum > best) {
      best = sum;
      span = {first, last};
    }
  }
  return span;
}

RgbImage tighten_to_text_rows(const RgbImage& crop) {
  const RowSpan span = text_rows(crop);
  const int height = span.last - span.first + 1;
  if (span.empty() || height < kMinTextRows) return crop;
  const int margin = static_cast<int>(std::lround(kMarginShare * height));
  const int top = std::max(0, span.first - margin);
  const int bottom = std::min(crop.rows, span.last + 1 + margin);
  if (top == 0 && bottom == crop.rows) return crop;
  return crop(cv::Rect(0, top, crop.cols, bottom - top)).clone();
}

}  // namespace vantorel::ocr
