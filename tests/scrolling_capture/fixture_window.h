#pragma once
// Xlib windows for tests on a private X server: a page window that shows a slice of a tall
// image between a fixed header and footer and moves a fixed number of rows per wheel notch, and
// plain windows with chosen properties. Each runs its events on a thread of its own.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_source.h"

namespace vantorel::testing {

struct FixtureOptions {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 320, height = 240;
  std::string title = "Fixture";
  bool set_pid = true;
  bool map = true;
  bool iconic = false;        // WM_STATE says iconic
  bool utility = false;       // _NET_WM_WINDOW_TYPE_UTILITY
  bool skip_taskbar = false;  // _NET_WM_STATE_SKIP_TASKBAR
  bool override_redirect = false;
  bool keep_on_top = false;  // raises itself again and again, like an always-on-top window
  std::uint32_t fill = 0x808080;
  // The page: shown below `header` rows and above `footer` rows when set.
  std::optional<platform::RgbaImage> page;
  std::uint32_t header = 0, footer = 0;
  std::uint32_t rows_per_notch = 0;
};

class FixtureWindow {
 public:
  FixtureWindow(const std::string& display, FixtureOptions options);
  ~FixtureWindow();
  FixtureWindow(const FixtureWindow&) = delete;
  FixtureWindow& operator=(const FixtureWindow&) = delete;

  std::int64_t id() const { return id_; }
  std::uint32_t offset() const { return offset_.load(); }
  // Presses of the primary button the window has received.
  std::uint32_t presses() const { return presses_.load(); }

 private:
  void run();
  void draw();

  FixtureOptions options_;
  void* display_ = nullptr;
  std::int64_t id_ = 0;
  std::atomic<std::uint32_t> offset_{0};
  std::atomic<std::uint32_t> presses_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::uint8_t> header_bgrx_, footer_bgrx_, page_bgrx_;
  std::thread thread_;
};

}  // namespace vantorel::testing
