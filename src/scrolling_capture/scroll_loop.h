#pragma once
// The grab, detect, stitch and scroll cycle of a scrolling capture, with everything that touches
// the desktop passed in, so the cycle runs on synthetic windows in tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "src/scrolling_capture/stitching.h"

namespace vantorel::scrolling {

struct ScrollingCaptureProgress {
  std::uint32_t step = 0;
  std::uint32_t total_estimated = 0;
  std::string phase;  // "calibrating", "capturing" or "stitching"
  bool operator==(const ScrollingCaptureProgress&) const = default;
};

struct ScrollLoopConfig {
  std::int32_t client_x = 0;  // the client area on the screen
  std::int32_t client_y = 0;
  std::uint32_t client_width = 1;
  std::uint32_t client_height = 1;
  ScrollProfile profile;
  std::uint32_t delay_ms = 60;
  std::uint32_t max_scrolls = 400;
};

struct ScrollLoopIo {
  // The client area's pixels; throws std::runtime_error with the text that fails the capture.
  std::function<RgbaImage()> grab;
  std::function<void()> raise;
  // Puts the cursor on the screen point and sends one wheel step of `delta`.
  std::function<void(std::int32_t x, std::int32_t y, std::int32_t delta)> wheel;
  std::function<void(const ScrollingCaptureProgress&)> emit;
  // Waits; returns false when the wait was cut short by a cancel.
  std::function<bool(std::chrono::milliseconds)> sleep;
  std::function<bool()> cancelled;
};

struct ScrollLoopResult {
  std::optional<RgbaImage> stitched;
  std::uint32_t steps = 0;
  bool cancelled = false;
  std::optional<ScrollBand> band;
};

// Runs until cancel, the step budget, the stitcher's end or content that stops changing, then
// emits the "stitching" progress. Grab and stitch failures propagate as exceptions.
ScrollLoopResult run_scroll_loop(const ScrollLoopConfig& config, ScrollLoopIo& io);

}  // namespace vantorel::scrolling
