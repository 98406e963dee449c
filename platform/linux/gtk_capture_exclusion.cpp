// Leaving windows out of screen grabs: X11 has no per-window exclusion, so excluded windows leave
// the screen while a grab that they would appear in is made.
#include "platform/linux/gtk_shell_impl.h"
#include "platform/log_sink.h"

#include <chrono>
#include <string>
#include <thread>

namespace vantorel::platform {

void GtkShell::set_excluded_from_capture_impl(const std::string& label, bool excluded) {
  impl_->get(label).excluded_from_capture = excluded;
}

std::function<void()> GtkShell::withdraw_excluded(const ScreenRect& area) {
  // Long enough for the windows below to repaint what the withdrawn ones covered.
  constexpr auto kRepaintSettle = std::chrono::milliseconds(50);
  std::vector<GdkWindow*> withdrawn;
  try {
    run_on_ui([&] {
      for (auto& [label, w] : impl_->windows) {
        if (!w.excluded_from_capture || !gtk_widget_get_visible(w.window)) continue;
        GdkWindow* gdk = gtk_widget_get_window(w.window);
        if (gdk == nullptr || !gdk_window_is_viewable(gdk)) continue;
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk, &frame);
        const int scale = gdk_window_get_scale_factor(gdk);
        const ScreenRect on_screen{frame.x * scale, frame.y * scale, static_cast<std::uint32_t>(frame.width * scale),
                                   static_cast<std::uint32_t>(frame.height * scale)};
        if (intersect(on_screen, area).width == 0) continue;
        g_object_ref(gdk);
        gdk_window_hide(gdk);
        withdrawn.push_back(gdk);
      }
      if (!withdrawn.empty()) gdk_display_sync(gdk_display_get_default());
    });
  } catch (const UiLoopEnded&) {
    return {};  // no window is on the screen any more
  } catch (const std::exception& e) {
    // The grab goes ahead: a window in the picture is better than no picture.
    log_line("WARN", std::string("[capture] excluded windows could not be withdrawn: ") + e.what());
    return {};
  }
  if (withdrawn.empty()) return {};
  std::this_thread::sleep_for(kRepaintSettle);
  // Waited for, so that a capture answers only once its windows are back.
  return [this, withdrawn] {
    try {
      run_on_ui([&] {
        for (GdkWindow* gdk : withdrawn) {
          gdk_window_show_unraised(gdk);
          g_object_unref(gdk);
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
