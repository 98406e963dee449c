/*
 * Serves screen grabs from one in-memory RGBA picture. Both grab paths count the call, then apply
 * their injected failure, and otherwise share the same clipped copy. The counters are atomic and
 * the last plain rectangle has a mutex, so a test can watch them while another thread grabs; the
 * picture itself has no lock.
 */
#include "platform/fakes/fake_screen.h"

#include <thread>

namespace vantorel::platform {

FakeScreen::FakeScreen(std::uint32_t width, std::uint32_t height, std::uint32_t rgb) {
  picture_.width = width;
  picture_.height = height;
  picture_.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  fill({0, 0, width, height}, rgb);
  monitor_list.push_back({0, 0, width, height, true});
}

void FakeScreen::fill(const ScreenRect& rect, std::uint32_t rgb) {
  const ScreenRect r = intersect(rect, {0, 0, picture_.width, picture_.height});
  for (std::uint32_t y = 0; y < r.height; ++y) {
    std::uint8_t* p = picture_.row(static_cast<std::uint32_t>(r.y) + y) + static_cast<std::size_t>(r.x) * 4;
    for (std::uint32_t x = 0; x < r.width; ++x, p += 4) {
      // Splits 0xRRGGBB into bytes: 0x336699 is stored as 0x33, 0x66, 0x99, then opaque alpha.
      p[0] = static_cast<std::uint8_t>(rgb >> 16);
      p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb);
      p[3] = 255;
    }
  }
}

ScreenRect FakeScreen::last_plain_rect() const {
  std::lock_guard lock(mutex_);
  return last_plain_;
}

std::vector<ScreenMonitor> FakeScreen::monitors() {
  if (monitors_error) throw ScreenError(*monitors_error);
  return monitor_list;
}

ScreenRect FakeScreen::bounds() { return {0, 0, picture_.width, picture_.height}; }

RgbaImage FakeScreen::copy(const ScreenRect& rect) const {
  const ScreenRect r = intersect(rect, {0, 0, picture_.width, picture_.height});
  if (r.width == 0 || r.height == 0) throw ScreenError("the grab rectangle lies outside the screen");
  RgbaImage out;
  // The result has the clipped size: on a screen 100 wide, a grab at x 90 with width 20 returns 10
  // columns.
  out.width = r.width;
  out.height = r.height;
  out.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 4);
  for (std::uint32_t y = 0; y < r.height; ++y) {
    const std::uint8_t* src = picture_.row(static_cast<std::uint32_t>(r.y) + y) + static_cast<std::size_t>(r.x) * 4;
    std::copy(src, src + static_cast<std::size_t>(r.width) * 4, out.row(y));
  }
  return out;
}

RgbaImage FakeScreen::grab_fast(const ScreenRect& rect, std::stop_token stop) {
  // The destructor lowers the count on every exit, including the throws below, so grabs_running()
  // cannot stay raised after a failed grab.
  struct Running {
    std::atomic<int>& n;
    explicit Running(std::atomic<int>& c) : n(c) { ++n; }
    ~Running() { --n; }
  } running(running_);
  ++fast_grabs_;
  if (hang_fast) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is never true, so only a stop request ends this wait; a token without a stop
    // source would block forever.
    cv.wait(lock, stop, [] { return false; });
    throw ScreenError("grab stopped");
  }
  if (fast_error && fast_error_is_border) throw BorderModeUnsupported(*fast_error);
  if (fast_error) throw ScreenError(*fast_error);
  return copy(rect);
}

RgbaImage FakeScreen::grab_plain(const ScreenRect& rect) {
  ++plain_grabs_;
  {
    std::lock_guard lock(mutex_);
    // Stored as requested, before clipping and before the injected error, so failed grabs are
    // recorded too.
    last_plain_ = rect;
  }
  if (plain_error) throw ScreenError(*plain_error);
  return copy(rect);
}

}  // namespace vantorel::platform
