// Leaving windows out of screen grabs: X11 has no per-window exclusion, so excluded windows leave
// the screen while a grab that they would appear in is made. They are parked rather than unmapped,
// which compositors would animate, and the grab waits until the screen shows what lay below them,
// and below any window of ours hidden a moment before.
#include "platform/linux/gtk_shell_impl.h"
#include "platform/linux/x11_repaint_watch.h"
#include "platform/log_sink.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vantorel::platform {

namespace {

// A window hidden this recently may still be fading out under a compositor.
constexpr gint64 kRecentlyHiddenUs = 1'500'000;
// Reached only when the compositor is starved of the processor: a grab that shows our window
// half faded is worse than one that comes late.
constexpr auto kLeaveDeadline = std::chrono::milliseconds(2500);

ScreenRect bounding(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const std::int64_t right = std::max<std::int64_t>(a.x + std::int64_t{a.width}, b.x + std::int64_t{b.width});
  const std::int64_t bottom = std::max<std::int64_t>(a.y + std::int64_t{a.height}, b.y + std::int64_t{b.height});
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::uint32_t>(right - left),
          static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace

void GtkShell::set_excluded_from_capture_impl(const std::string& label, bool excluded) {
  impl_->get(label).excluded_from_capture = excluded;
}

std::function<void()> GtkShell::withdraw_excluded(const ScreenRect& area) {
  using Clock = std::chrono::steady_clock;
  struct Withdrawn {
    std::string label;
    int x, y;
  };
  std::vector<Withdrawn> withdrawn;
  std::vector<std::string> leaving;  // withdrawn now, or hidden a moment ago
  std::optional<ScreenRect> repaint_area;
  // Follows the compositor from before anything leaves, so that no repaint is missed.
  std::unique_ptr<x11::RepaintWatch> repaints;
  Clock::time_point withdrawn_at{};
  try {
    run_on_ui([&] {
      const gint64 now = g_get_monotonic_time();
      for (auto& [label, w] : impl_->windows) {
        const bool shown = gtk_widget_get_visible(w.window) && !w.parked;
        if (!shown) {
          // Hidden by its page just before this grab, perhaps still fading out.
          if (w.hidden_at_us != 0 && now - w.hidden_at_us < kRecentlyHiddenUs && w.last_on_screen &&
              intersect(*w.last_on_screen, area).width != 0) {
            leaving.push_back(label);
            repaint_area = repaint_area ? bounding(*repaint_area, *w.last_on_screen) : *w.last_on_screen;
          }
          continue;
        }
        if (!w.excluded_from_capture) continue;
        GdkWindow* gdk = gtk_widget_get_window(w.window);
        if (gdk == nullptr || !gdk_window_is_viewable(gdk)) continue;
        Impl::note_on_screen(w);
        // Every shown excluded window leaves, wherever GTK last saw it: under load its idea of a
        // window's place lags behind a move, and a window left up by that went into the grab.
        if (!w.last_on_screen) continue;
        if (!repaints) {
          repaints = std::make_unique<x11::RepaintWatch>();
          withdrawn_at = Clock::now();
        }
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(w.window), &x, &y);
        impl_->park(w);
        withdrawn.push_back({label, x, y});
        leaving.push_back(label);
        repaint_area = repaint_area ? bounding(*repaint_area, *w.last_on_screen) : *w.last_on_screen;
      }
      if (!withdrawn.empty()) gdk_display_flush(gdk_display_get_default());
    });
  } catch (const UiLoopEnded&) {
    return {};  // no window is on the screen any more
  } catch (const std::exception& e) {
    // The grab goes ahead: a window in the picture is better than no picture.
    log_line("WARN", std::string("[capture] excluded windows could not be withdrawn: ") + e.what());
    return {};
  }
  if (leaving.empty()) return {};
  if (!repaints) repaints = std::make_unique<x11::RepaintWatch>();
  const auto deadline = Clock::now() + kLeaveDeadline;
  try {
    for (;;) {
      bool all_gone = true;
      run_on_ui([&] {
        for (const auto& label : leaving) {
          auto it = impl_->windows.find(label);
          if (it != impl_->windows.end() && !impl_->left_screen(it->second)) all_gone = false;
        }
      });
      repaints->poll();
      if (all_gone || Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } catch (const UiLoopEnded&) {
  }
  // A window withdrawn now must be seen gone from the compositor's picture; one hidden a moment
  // ago may have gone already.
  const bool changed = !withdrawn.empty();
  if (!repaints->settle(changed ? bounding(*repaint_area, area) : *repaint_area, changed ? withdrawn_at : Clock::now(),
                        deadline, changed))
    log_line("WARN", "[capture] the screen was still changing where our windows were; grabbing anyway");
  if (withdrawn.empty()) return {};
  // Waited for, so that a capture answers only once its windows are back.
  return [this, withdrawn] {
    try {
      run_on_ui([&] {
        for (const auto& w : withdrawn) {
          auto it = impl_->windows.find(w.label);
          if (it != impl_->windows.end()) impl_->unpark(it->second, w.x, w.y);
        }
      });
    } catch (const UiLoopEnded&) {
    } catch (const std::exception& e) {
      log_line("WARN", std::string("[capture] withdrawn windows could not be shown again: ") + e.what());
    }
  };
}

bool GtkShell::excluded_from_capture_impl(const std::string& label) { return impl_->get(label).excluded_from_capture; }

}  // namespace vantorel::platform
