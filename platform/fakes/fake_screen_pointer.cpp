/*
 * Plays back scripted pointer states and serves pixels cut from a fixed picture, counting the
 * polls and grabs. The test controls and the overridden calls here share one mutex, so a test can
 * read the counters while another thread polls.
 */
#include "platform/fakes/fake_screen_pointer.h"

namespace vantorel::platform {

void FakeScreenPointer::script(std::deque<PointerState> states) {
  std::lock_guard lock(mutex_);
  states_ = std::move(states);
}

int FakeScreenPointer::polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

int FakeScreenPointer::grabs() const {
  std::lock_guard lock(mutex_);
  return grabs_;
}

void FakeScreenPointer::refuse_holds(int n) {
  std::lock_guard lock(mutex_);
  refused_holds_ = n;
}

std::optional<int> FakeScreenPointer::held_at_poll() const {
  std::lock_guard lock(mutex_);
  return held_at_poll_;
}

bool FakeScreenPointer::hold_clicks() {
  std::lock_guard lock(mutex_);
  if (refused_holds_ > 0) {
    --refused_holds_;
    return false;
  }
  // Later holds leave the first value: if polls_ is 3 at the first accepted hold, it stays 3
  // however often holds follow.
  if (!held_at_poll_) held_at_poll_ = polls_;
  return true;
}

PointerState FakeScreenPointer::poll() {
  std::lock_guard lock(mutex_);
  ++polls_;
  if (!states_.empty()) {
    last_ = states_.front();
    states_.pop_front();
  }
  return last_;
}

RgbaImage FakeScreenPointer::grab(const ScreenRect& rect) {
  std::lock_guard lock(mutex_);
  ++grabs_;
  RgbaImage out{rect.width, rect.height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(rect.width) * rect.height * 4)};
  for (std::uint32_t y = 0; y < rect.height; ++y)
    for (std::uint32_t x = 0; x < rect.width; ++x) {
      const std::int64_t sx = std::int64_t{rect.x} + x, sy = std::int64_t{rect.y} + y;
      std::uint8_t* d = out.row(y) + x * 4;
      d[3] = 255;
      // Pixels outside the picture stay opaque black: with rect.x = -2 the first two columns get
      // sx of -2 and -1 and skip the copy.
      if (sx < 0 || sy < 0 || sx >= picture_.width || sy >= picture_.height) continue;
      const std::uint8_t* s = picture_.row(static_cast<std::uint32_t>(sy)) + sx * 4;
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  return out;
}

}  // namespace vantorel::platform
