#pragma once
// Still captures: a rectangle of one monitor as a PNG, through a snapshot thread on the fast grab
// path with the plain grab as the fallback; the monitor list; the one-time capability probes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/screen_source.h"
#include "src/core/png_codec.h"
#include "src/core/records.h"

namespace vantorel::capture {

using platform::RgbaImage;

// A capture failure; the text is what the front end gets.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The screen refused the border mode that was asked for; the grab may be retried without it.
class BorderModeRefused : public CaptureError {
 public:
  using CaptureError::CaptureError;
};

enum class BorderMode { SystemDefault, Borderless };
const char* border_mode_name(BorderMode mode);

// One-time probes of what the fast path can do; the first call computes and logs the answer for
// the process (there is one screen per process).
bool border_support_probe(platform::ScreenSource& screen);
bool min_update_interval_probe(platform::ScreenSource& screen);
// Called by the setup hook right after the log is open: border first, then update interval.
void run_capture_probes(platform::ScreenSource& screen);

using vantorel::CapturedFrame;

// What the snapshot thread is asked to do: a region relative to the monitor's top-left corner.
struct SnapshotRequest {
  platform::ScreenMonitor monitor;
  BorderMode border = BorderMode::SystemDefault;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool fast = false;
};

struct CoreOptions {
  std::chrono::milliseconds snapshot_timeout{5000};
  // Reads the border probe of the core's screen when left empty; tests replace it.
  std::function<bool()> border_supported;
};

class CaptureCore {
 public:
  explicit CaptureCore(platform::ScreenSource& screen, CoreOptions options = {});

  std::vector<MonitorInfo> list_monitors();
  CaptureResult capture_monitor_region(std::uint64_t monitor_id, std::int32_t x, std::int32_t y, std::uint32_t width,
                                       std::uint32_t height, bool fast);
  CapturedFrame capture_monitor_frame(std::uint64_t monitor_id, std::int32_t x, std::int32_t y, std::uint32_t width,
                                      std::uint32_t height, bool fast);
  CaptureResult capture_fullscreen();
  // `fast` trades file size for encoding time: for a frame that only has to reach the screen.
  CapturedFrame capture_fullscreen_frame(bool fast = false);

  // Runs one snapshot on a thread of its own and waits for it at most the snapshot timeout.
  // A snapshot given up on is told to stop and is joined before this returns.
  CapturedFrame spawn_snapshot_capture(const SnapshotRequest& request);

  // The plain grab of a rectangle of the virtual screen, cut at the screen's edges.
  RgbaImage plain_capture_region(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);

 private:
  platform::ScreenSource& screen_;
  CoreOptions options_;
};

// The part of a region (relative to a monitor) that lies on the monitor, in screen coordinates.
// Both grab paths cut a region the same way: negative x or y lose the columns or rows before the
// monitor's edge, exactly as a region past the right or bottom edge loses what lies beyond it.
platform::ScreenRect clip_to_monitor(const platform::ScreenMonitor& monitor, std::int32_t x, std::int32_t y,
                                     std::uint32_t width, std::uint32_t height);

}  // namespace vantorel::capture
