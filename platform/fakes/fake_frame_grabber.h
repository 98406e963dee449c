#pragma once
// A screen for recording tests: a primary monitor at a chosen place, every grab filled with the
// current colour, optional failures.
#include <atomic>
#include <vector>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/frame_grabber.h"

namespace vantorel::platform {

struct FakeFrameGrabberState {
  ScreenRect primary{0, 0, 1920, 1080};
  ScreenRect bounds{0, 0, 1920, 1080};
  std::atomic<std::uint32_t> bgra{0xff0000ffu};  // little-endian B,G,R,A bytes: red
  std::optional<std::string> open_error;         // the factory throws this
  std::optional<std::string> grab_error;         // grab() throws this
  std::atomic<int> grabs{0};
  std::mutex mutex;
  ScreenRect last_rect{};
  std::vector<std::chrono::steady_clock::time_point> grab_times;  // when each grab ran
};

class FakeFrameGrabber : public FrameGrabber {
 public:
  explicit FakeFrameGrabber(FakeFrameGrabberState& s) : s_(s) {}
  ScreenRect primary_monitor() override { return s_.primary; }
  ScreenRect bounds() override { return s_.bounds; }
  void grab(const ScreenRect& rect, std::uint8_t* dst, std::ptrdiff_t stride) override {
    if (s_.grab_error) throw ScreenError(*s_.grab_error);
    {
      std::lock_guard lock(s_.mutex);
      s_.last_rect = rect;
      s_.grab_times.push_back(std::chrono::steady_clock::now());
    }
    const std::uint32_t px = s_.bgra.load();
    for (std::uint32_t y = 0; y < rect.height; ++y)
      for (std::uint32_t x = 0; x < rect.width; ++x)
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &px, 4);
    ++s_.grabs;
  }

 private:
  FakeFrameGrabberState& s_;
};

inline FrameGrabberFactory fake_frame_grabber_factory(FakeFrameGrabberState& s) {
  return [&s]() -> std::unique_ptr<FrameGrabber> {
    if (s.open_error) throw ScreenError(*s.open_error);
    return std::make_unique<FakeFrameGrabber>(s);
  };
}

}  // namespace vantorel::platform
