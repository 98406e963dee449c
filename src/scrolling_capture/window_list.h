#pragma once
// The windows offered for a scrolling capture: shown, not minimised, not tool windows, titled
// and at least 200 x 200 pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/desktop_windows.h"

namespace vantorel::scrolling {

struct OpenWindowInfo {
  std::int64_t hwnd = 0;
  std::string title;  // as the window reports it, blanks kept
  std::string process_name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<std::int32_t> tab_index;  // never set: no window is split into tabs
};

nlohmann::ordered_json to_json(const OpenWindowInfo& w);

// The lower-cased file name of the window's executable, else a name made from its class.
std::string process_exe_name(const platform::DesktopWindow& w);
std::string exe_name_from_class(const std::string& class_name);

// The client area, each side at least 1; throws std::runtime_error when the server gave none.
platform::ScreenRect client_rect_on_screen(const platform::DesktopWindow& w);

std::optional<OpenWindowInfo> collect_window(const platform::DesktopWindow& w);

std::vector<OpenWindowInfo> get_open_windows(platform::DesktopWindows& desktop);

}  // namespace vantorel::scrolling
