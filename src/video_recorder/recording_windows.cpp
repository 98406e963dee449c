/*
 * Shows, moves and removes the border and the camera bubble in answer to commands. Arguments
 * arrive in physical pixels; they are widened or clamped in 64 bits, then divided by the window's
 * scale for the calls that take logical units, and get_webcam_pos multiplies to go back. Each
 * window is found again by its fixed label, so little state is kept here beyond a flag that guards
 * the building of the border. Most window calls are made quietly, so a failed placement does not
 * fail the command.
 */
#include "src/video_recorder/recording_windows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "src/core/log.h"
#include "src/core/quietly.h"
#include "src/core/vocabulary.h"
#include "src/core/window_scale.h"

namespace vantorel::video_recorder {

namespace {

// Each label also serves as the window's title, and creating, finding and destroying must all use
// the same one.
const std::string kBorder{kRecordingBorderWindow};
const std::string kBubble{kWebcamBubbleWindow};

// The frame's red line, the outer half of the margin: the inner half is a gap that shows what
// lies below, so the line never touches the recorded rectangle.
constexpr int kBorderLine = static_cast<int>(kBorderMargin) / 2;
// The line's colour, 0xRRGGBB.
constexpr std::uint32_t kBorderColour = 0xef4444;

// True while one call is building the border; commands are registered as Async, so the flag is
// atomic.
std::atomic<bool> border_build_in_progress{false};

// Values outside the range stick to its nearer end: 3000000000 becomes 2147483647 instead of
// wrapping to a negative position.
std::int32_t saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A negative value becomes 0 rather than a huge unsigned size.
std::uint32_t saturate_u32(std::int64_t v) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

// A failed lookup is logged and counts as "not there", so the show commands go on to create the
// window and hide leaves it alone.
bool exists(platform::WindowHost& w, const std::string& label) {
  try {
    return w.exists(label);
  } catch (const std::exception& e) {
    write_log("WARN", "[capture.border] " + label + " could not be looked up: " + e.what());
    return false;
  }
}

std::string rect_text(const platform::PhysicalRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Used for both a new and a reused border, so everything that depends on the rectangle or the
// scale is set again each time. Mouse input is made to pass through first, so the frame does not
// catch clicks.
void place_recording_border(platform::WindowHost& w, const platform::PhysicalRect& r) {
  quietly([&] { w.set_ignore_cursor_events(kBorder, true); });
  const double s = scale_of(w, kBorder);
  // Position and size are logical while r is physical: at scale 2, a border at 94,94 of 812x612 is
  // set to 47,47 and 406x306. The next call but one takes r undivided.
  quietly([&] { w.set_position(kBorder, {r.x / s, r.y / s}); });
  quietly([&] { w.set_size(kBorder, {std::max<double>(1, r.width) / s, std::max<double>(1, r.height) / s}); });
  quietly([&] { w.place_topmost(kBorder, r); });
  // Only the red line is part of the window: nothing of it covers the recorded rectangle, and a
  // compositor has no transparent middle to shade.
  quietly([&] { w.set_frame_shape(kBorder, kBorderLine); });
}

// Moves an existing border or builds one. A failed build is logged and still answered with null,
// so the caller cannot tell it from success; show_webcam_bubble throws instead.
nlohmann::ordered_json show_region_border(CommandContext& ctx) {
  const auto x = ctx.args.required<std::int32_t>("x");
  const auto y = ctx.args.required<std::int32_t>("y");
  const auto width = ctx.args.required<std::uint32_t>("width");
  const auto height = ctx.args.required<std::uint32_t>("height");
  auto& w = ctx.app.windows;
  const platform::PhysicalRect r = border_rect(x, y, width, height);
  if (exists(w, kBorder)) {
    if (verbose_logging()) write_log("DEBUG", "[capture.border] reuse recording-border at " + rect_text(r));
    place_recording_border(w, r);
    quietly([&] { w.show(kBorder); });
    return nullptr;
  }
  // exchange returns the previous value, so of several calls arriving here together one goes on to
  // build and the others return without creating a second window under the same label.
  if (border_build_in_progress.exchange(true)) return nullptr;
  // Clears the flag on every way out, including a failed build; otherwise no border could be built
  // again. It is declared after the test so that a call turned away does not clear the flag of the
  // one building.
  struct ClearFlag {
    ~ClearFlag() { border_build_in_progress.store(false); }
  } clear;
  try {
    // A window of one colour: no page to load, and nothing woken while the recording runs.
    platform::WindowOptions o = platform::WindowOptions::floating({.title = kBorder});
    o.solid_colour = kBorderColour;
    o.pulse = true;
    w.create_window(kBorder, o);
  } catch (const std::exception& e) {
    write_log("ERROR", std::string("[capture.border] Failed to build recording-border: ") + e.what());
    return nullptr;
  }
  write_log("INFO", "[capture.border] Created recording-border window at " + rect_text(r));
  place_recording_border(w, r);
  quietly([&] { w.show(kBorder); });
  return nullptr;
}

// Builds the bubble at the given place without clamping it to the region; move_webcam does the
// clamping.
nlohmann::ordered_json show_webcam_bubble(CommandContext& ctx) {
  const auto x = ctx.args.required<std::int32_t>("x");
  const auto y = ctx.args.required<std::int32_t>("y");
  const auto size = ctx.args.required<std::uint32_t>("size");
  const auto rx = ctx.args.required<std::int32_t>("regionX");
  const auto ry = ctx.args.required<std::int32_t>("regionY");
  const auto rw = ctx.args.required<std::uint32_t>("regionW");
  const auto rh = ctx.args.required<std::uint32_t>("regionH");
  auto& w = ctx.app.windows;
  // The region and size reach the page through its URL, so an older bubble is replaced rather than
  // reused with outdated values.
  if (exists(w, kBubble)) quietly([&] { w.destroy(kBubble); });
  try {
    w.create_window(
        kBubble, platform::WindowOptions::floating({.url = webcam_page_url(rx, ry, rw, rh, size), .title = kBubble}));
  } catch (const std::exception& e) {
    const std::string text = std::string("Failed to build webcam-bubble: ") + e.what();
    write_log("ERROR", text);
    throw CommandError(text);
  }
  write_log("INFO", "Created webcam-bubble window at " + std::to_string(x) + "," + std::to_string(y) + " size " +
                        std::to_string(size));
  const double s = scale_of(w, kBubble);
  quietly([&] { w.set_position(kBubble, {x / s, y / s}); });
  quietly([&] { w.set_size(kBubble, {size / s, size / s}); });
  quietly([&] { w.show(kBubble); });
  // Takes physical pixels, so position and size go in undivided.
  quietly([&] { w.place_topmost(kBubble, {x, y, size, size}); });
  return nullptr;
}

// Does nothing when there is no bubble. Clamping is done in physical pixels before scaling: for a
// region at 0,0 of 1000x800 and size 200, a request for 950,-20 ends at 800,0.
nlohmann::ordered_json move_webcam(CommandContext& ctx) {
  const auto x = ctx.args.required<std::int32_t>("x");
  const auto y = ctx.args.required<std::int32_t>("y");
  const auto rx = ctx.args.required<std::int32_t>("rx");
  const auto ry = ctx.args.required<std::int32_t>("ry");
  const auto rw = ctx.args.required<std::uint32_t>("rw");
  const auto rh = ctx.args.required<std::uint32_t>("rh");
  const auto size = ctx.args.required<std::uint32_t>("size");
  auto& w = ctx.app.windows;
  if (!exists(w, kBubble)) return nullptr;
  const Point32 p = clamp_webcam(x, y, rx, ry, rw, rh, size);
  const double s = scale_of(w, kBubble);
  quietly([&] { w.set_position(kBubble, {p.x / s, p.y / s}); });
  return nullptr;
}

// Gives the bubble's position in physical pixels, the unit move_webcam takes.
nlohmann::ordered_json get_webcam_pos(CommandContext& ctx) {
  auto& w = ctx.app.windows;
  try {
    if (w.exists(kBubble)) {
      // Asked directly rather than through scale_of, whose fallback of 1 would yield a wrong
      // position; here an unreadable scale leads to the error below.
      const double s = w.scale_factor(kBubble);
      const platform::LogicalPosition p = w.outer_position(kBubble);
      nlohmann::ordered_json out;
      out["x"] = saturate_i32(std::llround(p.x * s));
      out["y"] = saturate_i32(std::llround(p.y * s));
      return out;
    }
  } catch (const std::exception&) {
    // Gone meanwhile, or its position unreadable: the same answer as no window.
  }
  // Thrown outside the try block, so the handler above cannot swallow it.
  throw CommandError("No webcam window");
}

// Destroys the window rather than hiding it, so the next show command builds a new one. Hiding an
// absent window succeeds.
nlohmann::ordered_json hide(CommandContext& ctx, const std::string& label) {
  auto& w = ctx.app.windows;
  if (exists(w, label)) quietly([&] { w.destroy(label); });
  return nullptr;
}

}  // namespace

// A recorded rectangle at 100,50 of 800x600 gives 94,44 and 812x612. The size grows by twice the
// margin because the origin has already moved out by one.
platform::PhysicalRect border_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  return {saturate_i32(std::int64_t{x} - kBorderMargin), saturate_i32(std::int64_t{y} - kBorderMargin),
          saturate_u32(std::int64_t{width} + 2 * kBorderMargin),
          saturate_u32(std::int64_t{height} + 2 * kBorderMargin)};
}

Point32 clamp_webcam(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry, std::uint32_t rw,
                     std::uint32_t rh, std::uint32_t size) {
  // std::clamp would be undefined when the upper bound lies below the lower one, which happens
  // when the bubble is larger than the region. With lo 100, extent 150 and size 200 the upper
  // bound is 50, and 50 + 200 meets the region's edge at 250.
  const auto clamp_axis = [size](std::int64_t v, std::int64_t lo, std::int64_t extent) {
    return saturate_i32(std::min(std::max(v, lo), lo + extent - std::int64_t{size}));
  };
  return {clamp_axis(x, rx, rw), clamp_axis(y, ry, rh)};
}

// Only integers are inserted, so nothing needs escaping.
std::string webcam_page_url(std::int32_t rx, std::int32_t ry, std::uint32_t rw, std::uint32_t rh, std::uint32_t size) {
  return "webcam-bubble.html?rx=" + std::to_string(rx) + "&ry=" + std::to_string(ry) + "&rw=" + std::to_string(rw) +
         "&rh=" + std::to_string(rh) + "&sz=" + std::to_string(size);
}

void register_recording_window_commands(CommandRegistry& r) {
  using M = CommandMode;
  r.add({"show_region_border", M::Async, show_region_border});
  r.add({"hide_region_border", M::Async, [](CommandContext& ctx) { return hide(ctx, kBorder); }});
  r.add({"show_webcam_bubble", M::Async, show_webcam_bubble});
  r.add({"move_webcam", M::Async, move_webcam});
  r.add({"get_webcam_pos", M::Async, get_webcam_pos});
  r.add({"hide_webcam_bubble", M::Async, [](CommandContext& ctx) { return hide(ctx, kBubble); }});
}

}  // namespace vantorel::video_recorder
