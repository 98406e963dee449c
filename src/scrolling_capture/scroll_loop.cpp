/*
 * Grabs the client area once per step, finds the scrolling band, joins the new rows under one tall
 * image and wheels on. Until three frames can be compared they wait in a pending list, which the
 * first detected band turns into the start of the image. From then on each frame is stitched
 * against the one before it, so grab order must be kept.
 */
#include "src/scrolling_capture/scroll_loop.h"

#include <deque>
#include <memory>
#include <vector>

namespace vantorel::scrolling {
namespace {

constexpr std::size_t kRecentFrames = 4;
constexpr std::size_t kFramesForDetection = 3;
constexpr std::uint32_t kRedetectEvery = 8;  // steps between band detections that move the wheel point
constexpr std::chrono::milliseconds kFocusSettle{30};

}  // namespace

ScrollLoopResult run_scroll_loop(const ScrollLoopConfig& config, ScrollLoopIo& io) {
  ScrollLoopResult out;
  const ScrollProfile& profile = config.profile;
  // Frames are shared between the ring, the pending list and the previous frame rather than
  // copied: each is a whole client area of many megabytes.
  using Frame = std::shared_ptr<const RgbaImage>;
  std::deque<Frame> recent;
  std::vector<Frame> pending;
  Frame previous;
  std::optional<ScrollBand> stored;
  StitchState state;
  std::uint32_t unchanged = 0;
  // Summed in 64 bits because int32 plus uint32 would be unsigned: a client area at -1920 with
  // offset 960 gives -960.
  const auto at = [](std::int32_t origin, std::uint32_t offset) {
    return static_cast<std::int32_t>(std::int64_t{origin} + offset);
  };
  std::int32_t wheel_x = at(config.client_x, config.client_width / 2);
  std::int32_t wheel_y = at(config.client_y, config.client_height / 2);

  auto stitch_next = [&](const RgbaImage& before, const RgbaImage& frame) {
    const std::uint32_t overlap = find_overlap(before, frame, *stored, profile.match_tolerance_pct);
    return stitch_frame(state, frame, overlap, *stored, profile);
  };

  while (out.steps < config.max_scrolls) {
    if (io.cancelled()) break;
    ++out.steps;
    io.emit({out.steps, config.max_scrolls, stored ? "capturing" : "calibrating"});

    const Frame frame_ptr = std::make_shared<const RgbaImage>(io.grab());
    const RgbaImage& frame = *frame_ptr;
    recent.push_back(frame_ptr);
    if (recent.size() > kRecentFrames) recent.pop_front();

    StitchStep step = StitchStep::Continue;
    // Detection first runs at step 3, then at steps 9, 17 and so on, where the remainder by 8 is
    // 1.
    const bool detect = recent.size() >= kFramesForDetection && (!stored || out.steps % kRedetectEvery == 1);
    if (detect) {
      std::vector<const RgbaImage*> frames;
      for (const auto& f : recent) frames.push_back(f.get());
      const ScrollBand band = detect_scroll_band(frames, profile);
      wheel_x = at(config.client_x, config.client_width / 2);
      wheel_y = at(config.client_y, band.top + (band.bottom - band.top) / 2);
      // The first band is kept for the whole capture, so all strips share one geometry; later
      // detections only move the wheel point.
      if (!stored) {
        stored = band;
        if (!pending.empty()) {
          state.stitched = crop(*pending.front(), band.left, band.top, band.right, band.bottom);
          pending.push_back(frame_ptr);
          // At step 3 this joins frame 2 to frame 1, then frame 3 to frame 2.
          for (std::size_t i = 1; i < pending.size() && step == StitchStep::Continue; ++i)
            step = stitch_next(*pending[i - 1], *pending[i]);
        } else {
          state.stitched = crop(frame, band.left, band.top, band.right, band.bottom);
        }
        pending.clear();
      } else if (previous) {
        step = stitch_next(*previous, frame);
      }
    } else if (stored && previous) {
      step = stitch_next(*previous, frame);
    } else if (!stored) {
      pending.push_back(frame_ptr);
    }
    if (step == StitchStep::End) break;

    if (stored && previous) {
      const bool same = regions_similar(*previous, frame, *stored);
      // One differing frame restarts the count, so only an unbroken run of similar frames ends the
      // loop here.
      unchanged = same ? unchanged + 1 : 0;
      if (unchanged >= profile.unchanged_limit) break;
    }
    previous = frame_ptr;

    io.raise();
    if (!io.sleep(kFocusSettle)) continue;  // the cancel is seen at the top of the loop
    io.wheel(wheel_x, wheel_y, profile.wheel_delta);
    io.sleep(std::chrono::milliseconds(config.delay_ms));
  }

  // Asked afresh, since a cancel during the last step's sleep ends the loop through the step
  // budget, not the break.
  out.cancelled = io.cancelled();
  out.band = stored;
  out.stitched = std::move(state.stitched);
  return out;
}

}  // namespace vantorel::scrolling
