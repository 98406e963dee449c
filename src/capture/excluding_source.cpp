/*
 * Wraps a screen so that each grab first withdraws the excluded windows in the grabbed rectangle
 * and restores them once the grab ends. A guard object brackets the call to the wrapped screen,
 * while queries about monitors, scale, bounds and the fast path pass straight through. The wrapper
 * shares ownership of the screen but only refers to the exclusion.
 */
#include "src/capture/excluding_source.h"

#include <utility>

namespace vantorel::capture {
namespace {

// Puts the withdrawn windows back when the grab is over, however it ends.
class Withdrawn {
 public:
  Withdrawn(platform::CaptureExclusion& exclusion, const platform::ScreenRect& area)
      : restore_(exclusion.withdraw_excluded(area)) {}
  ~Withdrawn() {
    // Calling an empty std::function would throw, and a throw from a destructor ends the process.
    if (restore_) restore_();
  }
  // A copy would run the restore function a second time.
  Withdrawn(const Withdrawn&) = delete;
  Withdrawn& operator=(const Withdrawn&) = delete;

 private:
  std::function<void()> restore_;
};

class ExcludingSource final : public platform::ScreenSource {
 public:
  ExcludingSource(std::shared_ptr<platform::ScreenSource> screen, platform::CaptureExclusion& exclusion)
      : screen_(std::move(screen)), exclusion_(exclusion) {}

  std::vector<platform::ScreenMonitor> monitors() override { return screen_->monitors(); }
  double scale_factor() override { return screen_->scale_factor(); }
  platform::ScreenRect bounds() override { return screen_->bounds(); }
  bool fast_path_available() override { return screen_->fast_path_available(); }

  platform::RgbaImage grab_fast(const platform::ScreenRect& rect, std::stop_token stop) override {
    // Must be a named variable: a temporary would be destroyed at the end of its statement,
    // putting the windows back before the grab.
    Withdrawn withdrawn(exclusion_, rect);
    return screen_->grab_fast(rect, std::move(stop));
  }
  platform::RgbaImage grab_plain(const platform::ScreenRect& rect) override {
    Withdrawn withdrawn(exclusion_, rect);
    return screen_->grab_plain(rect);
  }

 private:
  std::shared_ptr<platform::ScreenSource> screen_;
  platform::CaptureExclusion& exclusion_;
};

}  // namespace

std::shared_ptr<platform::ScreenSource> excluding_windows(std::shared_ptr<platform::ScreenSource> screen,
                                                          platform::CaptureExclusion& exclusion) {
  return std::make_shared<ExcludingSource>(std::move(screen), exclusion);
}

}  // namespace vantorel::capture
