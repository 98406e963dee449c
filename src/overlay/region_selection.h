#pragma once
// The region selection: the main window turned into an overlay over a frozen screenshot of the
// primary monitor, and the three process-wide values that tie its start and its end together.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"
#include "src/core/records.h"
#include "src/core/vocabulary.h"

namespace vantorel::overlay {

// A signal that can be given once and waited for.
class OneShot {
 public:
  void signal();
  bool signalled();
  // True when the signal came before the time ran out.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// The waits of the selection, so tests can run them without sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  virtual bool wait_for(OneShot& signal, std::chrono::milliseconds timeout) = 0;
  virtual std::uint64_t unix_millis() = 0;
};

class SystemClock : public Clock {
 public:
  void sleep_for(std::chrono::milliseconds duration) override;
  bool wait_for(OneShot& signal, std::chrono::milliseconds timeout) override;
  std::uint64_t unix_millis() override;
};

// The PNG of the frozen primary monitor, with the pixels it was made from so a completion need
// not decode it again.
struct StoredScreenshot {
  std::vector<std::uint8_t> png;
  std::optional<platform::RgbaImage> pixels;
};

// What one operation of the selection needs from around it.
struct OverlayEnv {
  platform::WindowHost& windows;
  Clock& clock;
  std::function<std::vector<MonitorInfo>()> list_monitors;
  std::function<CapturedFrame()> capture_fullscreen;
};

// The failure of a selection command; the text is the reply.
class SelectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names this area uses, from the back end's one table.
inline const std::string kMainWindow{vantorel::kMainWindow};
inline const std::string kAnnotationOverlayWindow{vantorel::kAnnotationOverlayWindow};
inline const std::string kStartRegionSelection{events::kStartRegionSelection};
inline const std::string kStartGifRegionSelection{events::kStartGifRegionSelection};
inline const std::string kStartVideoRegionSelection{events::kStartVideoRegionSelection};

// Long enough for a compositor's fade of a window to end on a busy machine.
inline constexpr std::chrono::milliseconds kHideDeadline{2500};
inline constexpr std::chrono::milliseconds kReadyWait{800};
inline constexpr std::chrono::milliseconds kWindowSettle{50};

enum class RecordingKind { Gif, Video };

class RegionSelection {
 public:
  // The three start commands: refuse while a selection runs, else set up the overlay.
  CaptureResult start(OverlayEnv& env, const std::string& event);
  void cancel(OverlayEnv& env);
  void reset();

  CaptureResult complete_region(OverlayEnv& env, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                std::uint32_t height, bool is_circle, const std::optional<std::vector<Point>>& lasso);
  RegionRect complete_recording_region(OverlayEnv& env, RecordingKind kind, const RegionRect& rect);

  // Read by tests and by the completion.
  bool capture_in_progress();
  bool has_screenshot();
  std::optional<SavedWindowState> saved_window_state();
  void store_screenshot(std::optional<StoredScreenshot> shot);

  std::uint64_t next_sid(Clock& clock);

 private:
  CaptureResult setup_overlay(OverlayEnv& env, const std::string& event);
  [[noreturn]] void fail_setup(OverlayEnv& env, const std::string& text);
  void restore_window(OverlayEnv& env);
  // Ends the selection and gives main back its ordinary stacking; false when there is no main.
  bool release_main_window(OverlayEnv& env);
  void cancel_selection(OverlayEnv& env);
  [[noreturn]] void fail_completion(OverlayEnv& env, const std::string& text);
  void set_in_progress(bool on);

  std::mutex progress_mutex_;
  bool capture_in_progress_ = false;
  std::mutex screenshot_mutex_;
  // Shared so a completion can read it without copying megabytes under the lock.
  std::shared_ptr<const StoredScreenshot> stored_screenshot_;
  std::mutex saved_mutex_;
  std::optional<SavedWindowState> saved_window_state_;
  std::atomic<std::uint64_t> sid_counter_{1};
};

// The process's one selection, shared by the commands.
RegionSelection& region_selection();

}  // namespace vantorel::overlay
