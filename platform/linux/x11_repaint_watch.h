#pragma once
// What a compositing manager has painted lately. Under one, a window that leaves the screen
// (unmapped, moved away or made transparent) goes on showing until the compositor paints the
// next frame, and a fading or animating one for several frames more: a grab must wait for that.
#include <chrono>
#include <memory>

#include "platform/screen_source.h"

namespace vantorel::platform::x11 {

class RepaintWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts following the root window's repaints at once, on a display connection of its own.
  // Without a display, or without a compositing manager, it follows nothing.
  RepaintWatch();
  ~RepaintWatch();
  RepaintWatch(const RepaintWatch&) = delete;
  RepaintWatch& operator=(const RepaintWatch&) = delete;

  // A compositing manager owns the screen's _NET_WM_CM_S selection.
  bool composited() const;

  // Called once what covered `area` has left it (at `since`): waits until the compositor has
  // painted the area and then let it be for a moment, which is when a fade or an animation is
  // over. False when `deadline` came first. Without a compositor there is nothing to wait for.
  // With `changed`, something surely left the area at `since`, so the compositor must be seen
  // painting it afterwards: a compositor starved of the processor may not paint for a while, and
  // a quiet moment then says nothing.
  bool settle(const ScreenRect& area, Clock::time_point since, Clock::time_point deadline, bool changed = false);

  // Takes note of the repaints that arrived so far without waiting.
  void poll();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantorel::platform::x11
