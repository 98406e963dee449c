#include "src/overlay/region_selection.h"
#include "src/overlay/window_ops.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "src/core/text.h"
#include "src/core/log.h"

namespace vantorel::overlay {

void OneShot::signal() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

bool OneShot::signalled() {
  std::lock_guard lock(mutex_);
  return set_;
}

bool OneShot::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return set_; });
}

void SystemClock::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

bool SystemClock::wait_for(OneShot& signal, std::chrono::milliseconds timeout) { return signal.wait_for(timeout); }

std::uint64_t SystemClock::unix_millis() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  if (now.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

void log_sid(std::string_view level, std::uint64_t sid, const std::string& message) {
  write_log(level, cat("[capture.overlay] [sid=", sid, "] ", message));
}

void log_overlay(std::string_view level, const std::string& message) {
  write_log(level, "[capture.overlay] " + message);
}

// The shell takes logical sizes; the selection works in physical pixels.
double main_scale(OverlayEnv& env) {
  try {
    const double s = env.windows.scale_factor(kMainWindow);
    return s > 0 ? s : 1.0;
  } catch (const std::exception& e) {
    log_overlay("WARN", std::string("the scale of main is unknown, 1 is assumed: ") + e.what());
    return 1.0;
  }
}

void emit_quietly(OverlayEnv& env, const std::string& event, const nlohmann::ordered_json& payload) {
  quietly([&] { env.windows.emit(event, payload); });
}

}  // namespace

std::uint64_t RegionSelection::next_sid(Clock& clock) {
  const std::uint64_t value = sid_counter_.fetch_add(1);
  const std::uint64_t now = clock.unix_millis();
  return now == 0 ? value : value ^ now;
}

bool RegionSelection::capture_in_progress() {
  std::lock_guard lock(progress_mutex_);
  return capture_in_progress_;
}

void RegionSelection::set_in_progress(bool on) {
  std::lock_guard lock(progress_mutex_);
  capture_in_progress_ = on;
}

bool RegionSelection::has_screenshot() {
  std::lock_guard lock(screenshot_mutex_);
  return stored_screenshot_ != nullptr;
}

void RegionSelection::store_screenshot(std::optional<StoredScreenshot> shot) {
  std::lock_guard lock(screenshot_mutex_);
  stored_screenshot_ = shot ? std::make_shared<const StoredScreenshot>(std::move(*shot)) : nullptr;
}

std::optional<SavedWindowState> RegionSelection::saved_window_state() {
  std::lock_guard lock(saved_mutex_);
  return saved_window_state_;
}

CaptureResult RegionSelection::start(OverlayEnv& env, const std::string& event) {
  bool already_running = false;
  {
    std::lock_guard lock(progress_mutex_);
    already_running = capture_in_progress_;
    capture_in_progress_ = true;
  }
  if (already_running) {
    // The running selection stays as it is; its overlay comes to the front. Showing waits for the
    // UI thread, which may itself be waiting for the flag (a reset): never with the lock held.
    quietly([&] { env.windows.show(kMainWindow); });
    quietly([&] { env.windows.set_focus(kMainWindow); });
    throw SelectionError("Capture already in progress");
  }
  return setup_overlay(env, event);
}

CaptureResult RegionSelection::setup_overlay(OverlayEnv& env, const std::string& event) {
  const std::uint64_t sid = next_sid(env.clock);
  log_sid("INFO", sid, "setup_overlay start event=" + event);
  log_sid("INFO", sid, "inner start event=" + event);

  std::optional<MonitorInfo> primary;
  std::vector<MonitorInfo> monitors;
  try {
    monitors = env.list_monitors();
    for (const auto& m : monitors) {
      if (m.is_primary) {
        primary = m;
        break;
      }
    }
  } catch (const std::exception& e) {
    write_log("ERROR", std::string("Listing the monitors failed: ") + e.what());
  }
  if (!primary) {
    write_log("ERROR", "No primary monitor found");
    fail_setup(env, "No primary monitor found");
  }

  write_log("INFO", "Hiding main window for capture");
  bool was_shown = false;
  if (main_exists(env)) {
    bool shown = true;
    quietly([&] { shown = env.windows.is_visible(kMainWindow); });
    bool maximized = false;
    quietly([&] { maximized = env.windows.is_maximized(kMainWindow); });
    try {
      const auto size = env.windows.inner_size(kMainWindow);
      const double scale = main_scale(env);
      const SavedWindowState state{static_cast<std::uint32_t>(size.width * scale + 0.5),
                                   static_cast<std::uint32_t>(size.height * scale + 0.5), maximized};
      {
        std::lock_guard lock(saved_mutex_);
        saved_window_state_ = state;
      }
      write_log("INFO", cat("Saved window state: ", state.width, "x", state.height, ", maximized: ", state.maximized));
    } catch (const std::exception& e) {
      // An earlier saved state stays in place.
      log_overlay("WARN", std::string("the window size could not be read: ") + e.what());
    }
    if (maximized) quietly([&] { env.windows.unmaximize(kMainWindow); });
    // Parked, not hidden: a compositing window manager would fade or zoom an unmapped window out
    // (and the grab would catch it on its way) and map it again with an animation in front of
    // the frozen screen.
    quietly([&] { env.windows.park(kMainWindow); });
    // Also when the page hid it a moment ago: a compositor may still be fading it out.
    {
      // The grab must not see main: it waits until main has left the screen, never longer than
      // the deadline (a window manager that never answers still gets its screenshot).
      bool gone = false;
      quietly([&] { gone = env.windows.wait_until_hidden(kMainWindow, kHideDeadline); });
      if (!gone) log_overlay("WARN", "main was still on the screen at the deadline; capturing anyway");
    }
    was_shown = shown;
  }

  write_log("INFO", "Calling capture_fullscreen");
  CapturedFrame frame;
  try {
    frame = env.capture_fullscreen();
  } catch (const std::exception& e) {
    fail_setup(env, e.what());
  }
  write_log("INFO", cat("Capture successful: ", frame.result.width, "x", frame.result.height));
  store_screenshot(StoredScreenshot{std::move(frame.png), std::move(frame.pixels)});

  if (main_exists(env)) {
    const double scale = main_scale(env);
    quietly([&] { env.windows.set_decorations(kMainWindow, false); });
    quietly([&] { env.windows.set_always_on_top(kMainWindow, true); });
    // The page draws the new frozen screen in a window that is mapped but parked, where nobody
    // sees it: a hidden page gets no animation frames, so its ready answer waited for the page's
    // fallback timer, and the map and the first paint after it came on top. Bringing it up is
    // now a move onto the monitor.
    quietly([&] { env.windows.set_size(kMainWindow, {primary->width / scale, primary->height / scale}); });
    quietly([&] { env.windows.show(kMainWindow); });
    // Mapped just now: the window manager may have placed it on a monitor after all, and a
    // compositor fades it in; both are over before it is brought up.
    if (!was_shown) quietly([&] { env.windows.wait_until_hidden(kMainWindow, kHideDeadline); });

    // Registered before anything is emitted, so an answer cannot slip past.
    const bool wants_ready = event == kStartRegionSelection;
    // Shared with the listener: a late event may still reach it while it is being removed.
    auto ready = std::make_shared<OneShot>();
    std::optional<platform::ListenerId> listener;
    if (wants_ready) {
      quietly([&] {
        listener = env.windows.listen(std::string(events::kRegionSelectionReady),
                                      [ready](const nlohmann::json&) { ready->signal(); });
      });
    }

    write_log("INFO", "Emitting " + event + " event");
    emit_quietly(env, event,
                 {{"data", frame.result.data}, {"width", frame.result.width}, {"height", frame.result.height}});

    if (wants_ready) {
      env.clock.wait_for(*ready, kReadyWait);  // running out of time is not an error
      if (listener) quietly([&] { env.windows.unlisten(*listener); });
    }

    quietly([&] {
      if (env.windows.exists(kAnnotationOverlayWindow)) env.windows.hide(kAnnotationOverlayWindow);
    });

    write_log("INFO", "Showing overlay window");
    quietly([&] { env.windows.unpark(kMainWindow, {primary->x / scale, primary->y / scale}); });
    quietly([&] { env.windows.show(kMainWindow); });
    quietly([&] { env.windows.set_focus(kMainWindow); });
    emit_quietly(env, std::string(events::kRegionSelectionShown), nullptr);
    env.clock.sleep_for(kWindowSettle);
    quietly([&] { env.windows.set_focus(kMainWindow); });
  }

  log_sid("INFO", sid, "setup_overlay success");
  return frame.result;
}

void RegionSelection::fail_setup(OverlayEnv& env, const std::string& text) {
  const std::uint64_t sid = next_sid(env.clock);
  log_sid("ERROR", sid, "fail_overlay_setup: " + text);
  set_in_progress(false);
  store_screenshot(std::nullopt);
  restore_window(env);
  if (main_exists(env)) {
    env.clock.sleep_for(kWindowSettle);
    emit_quietly(env, std::string(events::kRegionCaptureCancelled), nullptr);
  }
  throw SelectionError(text);
}

void RegionSelection::restore_window(OverlayEnv& env) {
  if (!main_exists(env)) return;
  // A set-up that failed may have left it parked.
  quietly([&] { env.windows.unpark(kMainWindow, {0, 0}); });
  quietly([&] { env.windows.set_always_on_top(kMainWindow, false); });
  quietly([&] { env.windows.set_decorations(kMainWindow, false); });
  std::optional<SavedWindowState> saved;
  {
    std::lock_guard lock(saved_mutex_);
    saved = std::move(saved_window_state_);
    saved_window_state_.reset();
  }
  if (!saved) {
    log_overlay("WARN", "restore_window: no saved state");
  } else {
    log_overlay("INFO", cat("restore_window ", saved->width, "x", saved->height, " maximized=", saved->maximized));
    if (saved->maximized) {
      quietly([&] { env.windows.maximize(kMainWindow); });
    } else {
      const double scale = main_scale(env);
      quietly([&] { env.windows.set_size(kMainWindow, {saved->width / scale, saved->height / scale}); });
      quietly([&] { env.windows.center(kMainWindow); });
    }
  }
  env.clock.sleep_for(kWindowSettle);
  quietly([&] { env.windows.show(kMainWindow); });
  quietly([&] { env.windows.set_focus(kMainWindow); });
}

void RegionSelection::cancel_selection(OverlayEnv& env) {
  write_log("INFO", "Cancelling region capture");
  store_screenshot(std::nullopt);
  set_in_progress(false);
  restore_window(env);
  if (main_exists(env)) {
    env.clock.sleep_for(kWindowSettle);
    emit_quietly(env, std::string(events::kRegionCaptureCancelled), nullptr);
  }
}

void RegionSelection::cancel(OverlayEnv& env) { cancel_selection(env); }

void RegionSelection::reset() {
  set_in_progress(false);
  store_screenshot(std::nullopt);
  std::lock_guard lock(saved_mutex_);
  saved_window_state_.reset();
}

RegionSelection& region_selection() {
  static RegionSelection selection;
  return selection;
}

}  // namespace vantorel::overlay
