#include "src/scrolling_capture/stitching.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vantorel::scrolling {
namespace {

constexpr std::uint32_t kRowChangeDistance = 18;  // a probe pixel that changed between frames
constexpr std::uint32_t kRowChangeColumns = 3;    // changed probe pixels that make a row scroll
constexpr std::uint32_t kMatchDistance = 35;      // overlap and seam samples
constexpr std::uint32_t kSimilarDistance = 60;    // frames_similar samples
constexpr std::uint32_t kMinNewRows = 5;          // fewer new rows is a stall
constexpr std::uint32_t kBandProbeColumns = 14;
constexpr std::uint32_t kOverlapColumns = 20;
constexpr std::uint32_t kOverlapContentColumns = 64;
constexpr std::uint32_t kSeamColumns = 10;
constexpr std::uint32_t kSimilarRowsPct = 90;  // rows that must be unchanged for two frames to be alike

inline const std::uint8_t* px(const RgbaImage& img, std::uint32_t x, std::uint32_t y) { return img.row(y) + x * 4; }

inline std::uint32_t distance(const std::uint8_t* p, const std::uint8_t* q) {
  return static_cast<std::uint32_t>(std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]));
}

// Columns of `region` ranked by how often their pixels change from one row to the next: where
// the text or the pictures are. Fixed columns spread over the width miss content that fills only
// a narrow strip, such as a terminal's short lines, and then every shift of it looks the same.
std::vector<std::uint32_t> content_columns(const RgbaImage& img, ScrollBand region, std::uint32_t count) {
  region.right = std::min(region.right, img.width);
  region.bottom = std::min(region.bottom, img.height);
  if (region.left >= region.right || region.top + 1 >= region.bottom) return {};
  const std::uint32_t w = region.right - region.left;
  std::vector<std::uint32_t> changes(w, 0);
  for (std::uint32_t y = region.top + 1; y < region.bottom; ++y) {
    const std::uint8_t* above = img.row(y - 1) + std::size_t{region.left} * 4;
    const std::uint8_t* here = img.row(y) + std::size_t{region.left} * 4;
    for (std::uint32_t i = 0; i < w; ++i)
      if (distance(above + i * 4, here + i * 4) > kRowChangeDistance) ++changes[i];
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < w; ++i)
    if (changes[i] > 0) order.push_back(i);
  const std::size_t keep = std::min<std::size_t>(count, order.size());
  std::partial_sort(
      order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
      [&](std::uint32_t a, std::uint32_t b) { return changes[a] != changes[b] ? changes[a] > changes[b] : a < b; });
  order.resize(keep);
  for (std::uint32_t& i : order) i += region.left;
  std::sort(order.begin(), order.end());
  return order;
}

// Up to `wanted` columns for sampling, the busiest of the content, topped up from `spread` to at
// least as many as `spread` holds.
std::vector<std::uint32_t> sample_columns(const RgbaImage& img, ScrollBand region, std::uint32_t wanted,
                                          const std::vector<std::uint32_t>& spread) {
  std::vector<std::uint32_t> cols = content_columns(img, region, wanted);
  for (std::uint32_t x : spread) {
    if (cols.size() >= spread.size()) break;
    if (std::find(cols.begin(), cols.end(), x) == cols.end()) cols.push_back(x);
  }
  std::sort(cols.begin(), cols.end());
  return cols;
}

// Whether row `ya` of `a` and row `yb` of `b` show the same pixels over columns left .. right - 1,
// no pixel further apart than `tolerance`.
bool rows_alike(const RgbaImage& a, std::uint32_t ya, const RgbaImage& b, std::uint32_t yb, std::uint32_t left,
                std::uint32_t right, std::uint32_t tolerance) {
  const std::uint8_t* p = a.row(ya);
  const std::uint8_t* q = b.row(yb);
  for (std::uint32_t x = left; x < right; ++x)
    if (distance(p + x * 4, q + x * 4) > tolerance) return false;
  return true;
}

std::vector<std::uint32_t> band_probe_columns(std::uint32_t w, const ScrollProfile& profile) {
  const std::uint32_t left = std::max(profile.probe_left_margin, w / 8);
  const std::uint32_t right_end = std::max(sub0(sub0(w, w / 8), profile.probe_right_margin), left + 4);
  const std::uint32_t span = right_end - left;
  std::vector<std::uint32_t> cols;
  for (std::uint32_t k = 0; k < kBandProbeColumns; ++k) {
    const std::uint64_t x = left + std::uint64_t{span} * k / (kBandProbeColumns - 1);
    cols.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(x, sub0(w, 1))));
  }
  return cols;
}

bool plain(const RgbaImage& img) {
  if (img.pixels.empty()) return true;
  const std::uint8_t* first = img.pixels.data();
  for (std::size_t i = 4; i < img.pixels.size(); i += 4)
    if (distance(first, img.pixels.data() + i) > kRowChangeDistance) return false;
  return true;
}

// Appends `strip` under the stitched image. A strip whose start was guessed loses the top rows that
// repeat the image's bottom. One cut at an overlap measured on content is new from its first row:
// plain rows there (the gap between two lines of text) would only look repeated. A plain strip
// measured nothing, so it is trimmed too. Returns the rows added.
std::uint32_t append_strip(StitchState& state, const RgbaImage& strip, bool start_measured) {
  RgbaImage& s = *state.stitched;
  const std::uint32_t limit = strip.height >= kMinNewRows ? strip.height - kMinNewRows : 0;
  const bool trim = !start_measured || plain(strip);
  const std::uint32_t repeated = trim ? find_seam_rows(s, strip, limit) : 0;
  const std::uint32_t rows = strip.height - repeated;
  const std::size_t row_bytes = static_cast<std::size_t>(s.width) * 4;
  try {
    // The stitched image only grows downwards, so its rows are appended in place; the vector's
    // growth keeps the cost of a long capture linear in its height.
    s.pixels.reserve(s.pixels.size() + rows * row_bytes);
    for (std::uint32_t y = repeated; y < strip.height; ++y) {
      const std::uint8_t* src = strip.row(y);
      s.pixels.insert(s.pixels.end(), src, src + row_bytes);
    }
  } catch (const std::bad_alloc&) {
    throw StitchError("Failed to grow the stitched image: out of memory");
  } catch (const std::length_error&) {
    throw StitchError("Failed to grow the stitched image: the image is too large");
  }
  s.height += rows;
  return rows;
}

// The append for a frame whose overlap could not be measured: assume the content moved by the
// last measured distance (or one wheel step) and take that many rows from the band's bottom.
// `more_than` is the row count the estimate has to beat to be worth it.
bool try_estimate(StitchState& state, const RgbaImage& frame, ScrollBand band, const ScrollProfile& profile,
                  std::uint32_t more_than) {
  const std::uint32_t band_rows = std::max<std::uint32_t>(sub0(band.bottom, band.top), 1);
  std::uint32_t step = 0;
  if (state.last_appended_rows && *state.last_appended_rows != 0 && *state.last_appended_rows < band_rows) {
    step = *state.last_appended_rows;
  } else {
    const std::uint32_t wheel = static_cast<std::uint32_t>(std::abs(std::int64_t{profile.wheel_delta}));
    step = std::max<std::uint32_t>(std::min(wheel, band_rows / 3), 10);
  }
  const std::uint32_t start = std::max(band.top, sub0(band.bottom, step));
  const std::uint32_t rows = sub0(band.bottom, start);
  if (rows <= more_than) return false;
  RgbaImage strip = crop(frame, band.left, start, band.right, band.bottom);
  if (state.last_estimated_strip && frames_similar(*state.last_estimated_strip, strip)) return false;
  append_strip(state, strip, false);
  state.last_estimated_strip = std::move(strip);
  state.misses = 0;
  state.stalls = 0;
  return true;
}

}  // namespace

bool row_differs(const std::vector<const RgbaImage*>& frames, const std::vector<std::uint32_t>& columns,
                 std::uint32_t y) {
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    const RgbaImage& a = *frames[i];
    const RgbaImage& b = *frames[i + 1];
    if (y >= a.height || y >= b.height) continue;
    std::uint32_t changed = 0;
    for (std::uint32_t x : columns) {
      if (x >= a.width || x >= b.width) continue;
      if (distance(px(a, x, y), px(b, x, y)) > kRowChangeDistance && ++changed >= kRowChangeColumns) return true;
    }
  }
  return false;
}

ScrollBand detect_scroll_band(const std::vector<const RgbaImage*>& frames, const ScrollProfile& profile) {
  if (frames.empty()) return {};
  const std::uint32_t w = frames.front()->width;
  const std::uint32_t h = frames.front()->height;
  auto cols = band_probe_columns(w, profile);
  const ScrollBand probed{0, h, std::min(profile.probe_left_margin, w), sub0(w, profile.probe_right_margin)};
  for (std::uint32_t x : content_columns(*frames.front(), probed, kBandProbeColumns))
    if (std::find(cols.begin(), cols.end(), x) == cols.end()) cols.push_back(x);

  std::uint32_t top = std::max(h / 2, profile.min_header_rows);
  for (std::uint32_t y = 0; y < h / 2; ++y) {
    if (row_differs(frames, cols, y)) {
      top = std::max(y, profile.min_header_rows);
      break;
    }
  }
  const std::uint32_t footer_limit = sub0(h, profile.min_footer_rows);
  std::uint32_t bottom = std::min(h / 2, footer_limit);
  for (std::uint32_t y = h; y-- > h / 2;) {
    if (row_differs(frames, cols, y)) {
      bottom = std::min(y + 1, footer_limit);
      break;
    }
  }
  if (sub0(bottom, top) < std::uint64_t{h} * 30 / 100) {
    top = h / 10;
    bottom = static_cast<std::uint32_t>(std::uint64_t{h} * 9 / 10);
  }
  return {top, bottom, 0, w};
}

std::uint32_t overlap_cost(const RgbaImage& previous, const RgbaImage& next, ScrollBand band,
                           const std::vector<std::uint32_t>& columns, std::uint32_t overlap,
                           std::uint32_t give_up_above) {
  if (overlap == 0 || columns.empty()) return kInvalidCost;
  const std::uint32_t band_rows = band.bottom - band.top;
  const std::uint32_t step = overlap > (2 * band_rows) / 3 ? 4 : overlap > band_rows / 2 ? 2 : 1;
  const std::uint32_t prev_start = sub0(band.bottom, overlap);
  // The pairs that count, known before any is compared, so that a candidate can be given up as
  // soon as its mismatches alone put it above the bound.
  std::uint32_t rows = 0;
  for (std::uint32_t r = 0; r < overlap; r += step) {
    const std::uint32_t new_row = band.top + r;
    if (new_row < band.bottom && prev_start + r >= band.top && new_row < next.height) ++rows;
  }
  if (std::uint64_t{rows} * columns.size() < 10) return kInvalidCost;
  // Whole rows count: a row pair matches only where every sampled column does. A share of single
  // samples would take a shift by one line of text for a match, since neighbouring lines share
  // most of their pixels ("140" and "141").
  const std::uint64_t give_up_at = (std::uint64_t{give_up_above} + 1) * rows;
  std::uint64_t mismatches = 0;
  for (std::uint32_t r = 0; r < overlap; r += step) {
    const std::uint32_t new_row = band.top + r;
    const std::uint32_t prev_row = prev_start + r;
    if (new_row >= band.bottom || prev_row < band.top || new_row >= next.height) continue;
    const std::uint8_t* p = previous.row(prev_row);
    const std::uint8_t* n = next.row(new_row);
    for (std::uint32_t x : columns)
      if (distance(p + x * 4, n + x * 4) > kMatchDistance) {
        ++mismatches;
        break;
      }
    if (give_up_above != kInvalidCost && mismatches * 1000 >= give_up_at) break;
  }
  return static_cast<std::uint32_t>(mismatches * 1000 / rows);
}

std::uint32_t find_overlap(const RgbaImage& previous, const RgbaImage& next, ScrollBand band,
                           std::uint32_t tolerance_pct) {
  if (previous.width == 0 || previous.height == 0 || next.width != previous.width || next.height != previous.height)
    return 0;
  band.left = std::min(band.left, previous.width - 1);
  band.right = std::min(band.right, previous.width);
  band.top = std::min(band.top, previous.height - 1);
  band.bottom = std::min(band.bottom, previous.height);
  if (band.left >= band.right || band.top >= band.bottom) return 0;
  const std::uint32_t rows = band.bottom - band.top;
  const std::uint32_t span = band.right - band.left;

  std::vector<std::uint32_t> spread;
  for (std::uint32_t k = 1; k <= kOverlapColumns; ++k)
    spread.push_back(band.left + static_cast<std::uint32_t>(std::uint64_t{span} * k / (kOverlapColumns + 1)));
  const std::vector<std::uint32_t> cols = sample_columns(previous, band, kOverlapContentColumns, spread);

  const std::uint32_t omin = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{rows} * 8 / 100), 20);
  if (omin >= rows) return 0;

  // Every candidate is tried: a scroll moves by whatever the application chose (whole text rows,
  // a wheel step in device pixels), and on sharp content an overlap one row off matches nothing,
  // so a coarse grid would miss the true one. A candidate only matters while it can still be
  // accepted and beat the best so far, so each cost is worked out only up to that bound.
  const std::uint64_t limit = std::uint64_t{tolerance_pct} * 10;
  std::uint32_t best = 0, best_cost = kInvalidCost;
  for (std::uint32_t o = omin; o < rows; ++o) {
    const auto bound = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, best_cost));
    const std::uint32_t c = overlap_cost(previous, next, band, cols, o, bound);
    if (c < best_cost) best = o, best_cost = c;
    if (best_cost == 0) break;  // nothing beats an exact match, and ties keep the smaller overlap
  }
  return best_cost <= limit ? best : 0;
}

std::uint32_t find_seam_rows(const RgbaImage& stitched, const RgbaImage& strip, std::uint32_t limit) {
  const std::uint32_t largest = std::min({stitched.height, strip.height, limit});
  if (largest == 0) return 0;
  const std::uint32_t w = std::min(stitched.width, strip.width);
  std::vector<std::uint32_t> probes;
  for (std::uint32_t k = 1; k <= kSeamColumns; ++k) {
    const std::uint32_t x = static_cast<std::uint32_t>(std::uint64_t{stitched.width} * k / (kSeamColumns + 1));
    if (x < w) probes.push_back(x);
  }
  for (std::uint32_t e = largest; e >= 1; --e) {
    const std::uint32_t base = stitched.height - e;
    bool rejected = false;
    for (std::uint32_t i = 0; i < e && !rejected; i += 2)
      for (std::uint32_t x : probes)
        if (distance(px(stitched, x, base + i), px(strip, x, i)) > kMatchDistance) {
          rejected = true;
          break;
        }
    if (rejected) continue;
    // Whole rows are compared: a repeat must hold in every column, since sparse content (a few
    // glyphs on a plain background) differs in too few pixels for a share of the area to tell.
    const std::uint64_t allowed = e / 50;
    std::uint64_t differing = 0;
    for (std::uint32_t i = 0; i < e && differing <= allowed; ++i)
      if (!rows_alike(stitched, base + i, strip, i, 0, w, kMatchDistance)) ++differing;
    if (differing <= allowed) return e;
  }
  return 0;
}

bool frames_similar(const RgbaImage& a, const RgbaImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  return regions_similar(a, b, {0, a.height, 0, a.width});
}

bool regions_similar(const RgbaImage& a, const RgbaImage& b, ScrollBand region) {
  region.right = std::min({region.right, a.width, b.width});
  region.bottom = std::min({region.bottom, a.height, b.height});
  if (region.left >= region.right || region.top >= region.bottom) return true;
  // Row by row over the whole width: content that moved changes nearly every row it covers, even
  // where it covers only a few columns, while a blinking caret or a clock changes a few rows.
  const std::uint32_t h = region.bottom - region.top;
  std::uint32_t alike = 0;
  for (std::uint32_t y = region.top; y < region.bottom; ++y)
    if (rows_alike(a, y, b, y, region.left, region.right, kSimilarDistance - 1)) ++alike;
  return std::uint64_t{alike} * 100 >= std::uint64_t{h} * kSimilarRowsPct;
}

RgbaImage crop(const RgbaImage& frame, std::uint32_t left, std::uint32_t top, std::uint32_t right,
               std::uint32_t bottom) {
  right = std::min(right, frame.width);
  bottom = std::min(bottom, frame.height);
  RgbaImage out;
  out.width = sub0(right, left);
  out.height = sub0(bottom, top);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* src = frame.row(top + y) + static_cast<std::size_t>(left) * 4;
    std::copy(src, src + static_cast<std::size_t>(out.width) * 4, out.row(y));
  }
  return out;
}

StitchStep stitch_frame(StitchState& state, const RgbaImage& frame, std::uint32_t overlap, ScrollBand band,
                        const ScrollProfile& profile) {
  if (overlap > 0) {
    state.misses = 0;
    const std::uint32_t start = std::min<std::uint64_t>(band.bottom, std::uint64_t{band.top} + overlap);
    const std::uint32_t new_rows = sub0(band.bottom, start);
    if (new_rows >= kMinNewRows) {
      state.stalls = 0;
      if (!state.stitched) {
        state.stitched = crop(frame, band.left, band.top, band.right, band.bottom);
      } else {
        state.last_appended_rows = append_strip(state, crop(frame, band.left, start, band.right, band.bottom), true);
      }
      return StitchStep::Continue;
    }
    if (profile.assume_scroll && state.stitched && try_estimate(state, frame, band, profile, new_rows))
      return StitchStep::Continue;
    return ++state.stalls >= profile.max_stalls ? StitchStep::End : StitchStep::Continue;
  }
  if (++state.misses >= profile.max_misses) return StitchStep::End;
  if (profile.assume_scroll && state.stitched) try_estimate(state, frame, band, profile, kMinNewRows - 1);
  return StitchStep::Continue;
}

}  // namespace vantorel::scrolling
