// Band detection, overlap search, seams and the stitch step on synthetic frames.
#include "src/scrolling_capture/stitching.h"

#include <gtest/gtest.h>

#include "synthetic.h"

namespace vantorel::scrolling {
namespace {

using testing::noise;
using testing::rows;
using testing::solid;
using testing::terminal_page;

std::vector<const RgbaImage*> ptrs(const std::vector<RgbaImage>& frames) {
  std::vector<const RgbaImage*> out;
  for (const auto& f : frames) out.push_back(&f);
  return out;
}

// Three frames of a window whose rows header .. h - footer - 1 scroll by `shift` each time.
std::vector<RgbaImage> scrolling_frames(std::uint32_t w, std::uint32_t h, std::uint32_t header, std::uint32_t footer,
                                        std::uint32_t shift = 17) {
  const RgbaImage page = noise(w, h + 3 * shift, 11);
  std::vector<RgbaImage> frames;
  for (std::uint32_t i = 0; i < 3; ++i) {
    RgbaImage f = rows(page, i * shift, h);
    for (std::uint32_t y = 0; y < h; ++y)
      if (y < header || y >= h - footer) std::fill(f.row(y), f.row(y) + w * 4, std::uint8_t{200});
    frames.push_back(std::move(f));
  }
  return frames;
}

TEST(ScrollBandTest, FindsTheScrollingRowsBetweenFixedOnes) {
  struct Case {
    const char* name;
    std::uint32_t header, footer;
    ScrollProfile profile;
    ScrollBand expected;
  };
  ScrollProfile chat;
  chat.min_footer_rows = 70;
  ScrollProfile tall_header;
  tall_header.min_header_rows = 60;
  const Case cases[] = {
      {"header and footer", 40, 30, {}, {40, 270, 0, 200}},
      {"nothing fixed", 0, 0, {}, {0, 300, 0, 200}},
      {"differing last row, footer of at least 70", 0, 0, chat, {0, 230, 0, 200}},
      {"header of at least 60", 40, 0, tall_header, {60, 300, 0, 200}},
  };
  for (const auto& c : cases) {
    const auto frames = scrolling_frames(200, 300, c.header, c.footer);
    EXPECT_EQ(detect_scroll_band(ptrs(frames), c.profile), c.expected) << c.name;
  }
}

TEST(ScrollBandTest, StaticOrTinyWindowsFallBackWithoutWrapping) {
  const std::vector<RgbaImage> still(3, noise(200, 300, 5));
  EXPECT_EQ(detect_scroll_band(ptrs(still), {}), (ScrollBand{30, 270, 0, 200}));

  // Margins and fixed rows larger than the frame stop at 0 instead of wrapping around.
  ScrollProfile huge;
  huge.min_footer_rows = 1000;
  huge.probe_left_margin = 5000;
  huge.probe_right_margin = 5000;
  const auto frames = scrolling_frames(40, 50, 0, 0, 3);
  const ScrollBand b = detect_scroll_band(ptrs(frames), huge);
  EXPECT_EQ(b, (ScrollBand{5, 45, 0, 40}));

  const std::vector<RgbaImage> tiny(3, noise(1, 1, 2));
  EXPECT_EQ(detect_scroll_band(ptrs(tiny), huge), (ScrollBand{0, 0, 0, 1}));
}

TEST(OverlapTest, NoiseShiftedByKRows) {
  // Noise has no near matches, so only shifts whose overlap lies on the coarse pass's grid
  // (the smallest candidate plus multiples of 5) are found, and those exactly.
  const RgbaImage page = noise(300, 800, 3);
  const RgbaImage first = rows(page, 0, 400);
  struct Case {
    std::uint32_t shift, expected;
  };
  for (const Case c : {Case{3, 397}, Case{58, 342}, Case{123, 277}, Case{368, 32}, Case{0, 0}, Case{380, 0}}) {
    const RgbaImage next = rows(page, c.shift, 400);
    EXPECT_EQ(find_overlap(first, next, {0, 400, 0, 300}, 15), c.expected) << "shift " << c.shift;
  }
}

TEST(OverlapTest, FlatColourTakesTheSmallestCandidate) {
  struct Case {
    std::uint32_t band, expected;
  };
  // omin = max(8 % of the band, 20); a band of 20 rows or fewer leaves no candidate.
  for (const Case c : {Case{25, 20}, Case{200, 20}, Case{400, 32}, Case{20, 0}, Case{10, 0}}) {
    const RgbaImage flat = solid(120, c.band, 0x4080c0);
    EXPECT_EQ(find_overlap(flat, flat, {0, c.band, 0, 120}, 15), c.expected) << "band " << c.band;
  }
}

TEST(OverlapTest, ToleranceDecidesAPartlyMismatchingOverlap) {
  const RgbaImage page = noise(210, 500, 9);
  const RgbaImage first = rows(page, 0, 400);
  RgbaImage next = rows(page, 58, 400);
  // Spoil every fifth row of the new frame: 20 % of the rows the overlap compares (every fourth
  // one at this size) differ, in whichever columns are sampled.
  for (std::uint32_t y = 0; y < next.height; y += 5)
    for (std::uint32_t x = 0; x < next.width; ++x)
      for (int ch = 0; ch < 3; ++ch) next.row(y)[x * 4 + ch] = static_cast<std::uint8_t>(255 - next.row(y)[x * 4 + ch]);
  const ScrollBand band{0, 400, 0, 210};
  EXPECT_EQ(find_overlap(first, next, band, profile_for(ScrollAppClass::Browser).match_tolerance_pct), 342u);
  EXPECT_EQ(find_overlap(first, next, band, profile_for(ScrollAppClass::Other).match_tolerance_pct), 0u);
}

TEST(OverlapTest, BandsOutsideTheFrameAreClampedOrRefused) {
  const RgbaImage page = noise(100, 300, 4);
  const RgbaImage a = rows(page, 0, 200), b = rows(page, 60, 200);
  EXPECT_EQ(find_overlap(a, b, {0, 5000, 0, 5000}, 15), 140u);
  EXPECT_EQ(find_overlap(a, b, {250, 260, 0, 100}, 15), 0u);
  EXPECT_EQ(find_overlap(a, b, {0, 200, 80, 40}, 15), 0u);
  EXPECT_EQ(find_overlap(RgbaImage{}, RgbaImage{}, {0, 10, 0, 10}, 15), 0u);
}

TEST(SeamTest, CountsTheRepeatedRowsUpToTheLimit) {
  const RgbaImage page = noise(64, 100, 8);
  const RgbaImage stitched = rows(page, 0, 60);
  const RgbaImage strip = rows(page, 53, 30);  // its first 7 rows repeat the stitched bottom
  EXPECT_EQ(find_seam_rows(stitched, strip, 25), 7u);
  EXPECT_EQ(find_seam_rows(stitched, strip, 4), 0u);  // 4 rows of noise never match by chance
  EXPECT_EQ(find_seam_rows(stitched, rows(page, 60, 30), 25), 0u);
  EXPECT_EQ(find_seam_rows(stitched, strip, 0), 0u);
}

TEST(SimilarityTest, NinetyPercentOfTheRowsDecide) {
  const RgbaImage a = solid(100, 100, 0x000000);
  RgbaImage b = a;
  EXPECT_TRUE(frames_similar(a, b));
  // One pixel anywhere changes its row: 10 changed rows leave 90 % alike, 11 do not.
  for (std::uint32_t i = 0; i < 10; ++i) b.row(i * 10 + 3)[(i * 7 + 1) * 4] = 255;
  EXPECT_TRUE(frames_similar(a, b));
  b.row(99)[99 * 4 + 2] = 255;
  EXPECT_FALSE(frames_similar(a, b));
  // A difference below 60 leaves a row alike.
  RgbaImage faint = a;
  for (std::uint32_t y = 0; y < 100; ++y) faint.row(y)[0] = 59;
  EXPECT_TRUE(frames_similar(a, faint));
  EXPECT_FALSE(frames_similar(a, solid(100, 99, 0)));
  EXPECT_TRUE(frames_similar(RgbaImage{}, RgbaImage{}));
}

// A terminal moved by one line of text: its glyphs fill a narrow strip and neighbouring lines share
// most of their pixels, yet the move is measured to the row, and the same view twice is no move.
TEST(OverlapTest, SparseTextMovedByWholeLines) {
  const RgbaImage page = terminal_page(500, 60, 13);
  const RgbaImage view = rows(page, 0, 300);
  const ScrollBand band{0, 300, 0, 500};
  for (std::uint32_t lines : {1u, 2u, 5u, 17u}) {
    const RgbaImage moved = rows(page, lines * 13, 300);
    EXPECT_EQ(find_overlap(view, moved, band, 15), 300 - lines * 13) << lines << " lines";
  }
  EXPECT_EQ(find_overlap(view, view, band, 15), 0u);
  EXPECT_FALSE(frames_similar(view, rows(page, 13, 300)));
}

ScrollProfile quick_profile(bool browser) {
  ScrollProfile p = profile_for(browser ? ScrollAppClass::Browser : ScrollAppClass::Other);
  return p;
}

TEST(StitchFrameTest, FlatColourAppendsExactlyFiveRows) {
  const RgbaImage flat = solid(80, 200, 0x336699);
  const ScrollBand band{0, 200, 0, 80};
  StitchState state;
  state.stitched = flat;
  const std::uint32_t o = find_overlap(flat, flat, band, 15);
  ASSERT_EQ(o, 20u);
  EXPECT_EQ(stitch_frame(state, flat, o, band, quick_profile(false)), StitchStep::Continue);
  EXPECT_EQ(state.stitched->height, 205u);
  EXPECT_EQ(state.last_appended_rows, 5u);
}

TEST(StitchFrameTest, AppendsOnlyTheNewRowsOfTheBand) {
  const RgbaImage page = noise(90, 700, 21);
  const ScrollBand band{10, 210, 5, 85};
  StitchState state;
  const RgbaImage f0 = rows(page, 0, 220), f1 = rows(page, 60, 220);
  EXPECT_EQ(stitch_frame(state, f0, 100, band, quick_profile(false)), StitchStep::Continue);
  ASSERT_TRUE(state.stitched);
  EXPECT_EQ(state.stitched->pixels, crop(f0, 5, 10, 85, 210).pixels);
  EXPECT_EQ(stitch_frame(state, f1, find_overlap(f0, f1, band, 15), band, quick_profile(false)), StitchStep::Continue);
  EXPECT_EQ(state.stitched->pixels, crop(page, 5, 10, 85, 270).pixels);
}

TEST(StitchFrameTest, MissesAndStallsEndACapture) {
  const RgbaImage frame = noise(60, 200, 1);
  const ScrollBand band{0, 200, 0, 60};
  for (const bool stall : {false, true}) {
    StitchState state;
    state.stitched = frame;
    const ScrollProfile p = quick_profile(false);
    // An overlap leaving 3 new rows is a stall; no overlap at all a miss.
    const std::uint32_t o = stall ? 197 : 0;
    for (std::uint32_t i = 1; i < 20; ++i) ASSERT_EQ(stitch_frame(state, frame, o, band, p), StitchStep::Continue);
    EXPECT_EQ(stitch_frame(state, frame, o, band, p), StitchStep::End) << (stall ? "stalls" : "misses");
    EXPECT_EQ(state.stitched->height, 200u);
  }
}

TEST(StitchFrameTest, BrowserEstimatesKeepGoingWhileContentIsNew) {
  const RgbaImage page = noise(60, 4000, 2);
  const ScrollBand band{0, 200, 0, 60};
  const ScrollProfile p = quick_profile(true);
  StitchState state;
  state.stitched = rows(page, 0, 200);
  // Forty misses in a row would end the capture, but every estimate finds new rows.
  for (std::uint32_t i = 1; i <= 45; ++i)
    ASSERT_EQ(stitch_frame(state, rows(page, i * 60, 200), 0, band, p), StitchStep::Continue) << i;
  EXPECT_EQ(state.misses, 0u);
  EXPECT_EQ(state.stitched->height, 200u + 45 * 60);
  // The same content again is not appended, and the misses pile up to the end.
  const RgbaImage last = rows(page, 45 * 60, 200);
  std::uint32_t steps = 0;
  while (stitch_frame(state, last, 0, band, p) == StitchStep::Continue) ++steps;
  EXPECT_EQ(steps, 39u);
  EXPECT_EQ(state.stitched->height, 200u + 45 * 60);
}

}  // namespace
}  // namespace vantorel::scrolling
