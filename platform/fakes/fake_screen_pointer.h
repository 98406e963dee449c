#pragma once
// A scripted pointer over a picture of the screen: each poll takes the next state of the script
// and the last one repeats.
#include <deque>
#include <mutex>
#include <optional>

#include "platform/screen_pointer.h"

namespace vantorel::platform {

class FakeScreenPointer : public ScreenPointer {
 public:
  explicit FakeScreenPointer(RgbaImage picture) : picture_(std::move(picture)) {}

  // Test controls.
  void script(std::deque<PointerState> states);
  int polls() const;
  int grabs() const;
  // The first `n` holds are refused, as when another client has the pointer.
  void refuse_holds(int n);
  // The number of polls made when the hold was taken; nothing while it was never taken.
  std::optional<int> held_at_poll() const;

  PointerState poll() override;
  RgbaImage grab(const ScreenRect& rect) override;
  ScreenRect screen() override { return {0, 0, picture_.width, picture_.height}; }
  bool hold_clicks() override;

 private:
  mutable std::mutex mutex_;
  RgbaImage picture_;
  std::deque<PointerState> states_;
  PointerState last_;
  int polls_ = 0;
  int grabs_ = 0;
  int refused_holds_ = 0;
  std::optional<int> held_at_poll_;
};

}  // namespace vantorel::platform
