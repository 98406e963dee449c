#pragma once
// Other applications' windows for tests: records with chosen properties, pixels from a callback,
// and a log of what was done to them ("activate 7", "pointer 10,20", "wheel -120").
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_windows.h"

namespace vantorel::platform {

class FakeDesktopWindows : public DesktopWindows {
 public:
  struct Entry {
    DesktopWindow info;
    std::function<RgbaImage()> pixels;           // the client area now
    std::function<void(std::int32_t)> on_wheel;  // wheel input while the window is active
  };

  // Test controls (front to back); set them before the code under test runs.
  std::vector<Entry> entries;
  std::optional<std::string> grab_error;  // every grab throws this text
  std::function<void()> on_grab;          // runs before each grab

  std::vector<std::string> operations();
  int captures_open() const;

  std::vector<DesktopWindow> list() override;
  std::optional<DesktopWindow> describe(std::int64_t id) override;
  void activate(std::int64_t id) override;
  void move_pointer(std::int32_t x, std::int32_t y) override;
  void wheel(std::int32_t delta) override;
  std::unique_ptr<WindowCapture> start_capture(std::int64_t id) override;

 private:
  Entry* find(std::int64_t id);  // lock held by the caller
  void record(std::string op);

  mutable std::mutex mutex_;
  std::vector<std::string> ops_;
  std::int64_t active_ = 0;
  int open_ = 0;
  friend class FakeWindowCapture;
};

}  // namespace vantorel::platform
