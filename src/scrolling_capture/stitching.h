#pragma once
// The image side of a scrolling capture: which rows of the window scroll, how far the content
// moved between two grabs, and joining only the new rows under what is already stitched.
// Pixels are compared by the sum of the absolute channel differences; alpha is ignored.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_source.h"
#include "src/scrolling_capture/scroll_profile.h"

namespace vantorel::scrolling {

using platform::RgbaImage;

// Rows top <= y < bottom and columns left <= x < right of the client area that scroll.
struct ScrollBand {
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  bool operator==(const ScrollBand&) const = default;
};

struct StitchState {
  std::optional<RgbaImage> stitched;  // as wide as the band; grows downwards only
  std::optional<std::uint32_t> last_appended_rows;
  std::optional<RgbaImage> last_estimated_strip;
  std::uint32_t misses = 0;
  std::uint32_t stalls = 0;
};

enum class StitchStep { Continue, End };

// Only the composition of a larger image can fail; its text ends the capture.
class StitchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t kInvalidCost = std::numeric_limits<std::uint32_t>::max();

// a - b, or 0 where a plain unsigned subtraction would wrap.
constexpr std::uint32_t sub0(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// Whether at least 3 probe columns of row y change by more than 18 between two consecutive frames.
bool row_differs(const std::vector<const RgbaImage*>& frames, const std::vector<std::uint32_t>& columns,
                 std::uint32_t y);

// `frames`: 3 or 4 frames of one size, oldest first.
ScrollBand detect_scroll_band(const std::vector<const RgbaImage*>& frames, const ScrollProfile& profile);

// Rows that the bottom of the previous frame's band shares with the top of the new one; 0 when no
// candidate matches within `tolerance_pct` percent of mismatching samples.
std::uint32_t find_overlap(const RgbaImage& previous, const RgbaImage& next, ScrollBand band,
                           std::uint32_t tolerance_pct);

// Share of the candidate overlap's row pairs, in per mille, that differ in any sampled column, or
// kInvalidCost when it has fewer than 10 samples. The band must already lie inside both frames (find_overlap clamps
// it). Once the cost is sure to exceed `give_up_above`, the comparison stops and some cost above it is returned.
std::uint32_t overlap_cost(const RgbaImage& previous, const RgbaImage& next, ScrollBand band,
                           const std::vector<std::uint32_t>& columns, std::uint32_t overlap,
                           std::uint32_t give_up_above = kInvalidCost);

// How many top rows of `strip` repeat the bottom of `stitched` (at most `limit`).
std::uint32_t find_seam_rows(const RgbaImage& stitched, const RgbaImage& strip, std::uint32_t limit);

// Equality of whole rows: at least 90 % of the rows have no pixel 60 or more apart.
bool frames_similar(const RgbaImage& a, const RgbaImage& b);
// The same test on one region of two frames, as if both were cut to it first.
bool regions_similar(const RgbaImage& a, const RgbaImage& b, ScrollBand region);

// Rows top .. bottom - 1 and columns left .. right - 1 of a frame (clamped to it).
RgbaImage crop(const RgbaImage& frame, std::uint32_t left, std::uint32_t top, std::uint32_t right,
               std::uint32_t bottom);

// Joins a new frame into the state given the overlap that find_overlap reported for it.
StitchStep stitch_frame(StitchState& state, const RgbaImage& frame, std::uint32_t overlap, ScrollBand band,
                        const ScrollProfile& profile);

}  // namespace vantorel::scrolling
