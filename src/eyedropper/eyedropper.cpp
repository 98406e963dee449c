#include "src/eyedropper/eyedropper.h"

#include <future>

#include "src/eyedropper/colour.h"
#include "src/eyedropper/sampler.h"
#include "src/core/quietly.h"
#include "src/core/log.h"

namespace vantorel::eyedropper {
namespace {

const std::string kMain{kMainWindow};

bool exists(platform::WindowHost& w, const std::string& label) {
  try {
    return w.exists(label);
  } catch (const std::exception& e) {
    write_log("WARN", "[eyedropper] " + label + " could not be looked up: " + e.what());
    return false;
  }
}

}  // namespace

Eyedropper::Eyedropper(EyedropperServices services) : s_(std::move(services)) {}

Eyedropper::~Eyedropper() {
  std::vector<Helper> helpers;
  {
    std::lock_guard lock(mutex_);
    helpers.swap(helpers_);
  }
  for (auto& h : helpers) h.thread.request_stop();
  cv_.notify_all();
  helpers.clear();  // joins
}

void Eyedropper::spawn(std::function<void(std::stop_token)> fn) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::vector<Helper> finished;
  std::lock_guard lock(mutex_);
  // Helpers that have ended are joined here, so the list stays as short as the toasts alive.
  for (auto it = helpers_.begin(); it != helpers_.end();) {
    if (it->done->load()) {
      finished.push_back(std::move(*it));
      it = helpers_.erase(it);
    } else {
      ++it;
    }
  }
  helpers_.push_back({done, std::jthread([fn = std::move(fn), done](std::stop_token stop) {
                        fn(stop);
                        done->store(true);
                      })});
}

bool Eyedropper::wait(std::stop_token stop, std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

std::optional<std::string> Eyedropper::pick() {
  if (active_.exchange(true)) throw EyedropperError("Eyedropper already active");
  std::optional<std::string> colour, error;
  run_pick(
      [&](std::optional<std::string> c, std::optional<std::string> e) {
        colour = std::move(c);
        error = std::move(e);
      },
      {});
  if (error) throw EyedropperError(*error);
  return colour;
}

void Eyedropper::start_pick(Answer answer) {
  if (active_.exchange(true)) throw EyedropperError("Eyedropper already active");
  try {
    spawn([this, answer = std::move(answer)](std::stop_token stop) { run_pick(answer, stop); });
  } catch (...) {
    active_ = false;
    throw;
  }
}

void Eyedropper::run_pick(const Answer& tell, std::stop_token stop) {
  platform::WindowHost& w = s_.windows;
  if (exists(w, kMain)) quietly([&] { w.hide(kMain); });
  std::this_thread::sleep_for(s_.timings.hide_main);

  double scale = 1.0;
  bool magnifier = false;
  try {
    const auto o = platform::WindowOptions::floating(
        {.url = "eyedropper.html", .title = "Eyedropper", .width = kMagnifierWidth, .height = kMagnifierHeight});
    w.create_window(kMagnifierLabel, o);
    magnifier = true;
    // A window that cannot be resized takes its page's natural size unless told its own.
    quietly([&] { w.set_size(kMagnifierLabel, {kMagnifierWidth, kMagnifierHeight}); });
    quietly([&] { w.set_background_color(kMagnifierLabel, 26, 26, 46, 255); });
    quietly([&] { w.set_ignore_cursor_events(kMagnifierLabel, true); });
    quietly([&] { scale = std::max(w.scale_factor(kMagnifierLabel), 1.0); });
  } catch (const std::exception& e) {
    // The pick goes on without a magnifier.
    write_log("WARN", std::string("[eyedropper] the magnifier could not be opened: ") + e.what());
  }

  std::promise<std::optional<std::string>> answer;
  auto answered = answer.get_future();
  std::thread sampler([&, magnifier, scale] {
    try {
      auto pointer = s_.open_pointer();
      SamplerIo io{*pointer,
                   [&] {
                     if (magnifier) quietly([&] { w.show(kMagnifierLabel); });
                   },
                   [&](Placement p) {
                     if (magnifier) quietly([&] { w.set_position(kMagnifierLabel, {p.x / scale, p.y / scale}); });
                   },
                   [&](const std::string& script) {
                     if (magnifier) quietly([&] { w.eval(kMagnifierLabel, script); });
                   },
                   s_.sampler_sleep,
                   static_cast<std::uint32_t>(round_half_away(kMagnifierWidth * scale)),
                   static_cast<std::uint32_t>(round_half_away(kMagnifierHeight * scale)),
                   nullptr};
      if (magnifier) {
        // Placed by the size the window really has, in physical pixels, never less than asked.
        io.measure_magnifier = [&w, scale, fallback = std::make_pair(io.magnifier_width, io.magnifier_height)] {
          auto size = fallback;
          quietly([&] {
            const platform::LogicalSize s = w.inner_size(kMagnifierLabel);
            size.first = std::max(size.first, static_cast<std::uint32_t>(round_half_away(s.width * scale)));
            size.second = std::max(size.second, static_cast<std::uint32_t>(round_half_away(s.height * scale)));
          });
          return size;
        };
      }
      answer.set_value(run_sampler(io));
    } catch (...) {
      answer.set_exception(std::current_exception());
    }
  });
  std::optional<std::string> colour;
  try {
    colour = answered.get();
  } catch (const std::exception& e) {
    sampler.join();
    cleanup();
    tell(std::nullopt, std::string("Eyedropper channel error: ") + e.what());
    return;
  }
  sampler.join();

  if (!colour) {
    cleanup();
    tell(std::nullopt, std::nullopt);
    return;
  }
  quietly([&] { s_.clipboard.write_text(*colour); });
  if (exists(w, kMagnifierLabel)) quietly([&] { w.eval(kMagnifierLabel, copied_script(*colour)); });
  show_toast(*colour);
  // The magnifier shows "copied" a moment longer; the answer comes once the windows are back, so
  // a pick asked for right after it finds the picker free.
  wait(stop, s_.timings.confirmation);
  cleanup();
  tell(colour, std::nullopt);
}

void Eyedropper::show_toast(const std::string& colour) {
  platform::WindowHost& w = s_.windows;
  // A new generation first: from here on no earlier closer or pusher touches the toast window.
  std::uint64_t generation = 0;
  {
    std::unique_lock lock(mutex_);
    generation = ++toast_generation_;
    // A closer already closing the older toast finishes first, so it cannot close the new one.
    cv_.wait(lock, [this] { return !toast_closing_; });
  }
  if (exists(w, kToastLabel)) quietly([&] { w.close(kToastLabel); });
  std::optional<platform::ScreenMonitor> monitor;
  double scale = 1.0;
  try {
    if (s_.screen) {
      monitor = platform::primary_monitor(s_.screen->monitors());
      scale = s_.screen->scale_factor();
    }
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[eyedropper] no toast: the primary monitor is unknown: ") + e.what());
    monitor.reset();
  }
  if (!monitor || scale <= 0) return;
  const platform::ScreenRect g = toast_geometry(*monitor, scale);
  try {
    const auto o = platform::WindowOptions::floating({.url = toast_page(colour),
                                                      .title = kToastLabel,
                                                      .width = g.width / scale,
                                                      .height = g.height / scale,
                                                      .transparent = true});
    w.create_window(kToastLabel, o);
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[eyedropper] the toast could not be opened: ") + e.what());
    return;
  }
  quietly([&] { w.set_background_color(kToastLabel, 0, 0, 0, 0); });
  quietly([&] { w.set_ignore_cursor_events(kToastLabel, true); });
  quietly([&] { w.set_position(kToastLabel, {g.x / scale, g.y / scale}); });
  quietly([&] { w.set_size(kToastLabel, {g.width / scale, g.height / scale}); });
  quietly([&] { w.show(kToastLabel); });

  const std::string script = toast_script(colour);
  spawn([this, script, generation](std::stop_token stop) {
    // The page publishes window.t only once it has loaded; until then the guarded call does nothing.
    for (int i = 0; i < s_.timings.toast_pushes && !stop.stop_requested(); ++i) {
      {
        std::lock_guard lock(mutex_);
        if (toast_generation_ != generation) return;
      }
      if (!exists(s_.windows, kToastLabel)) return;
      quietly([&] { s_.windows.eval(kToastLabel, script); });
      if (!wait(stop, s_.timings.toast_push_interval)) return;
    }
  });
  // Each toast is closed by its own closer only: an earlier pick's closer leaves a newer toast be.
  // The lock is never held across the round trips to the UI thread: the closer claims the close
  // under it, closes without it, and a newer toast waits for the claim to end.
  spawn([this, generation](std::stop_token stop) {
    if (!wait(stop, s_.timings.toast_life)) return;
    {
      std::lock_guard lock(mutex_);
      if (toast_generation_ != generation) return;
      toast_closing_ = true;
    }
    if (exists(s_.windows, kToastLabel)) quietly([&] { s_.windows.close(kToastLabel); });
    {
      std::lock_guard lock(mutex_);
      toast_closing_ = false;
    }
    cv_.notify_all();
  });
}

void Eyedropper::cleanup() {
  platform::WindowHost& w = s_.windows;
  if (exists(w, kMagnifierLabel)) quietly([&] { w.close(kMagnifierLabel); });
  active_ = false;
  if (exists(w, kMain)) {
    quietly([&] { w.show(kMain); });
    quietly([&] { w.set_focus(kMain); });
  }
}

}  // namespace vantorel::eyedropper
