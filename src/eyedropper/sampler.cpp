#include "src/eyedropper/sampler.h"

#include <tuple>

namespace vantorel::eyedropper {
namespace {

constexpr std::chrono::milliseconds kReleaseInterval{10};
constexpr std::chrono::milliseconds kAfterRelease{80};
// The picking click's release is waited for this many polls at most: a button still down when
// the hold ends would be released over whatever window lies under the cursor.
constexpr int kPickReleasePolls = 200;
// A still cursor is sampled again now and then: the magnifier's page may not have been ready for
// the first sample, and what lies under the cursor can change while it rests.
constexpr int kStillResamplePolls = 32;

platform::ScreenRect sample_rect(std::int32_t x, std::int32_t y) {
  constexpr std::int32_t half = kSampleSide / 2;
  return {x - half, y - half, kSampleSide, kSampleSide};
}

bool meets(const platform::ScreenRect& a, const platform::ScreenRect& b) {
  const auto i = platform::intersect(a, b);
  return i.width != 0 && i.height != 0;
}

}  // namespace

std::optional<std::string> run_sampler(SamplerIo& io) {
  // The click that started the eyedropper is not a pick.
  while (io.pointer.poll().left_down) io.sleep(kReleaseInterval);
  // From here the clicks are the picker's: the one that picks must not also reach the window
  // under the cursor. Taken after the starting click, whose button another window may hold.
  bool held = io.pointer.hold_clicks();
  io.sleep(kAfterRelease);
  io.show_magnifier();
  const platform::ScreenRect screen = io.pointer.screen();

  std::optional<platform::ScreenRect> magnifier;  // where it was last put
  std::optional<std::pair<std::int32_t, std::int32_t>> sampled;
  bool was_down = false;
  int still_polls = 0;
  for (;;) {
    if (!held) held = io.pointer.hold_clicks();
    const platform::PointerState s = io.pointer.poll();
    if (s.escape_down) return std::nullopt;
    const bool moved = !sampled || sampled->first != s.x || sampled->second != s.y;
    if (moved || ++still_polls >= kStillResamplePolls) {
      still_polls = 0;
      const platform::ScreenRect area = sample_rect(s.x, s.y);
      if (io.measure_magnifier) std::tie(io.magnifier_width, io.magnifier_height) = io.measure_magnifier();
      const Placement to = magnifier_position(s.x, s.y, screen, io.magnifier_width, io.magnifier_height);
      const bool was_over = magnifier && meets(*magnifier, area);
      magnifier = platform::ScreenRect{to.x, to.y, io.magnifier_width, io.magnifier_height};
      io.move_magnifier(to);
      // A fast move can bring the cursor under where the magnifier still stands: sample again
      // once it has moved away, so the magnifier never shows itself.
      if (!was_over) {
        const platform::RgbaImage sample = io.pointer.grab(area);
        io.update_magnifier(magnifier_script(sample_text(sample), kSampleSide, centre_colour(sample)));
        sampled = {s.x, s.y};
      }
    }
    if (s.left_down && !was_down) {
      const platform::PointerState at = io.pointer.poll();
      const platform::RgbaImage px = io.pointer.grab({at.x, at.y, 1, 1});
      for (int i = 0; i < kPickReleasePolls && io.pointer.poll().left_down; ++i) io.sleep(kReleaseInterval);
      return colour_text(px.pixels[0], px.pixels[1], px.pixels[2]);
    }
    was_down = s.left_down;
    io.sleep(kPollInterval);
  }
}

}  // namespace vantorel::eyedropper
