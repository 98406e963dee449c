// The GIF recorder's pure parts: timing and size tables, pointer drawing, scaling, quantising,
// and files read back with giflib.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "gif_read.h"
#include "src/gif_recorder/frame_files.h"
#include "src/gif_recorder/gif_encoder.h"
#include "src/gif_recorder/gif_timing.h"
#include "src/gif_recorder/indexed_frame.h"
#include "src/gif_recorder/neuquant.h"
#include "src/gif_recorder/neuquant_contest.h"
#include "src/gif_recorder/pointer_overlay.h"
#include "src/gif_recorder/scale.h"

namespace vantorel::gif_recorder {
namespace {

using platform::RgbaImage;

// Checks GIF recording from its arithmetic up to finished files. The first tests call single steps
// on small painted images: solid() makes the base image, with its colour given as 0xRRGGBB, and
// rgb_at() reads pixels back. The GifFile tests write PNG frames to a folder of their own, encode
// them and decode the result with read_gif(). The last test runs the plain and AVX2 builds of the
// quantiser's inner loops on equal data and expects equal results.
RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint32_t rgb, std::uint8_t alpha = 255) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = static_cast<std::uint8_t>(rgb >> 16);
    img.pixels[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    img.pixels[i + 2] = static_cast<std::uint8_t>(rgb);
    img.pixels[i + 3] = alpha;
  }
  return img;
}

// Alpha is left out, so a transparent pixel compares equal to an opaque one with the same RGB.
std::uint32_t rgb_at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.row(y) + x * 4;
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

TEST(GifTiming, FpsGivesIntervalDelayAndDuration) {
  struct Case {
    std::uint32_t fps, interval, delay;
    std::uint64_t frames, duration;
  };
  // Interval and delay are each cut to whole units, but the duration is worked out from the frame
  // count: at 15 fps 1000 / 15 gives 66 ms and 100 / 15 gives 6 cs, while 45 frames last 45 * 1000
  // / 15 = 3000 ms, not 45 * 66 = 2970. A rate of 0 counts as 1.
  for (const Case c : {Case{0, 1000, 100, 3, 3000}, Case{1, 1000, 100, 3, 3000}, Case{10, 100, 10, 25, 2500},
                       Case{15, 66, 6, 45, 3000}, Case{20, 50, 5, 7, 350}, Case{30, 33, 3, 31, 1033}}) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(frame_interval_ms(c.fps), c.interval);
    EXPECT_EQ(gif_delay_cs(c.fps), c.delay);
    EXPECT_EQ(gif_duration_ms(c.frames, c.fps), c.duration);
  }
}

TEST(GifTiming, WideFramesShrinkTo800) {
  EXPECT_EQ(gif_frame_size(1920, 1080), (FrameSize{800, 450}));
  // The height is rounded down: 768 * 800 / 1366 = 449.8 gives 449.
  EXPECT_EQ(gif_frame_size(1366, 768), (FrameSize{800, 449}));
  EXPECT_EQ(gif_frame_size(800, 600), (FrameSize{800, 600}));
  // Rounding down can take a very flat frame to height 0, since 1 * 800 / 801 is below 1.
  EXPECT_EQ(gif_frame_size(801, 1), (FrameSize{800, 0}));
  EXPECT_EQ(gif_frame_size(12, 34), (FrameSize{12, 34}));
}

TEST(PointerOverlay, ReachAtTheEdges) {
  struct Case {
    std::int64_t dx, dy;
    bool drawn;
  };
  const std::uint32_t w = 200, h = 100;
  // The reach is 48 pixels beyond the region, with the far end excluded: for a width of 200,
  // offsets -48 to 247 are in reach and -49 and 248 are not.
  for (const Case c : {Case{-48, 0, true}, Case{-49, 0, false}, Case{w + 47, 0, true}, Case{w + 48, 0, false},
                       Case{0, -48, true}, Case{0, -49, false}, Case{0, h + 47, true}, Case{0, h + 48, false}})
    EXPECT_EQ(pointer_in_reach(c.dx, c.dy, w, h), c.drawn) << c.dx << "," << c.dy;
}

TEST(PointerOverlay, DrawsAtTheHotSpotAndKeepsTheFrameOpaque) {
  RgbaImage frame = solid(40, 30, 0x000000);
  // An 8x8 white pointer, hot spot (2,2), at screen (112, 53) over a region at (100, 50).
  auto p = platform::PointerImage{112, 53, 2, 2, 8, 8, std::vector<std::uint32_t>(64, 0xffffffff)};
  // Premultiplied colour is added as it stands, so over black this corner gives 0x400000;
  // multiplying by alpha again would give about half that red.
  p.argb[0] = 0x80400000;  // half-covered dark red corner (premultiplied)
  EXPECT_TRUE(draw_pointer(frame, p, 100, 50));
  // The image's left edge is 112 - 2 - 100 = 10 and its top 53 - 2 - 50 = 1, so it covers x 10 to
  // 17 and y 1 to 8. The checks take its first and last pixels and the ones just outside.
  EXPECT_EQ(rgb_at(frame, 10, 1), 0x400000u);
  EXPECT_EQ(rgb_at(frame, 11, 1), 0xffffffu);
  EXPECT_EQ(rgb_at(frame, 17, 8), 0xffffffu);
  EXPECT_EQ(rgb_at(frame, 18, 9), 0x000000u);
  EXPECT_EQ(rgb_at(frame, 9, 1), 0x000000u);
  for (std::size_t i = 3; i < frame.pixels.size(); i += 4) ASSERT_EQ(frame.pixels[i], 255);
  // Partly outside: only the part inside is drawn, nothing is written out of bounds.
  p.x = 100 - 3;
  p.y = 50 + 28;
  EXPECT_TRUE(draw_pointer(frame, p, 100, 50));
  // The image now starts at (97 - 2 - 100, 78 - 2 - 50) = (-5, 26), so only x 0 to 2 and y 26 to
  // 29 are visible, and this is a pixel of the frame's last row.
  EXPECT_EQ(rgb_at(frame, 0, 29), 0xffffffu);
  // 60 pixels left of the region is beyond the 48-pixel reach, so nothing is drawn and the call
  // reports false.
  p.x = 100 - 60;
  EXPECT_FALSE(draw_pointer(frame, p, 100, 50));
}

TEST(TriangleScale, AveragesAndKeepsFlatAreasFlat) {
  const RgbaImage flat = solid(1920, 1080, 0x336699);
  const RgbaImage small = resize_triangle(flat, 800, 450);
  ASSERT_EQ(small.pixels.size(), 800u * 450 * 4);
  // The corners and edges matter here: the filter's window is cut off there, and its weights must
  // still add up to one to keep the colour.
  for (std::uint32_t y : {0u, 225u, 449u})
    for (std::uint32_t x : {0u, 400u, 799u}) EXPECT_EQ(rgb_at(small, x, y), 0x336699u);

  // Alternating black and white columns halve to grey.
  RgbaImage stripes = solid(8, 2, 0);
  for (std::uint32_t x = 0; x < 8; x += 2)
    for (std::uint32_t y = 0; y < 2; ++y) std::fill_n(stripes.row(y) + x * 4, 3, 255);
  const RgbaImage half = resize_triangle(stripes, 4, 2);
  // Only the inner columns balance. Column 1 weighs its four source pixels 0.25, 0.75, 0.75, 0.25,
  // half of it on white, which gives about 128. Column 0 loses part of its window and comes out
  // lighter, so the outer columns are left out.
  for (std::uint32_t x = 1; x < 3; ++x) EXPECT_NEAR(half.row(0)[x * 4], 128, 2) << x;
}

TEST(IndexFrame, ExactColoursUpTo256) {
  RgbaImage img = solid(16, 16, 0);
  // The red value alone makes each of the 256 pixels a different colour, which just fills a
  // palette without any loss.
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint8_t* p = img.pixels.data() + i * 4;
    p[0] = static_cast<std::uint8_t>(i);
    p[1] = static_cast<std::uint8_t>(255 - i);
    p[2] = static_cast<std::uint8_t>(i * 7);
  }
  const IndexedFrame f = index_frame(img);
  EXPECT_EQ(f.colours(), 256u);
  EXPECT_FALSE(f.transparent.has_value());
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint8_t* p = img.pixels.data() + i * 4;
    // The palette is a flat run of RGB triples, so entry n starts at byte 3 * n.
    const std::uint8_t* c = &f.palette[f.indices[i] * 3];
    ASSERT_TRUE(p[0] == c[0] && p[1] == c[1] && p[2] == c[2]) << i;
  }
}

TEST(IndexFrame, ManyColoursGetANeuQuantPaletteCloseToThem) {
  RgbaImage img = solid(256, 64, 0);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y * 4);
      p[2] = static_cast<std::uint8_t>(255 - x);
    }
  const IndexedFrame f = index_frame(img);
  EXPECT_EQ(f.colours(), 256u);
  // The sum takes in all three channels, so a limit of 15 per pixel allows about 5 levels per
  // channel.
  double total = 0;
  for (std::size_t i = 0; i < f.indices.size(); ++i) {
    const std::uint8_t* p = img.pixels.data() + i * 4;
    const std::uint8_t* c = &f.palette[f.indices[i] * 3];
    total += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
  }
  // 16384 colours in 256 entries: a few levels off per channel on average, never a wrong hue.
  EXPECT_LT(total / f.indices.size(), 15.0);
}

TEST(IndexFrame, TransparentPixelsGetTheirOwnEntry) {
  RgbaImage img = solid(4, 1, 0x102030);
  // The pixel keeps the RGB of its neighbours, so alpha alone must set it apart. The two palette
  // entries are then 0x102030 and the transparent one.
  img.pixels[3] = 0;  // first pixel transparent
  const IndexedFrame f = index_frame(img);
  ASSERT_TRUE(f.transparent.has_value());
  EXPECT_EQ(f.indices[0], *f.transparent);
  EXPECT_NE(f.indices[1], *f.transparent);
  EXPECT_EQ(f.colours(), 2u);
}

TEST(NeuQuant, LearnsAFewDistinctColoursExactly) {
  // Four colours repeated: every one should come back within a level or two.
  std::vector<std::uint8_t> rgb;
  const std::uint32_t colours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xf0f0f0};
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t c = colours[i % 4];
    rgb.insert(rgb.end(),
               {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
  }
  const NeuQuant nq(rgb, 256, 1);
  for (std::uint32_t c : colours) {
    // The lookup goes from colour to index and back to colour, so it fails both when no entry is
    // close and when index_of picks a wrong one.
    const auto got = nq.colour(nq.index_of(c >> 16, (c >> 8) & 0xff, c & 0xff));
    EXPECT_NEAR(got[0], (c >> 16) & 0xff, 2);
    EXPECT_NEAR(got[1], (c >> 8) & 0xff, 2);
    EXPECT_NEAR(got[2], c & 0xff, 2);
  }
}

class GifFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the folders of tests running side by side apart.
    dir_ = std::filesystem::temp_directory_path() / ("vantorel-gif-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // TearDown also runs after a failed ASSERT in the test, so no folder is left behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(GifFile, ReadsBackAsALoopingAnimation) {
  // Three frames: two flat, one with a transparent corner, and one with thousands of colours.
  std::vector<RgbaImage> images{solid(60, 40, 0x123456), solid(60, 40, 0xabcdef), solid(60, 40, 0)};
  images[1].pixels[3] = 0;
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 0; x < 60; ++x) {
      // Red and green alone give each pixel its own pair, so the image has 60 * 40 = 2400 colours,
      // too many for one palette, and must be quantised.
      std::uint8_t* p = images[2].row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 6);
      p[2] = static_cast<std::uint8_t>(x * y);
    }
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 0; i < images.size(); ++i) {
    paths.push_back(dir_ / frame_file_name(i + 1));
    ASSERT_FALSE(write_frame_png(paths.back(), images[i]).has_value());
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  encode_gif(
      paths, dir_ / "out.gif", 15, [&](std::uint64_t c, std::uint64_t t) { progress.emplace_back(c, t); }, 2);
  // Progress is expected once per frame, in rising order, as the number done and the total.
  EXPECT_EQ(progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {2, 3}, {3, 3}}));

  const auto gif = testing::read_gif(dir_ / "out.gif");
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->version, "GIF89a");
  // A count of 0 means repeat forever; a file without the loop extension would leave the optional
  // empty and fail here.
  EXPECT_EQ(gif->loop_count, 0);
  EXPECT_EQ(gif->screen_width, 60);
  EXPECT_EQ(gif->screen_height, 40);
  ASSERT_EQ(gif->frames.size(), 3u);
  for (const auto& f : gif->frames) {
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    // 15 fps gives 100 / 15, cut to 6 hundredths of a second.
    EXPECT_EQ(f.delay_cs, 6);
    // Each frame is cleared before the next, so a transparent pixel does not show the previous
    // frame through.
    EXPECT_EQ(f.disposal, DISPOSE_BACKGROUND);
    EXPECT_TRUE(f.local_map);
  }
  EXPECT_EQ(gif->frames[0].colour_at(30, 20), 0x123456u);
  EXPECT_EQ(gif->frames[0].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(gif->frames[1].colour_at(30, 20), 0xabcdefu);
  ASSERT_NE(gif->frames[1].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(gif->frames[1].indices[0], gif->frames[1].transparent);
  EXPECT_EQ(gif->frames[2].palette.size(), 256u);
}

TEST_F(GifFile, WideFramesAreScaledAndABrokenFrameNamesItsPath) {
  const std::filesystem::path a = dir_ / frame_file_name(1), b = dir_ / frame_file_name(2);
  ASSERT_FALSE(write_frame_png(a, solid(1366, 768, 0x202020)).has_value());
  encode_gif({a}, dir_ / "wide.gif", 10, nullptr);
  const auto gif = testing::read_gif(dir_ / "wide.gif");
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->screen_width, 800);
  EXPECT_EQ(gif->screen_height, 449);

  { std::ofstream(b) << "not a png"; }
  try {
    // The first frame is valid, so the error must name the second. Only the start of the message
    // is compared, leaving the reason after it free.
    encode_gif({a, b}, dir_ / "broken.gif", 10, nullptr);
    FAIL() << "a broken frame was encoded";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to read frame " + b.string() + ": ")) << e.what();
  }
}

TEST_F(GifFile, RepeatedFramesComeOutTheSame) {
  RgbaImage a = solid(64, 64, 0), b = solid(64, 64, 0x808080);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      // The gradient has 64 * 64 = 4096 colours, so this frame goes through quantising and a
      // repeat could differ if that were not repeatable.
      std::uint8_t* p = a.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 4);
      p[2] = static_cast<std::uint8_t>((x + y) * 2);
    }
  std::vector<std::filesystem::path> paths;
  // The first image comes back both after another frame and directly after itself.
  for (const RgbaImage* img : {&a, &b, &a, &a, &b}) {
    // The argument is worked out before the push, so numbering starts at 1.
    paths.push_back(dir_ / frame_file_name(paths.size() + 1));
    ASSERT_FALSE(write_frame_png(paths.back(), *img).has_value());
  }
  encode_gif(paths, dir_ / "repeat.gif", 10, nullptr, 3);
  const auto gif = testing::read_gif(dir_ / "repeat.gif");
  ASSERT_TRUE(gif.has_value());
  ASSERT_EQ(gif->frames.size(), 5u);
  // Frames 2 and 3 repeat frame 0. Palettes and indices must match exactly, which is stricter than
  // looking alike.
  for (int i : {2, 3}) {
    EXPECT_EQ(gif->frames[i].palette, gif->frames[0].palette) << i;
    EXPECT_EQ(gif->frames[i].indices, gif->frames[0].indices) << i;
  }
  EXPECT_EQ(gif->frames[4].colour_at(3, 3), 0x808080u);
}

TEST_F(GifFile, FramesListInNameOrderPngOnly) {
  // The files are made out of order, and their content is no PNG, so listing can go by name only.
  // "x.PNG" shows that the ending is case-sensitive. Zero padding puts 2 before 10 in name order.
  for (const char* name : {"frame_000010.png", "frame_000002.png", "frame_000001.png", "notes.txt", "x.PNG"})
    std::ofstream(dir_ / name) << "x";
  std::vector<std::string> names;
  for (const auto& p : list_frames(dir_)) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_000001.png", "frame_000002.png", "frame_000010.png"}));
}

}  // namespace
}  // namespace vantorel::gif_recorder

namespace vantorel::gif_recorder {
namespace {

// Both builds of the contest must agree on winners and on every bias and frequency they leave.
TEST(NeuQuantContest, PlainAndVectorBuildsAgree) {
  // AVX2 code would stop the process with an illegal instruction on a processor without it, so
  // this check must come before any call to that build.
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(42);
  const int n = 256;
  std::vector<std::int32_t> nb(n), ng(n), nr(n), bias(n), freq(n);
  for (int i = 0; i < n; ++i) {
    nb[i] = rng() % 4096;
    ng[i] = rng() % 4096;
    nr[i] = rng() % 4096;
    // The cast comes before the subtraction so that it is done in signed arithmetic; biases then
    // run from -2^21 to 2^21 - 1.
    bias[i] = static_cast<std::int32_t>(rng() % (1 << 22)) - (1 << 21);
    freq[i] = rng() % 5000;
  }
  ng[7] = ng[200] = 100;  // ties: the first one wins in both
  nb[7] = nb[200] = nr[7] = nr[200] = 100;
  // The contest changes bias and freq, so each build works on its own copy. A difference in one
  // round carries on into later winners or shows in the final comparison.
  auto bias2 = bias, freq2 = freq;
  for (int s = 0; s < 2000; ++s) {
    const std::int32_t b = rng() % 4096, g = rng() % 4096, r = rng() % 4096;
    const auto a = contest_scalar(n, nb.data(), ng.data(), nr.data(), bias.data(), freq.data(), b, g, r);
    const auto v = contest_avx2(n, nb.data(), ng.data(), nr.data(), bias2.data(), freq2.data(), b, g, r);
    ASSERT_EQ(a.nearest, v.nearest) << s;
    ASSERT_EQ(a.biased, v.biased) << s;
  }
  EXPECT_EQ(bias, bias2);
  EXPECT_EQ(freq, freq2);
  // This colour equals nodes 7 and 200 exactly, so both are at distance 0 and the lower index has
  // to win.
  const auto tie = contest_scalar(n, nb.data(), ng.data(), nr.data(), bias.data(), freq.data(), 100, 100, 100);
  EXPECT_EQ(tie.nearest, 7);
  EXPECT_EQ(contest_avx2(n, nb.data(), ng.data(), nr.data(), bias2.data(), freq2.data(), 100, 100, 100).nearest, 7);

  // The pull rounds towards zero on both sides of the colour, over lengths with and without a tail.
  for (int len : {1, 7, 8, 13, 63}) {
    std::vector<std::int32_t> w(len);
    for (auto& x : w) x = rng() % ((1 << 18) + 1);
    auto b1 = nb, g1 = ng, r1 = nr, b2 = nb, g2 = ng, r2 = nr;
    // Starting at element 3 puts the data off vector alignment. Whole arrays are compared
    // afterwards, so a write before or past the len elements by one build shows up too.
    pull_scalar(len, b1.data() + 3, g1.data() + 3, r1.data() + 3, w.data(), 2000, 17, 4095);
    pull_avx2(len, b2.data() + 3, g2.data() + 3, r2.data() + 3, w.data(), 2000, 17, 4095);
    EXPECT_EQ(b1, b2) << len;
    EXPECT_EQ(g1, g2) << len;
    EXPECT_EQ(r1, r2) << len;
    // Without this, two builds that both did nothing would pass.
    EXPECT_NE(b1, nb) << len;
  }
}

}  // namespace
}  // namespace vantorel::gif_recorder
