// The sampling loop on a scripted pointer over a painted screen.
#include "src/eyedropper/sampler.h"

#include <gtest/gtest.h>

#include "platform/fakes/fake_screen_pointer.h"

namespace vantorel::eyedropper {
namespace {

using platform::PointerState;

// An 800 x 600 screen, dark blue, with one pixel of (10, 171, 255) at (200, 150).
platform::RgbaImage painted_screen() {
  platform::RgbaImage img{800, 600, std::vector<std::uint8_t>(800 * 600 * 4)};
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = 20, img.pixels[i + 1] = 30, img.pixels[i + 2] = 90, img.pixels[i + 3] = 255;
  }
  std::uint8_t* p = img.row(150) + 200 * 4;
  p[0] = 10, p[1] = 171, p[2] = 255;
  return img;
}

struct Harness {
  platform::FakeScreenPointer pointer{painted_screen()};
  std::vector<std::string> scripts;
  std::vector<Placement> moves;
  int shown = 0;
  std::vector<std::int64_t> sleeps;

  std::optional<std::string> run(std::deque<PointerState> states) {
    pointer.script(std::move(states));
    SamplerIo io{pointer, [this] { ++shown; }, [this](Placement p) { moves.push_back(p); },
                 [this](const std::string& s) { scripts.push_back(s); },
                 [this](std::chrono::milliseconds ms) { sleeps.push_back(ms.count()); }};
    return run_sampler(io);
  }
};

TEST(SamplerTest, TheHeldStartingClickIsNotAPickButTheNextPressIs) {
  Harness h;
  const auto colour = h.run({{200, 150, true},
                             {200, 150, true},
                             {200, 150, false},
                             {200, 150, false},
                             {200, 150, false},
                             {200, 150, true},
                             {200, 150, true}});
  EXPECT_EQ(colour, "#0AABFF");
  EXPECT_EQ(h.shown, 1);
  ASSERT_EQ(h.scripts.size(), 1u);  // the cursor never moved: one sample
  EXPECT_NE(h.scripts[0].find(",11,'#0AABFF');"), std::string::npos);
  EXPECT_NE(h.scripts[0].find("0aabff"), std::string::npos);
  EXPECT_EQ(h.moves, (std::vector<Placement>{{220, 170}}));
  EXPECT_EQ(h.sleeps[0], 10);  // waiting for the starting click to end
  EXPECT_EQ(h.sleeps[2], 80);
}

TEST(SamplerTest, EscapeCancels) {
  Harness h;
  EXPECT_EQ(h.run({{10, 10, false}, {10, 10, false}, {12, 10, false, true}}), std::nullopt);
  EXPECT_EQ(h.scripts.size(), 1u);
}

TEST(SamplerTest, SamplesOnlyWhenTheCursorMovesAndNeverItsOwnWindow) {
  Harness h;
  // The second position lies where the magnifier was put for the first: that pass only moves
  // the magnifier away and samples on the next one.
  const auto colour = h.run({{50, 50, false},
                             {50, 50, false},
                             {50, 50, false},
                             {80, 80, false},
                             {80, 80, false},
                             {80, 80, false},
                             {80, 80, true}});
  EXPECT_EQ(colour, "#141E5A");
  EXPECT_EQ(h.scripts.size(), 2u);
  EXPECT_EQ(h.moves, (std::vector<Placement>{{70, 70}, {100, 100}, {100, 100}}));
}

// The pick's press and its release both belong to the picker: the hold is taken once the
// starting click is over, and the pick ends only after its own button has come up.
TEST(SamplerTest, HoldsTheClicksFromAfterTheStartingClickUntilThePicksRelease) {
  struct Case {
    int refused;  // holds refused first, as while another client has the pointer
    int held_at;  // polls made when the hold was taken
  };
  for (const Case c : {Case{0, 2}, Case{2, 3}}) {
    Harness h;
    h.pointer.refuse_holds(c.refused);
    const auto colour = h.run({{200, 150, true},
                               {200, 150, false},
                               {200, 150, false},
                               {200, 150, false},
                               {200, 150, true},  // the pick
                               {200, 150, true},
                               {200, 150, true},
                               {200, 150, false},
                               {10, 10, false}});
    EXPECT_EQ(colour, "#0AABFF") << c.refused;
    EXPECT_EQ(h.pointer.held_at_poll(), c.held_at) << c.refused;
    // Polled up to the release and no further.
    EXPECT_EQ(h.pointer.polls(), 8) << c.refused;
  }
}

TEST(SamplerTest, PlacesTheMagnifierByTheSizeItReallyHas) {
  Harness h;
  h.pointer.script({{700, 100, false}, {700, 100, false}, {700, 100, false, true}});
  SamplerIo io{h.pointer,
               [] {},
               [&](Placement p) { h.moves.push_back(p); },
               [](const std::string&) {},
               [](std::chrono::milliseconds) {},
               144,
               166,
               [] { return std::make_pair(std::uint32_t{200}, std::uint32_t{200}); }};
  run_sampler(io);
  // 700 + 20 + 200 passes the 800-pixel screen: the window goes 220 px left, clear of the cursor.
  EXPECT_EQ(h.moves, (std::vector<Placement>{{480, 120}}));
}

TEST(SamplerTest, EdgesOfTheScreenSampleBlackOutside) {
  Harness h;
  h.run({{0, 0, false}, {0, 0, false}, {0, 0, false, true}});
  ASSERT_EQ(h.scripts.size(), 1u);
  const std::string& s = h.scripts[0];
  const std::string sample = s.substr(s.find("('") + 2, 726);
  EXPECT_EQ(sample.substr(0, 6), "000000");                 // above and left of the screen
  EXPECT_EQ(sample.substr((5 * 11 + 5) * 6, 6), "141e5a");  // the cursor's pixel
}

}  // namespace
}  // namespace vantorel::eyedropper
