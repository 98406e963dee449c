#pragma once
// The part of a window's monitor that docks and panels leave free.
#include <optional>
#include <string>

namespace vantorel::platform {

struct WorkArea {
  // Logical pixels, in the same coordinates as WindowHost positions.
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class WorkAreaQuery {
 public:
  virtual ~WorkAreaQuery() = default;
  // The work area of the monitor nearest to the window; nothing when it cannot be read.
  virtual std::optional<WorkArea> work_area_of(const std::string& label) = 0;
  // A window manager runs that keeps windows in a maximised state of its own
  // (_NET_WM_STATE_MAXIMIZED_*): a window that asks for it gets the work area and can be
  // restored, while one that asks for a monitor-sized geometry may be taken for full screen.
  virtual bool window_manager_maximizes() = 0;
  // The window manager takes an undecorated window of a monitor's size for a full-screen one
  // (mutter does), so such a geometry must never be asked for.
  virtual bool monitor_size_means_full_screen() = 0;
};

}  // namespace vantorel::platform
