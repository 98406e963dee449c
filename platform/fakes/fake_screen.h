#pragma once
// In-memory screen for tests: a picture of the whole virtual screen, a monitor list and
// injectable failures of either grab path.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/screen_source.h"

namespace vantorel::platform {

class FakeScreen : public ScreenSource {
 public:
  // A screen of the given size filled with one opaque colour.
  FakeScreen(std::uint32_t width, std::uint32_t height, std::uint32_t rgb = 0x000000);

  // Test controls (set them before the code under test runs).
  std::vector<ScreenMonitor> monitor_list;
  std::optional<std::string> monitors_error;  // monitors() throws this text
  std::optional<std::string> fast_error;      // grab_fast throws this text
  bool fast_error_is_border = false;          // ... as BorderModeUnsupported
  std::optional<std::string> plain_error;     // grab_plain throws this text
  bool fast_available = true;
  bool hang_fast = false;  // grab_fast blocks until its stop is requested
  double scale = 1.0;

  void fill(const ScreenRect& rect, std::uint32_t rgb);
  RgbaImage& picture() { return picture_; }
  int fast_grabs() const { return fast_grabs_.load(); }
  int plain_grabs() const { return plain_grabs_.load(); }
  int grabs_running() const { return running_.load(); }
  ScreenRect last_plain_rect() const;

  std::vector<ScreenMonitor> monitors() override;
  double scale_factor() override { return scale; }
  ScreenRect bounds() override;
  RgbaImage grab_fast(const ScreenRect& rect, std::stop_token stop) override;
  RgbaImage grab_plain(const ScreenRect& rect) override;
  bool fast_path_available() override { return fast_available; }

 private:
  RgbaImage copy(const ScreenRect& rect) const;

  RgbaImage picture_;
  std::atomic<int> fast_grabs_{0};
  std::atomic<int> plain_grabs_{0};
  std::atomic<int> running_{0};
  mutable std::mutex mutex_;
  ScreenRect last_plain_;
};

}  // namespace vantorel::platform
