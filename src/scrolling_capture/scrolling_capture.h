#pragma once
// A scrolling capture from its arguments to the encoded tall image: bring the window forward,
// run the scroll loop on it, put the desktop back and encode what was stitched.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/desktop_windows.h"
#include "platform/window_host.h"
#include "src/core/records.h"
#include "src/core/vocabulary.h"
#include "src/scrolling_capture/capture_session.h"
#include "src/scrolling_capture/scroll_loop.h"

namespace vantorel::scrolling {

inline const std::string kProgressEvent{events::kScrollingCaptureProgress};

struct ScrollingCaptureArgs {
  std::int64_t hwnd = 0;
  std::optional<std::uint32_t> scroll_delay_ms;
  std::optional<std::uint32_t> max_scrolls;
  std::optional<std::int32_t> tab_index;  // accepted, never used: windows are not split into tabs
};

struct ScrollingCaptureEnv {
  platform::DesktopWindows& desktop;
  platform::WindowHost& windows;
  CaptureSession& session;
  // The stitched image as PNG in base64; throws std::runtime_error with the codec's text.
  std::function<CaptureResult(const platform::RgbaImage&)> encode;
  std::chrono::milliseconds settle{350};  // for the raised window to draw itself
};

// The text of a failed capture, as the front end shows it.
class ScrollingCaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::ordered_json to_json(const ScrollingCaptureProgress& p);

CaptureResult start_scrolling_capture(ScrollingCaptureEnv& env, const ScrollingCaptureArgs& args);

}  // namespace vantorel::scrolling
