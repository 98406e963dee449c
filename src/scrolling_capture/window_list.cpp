/*
 * Turns the desktop's window list into the records offered for capture. Each window goes through
 * collect_window, which drops the unsuitable ones and measures and names the rest; those that pass
 * keep the order of the desktop list. The process name comes from the executable's path or,
 * without one, from a guess based on the window class.
 */
#include "src/scrolling_capture/window_list.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vantorel::scrolling {
namespace {

constexpr std::int32_t kMinSide = 200;
constexpr std::size_t kClassNameChars = 24;

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// of non-ASCII text can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

nlohmann::ordered_json to_json(const OpenWindowInfo& w) {
  nlohmann::ordered_json j;
  j["hwnd"] = w.hwnd;
  j["title"] = w.title;
  j["process_name"] = w.process_name;
  j["width"] = w.width;
  j["height"] = w.height;
  // The key is written even when there is no value, as JSON null, so readers can rely on it being
  // present.
  j["tab_index"] = w.tab_index ? nlohmann::ordered_json(*w.tab_index) : nlohmann::ordered_json(nullptr);
  return j;
}

// The first match wins, so a class containing both "chrome_widget" and "brave" gives chrome.exe.
// An unknown class is lower-cased and cut to 24 bytes before the suffix: "XTerm" gives
// "xterm.exe".
std::string exe_name_from_class(const std::string& class_name) {
  if (class_name.empty()) return "window.exe";
  const std::string c = lower(class_name);
  if (c.find("chrome_widget") != std::string::npos || c.find("chrome_renderwidget") != std::string::npos)
    return "chrome.exe";
  if (c.find("mozilla") != std::string::npos) return "firefox.exe";
  if (c.find("brave") != std::string::npos) return "brave.exe";
  if (c.find("applicationframewindow") != std::string::npos) return "msedge.exe";
  return c.substr(0, kClassNameChars) + ".exe";
}

std::string process_exe_name(const platform::DesktopWindow& w) {
  if (w.exe_path.empty()) return exe_name_from_class(w.class_name);
  // Only the part after the last slash is kept, and no suffix is added: "/opt/App/Viewer" gives
  // "viewer".
  const auto slash = w.exe_path.find_last_of('/');
  return lower(slash == std::string::npos ? w.exe_path : w.exe_path.substr(slash + 1));
}

platform::ScreenRect client_rect_on_screen(const platform::DesktopWindow& w) {
  if (!w.client) throw std::runtime_error("Could not read the window's client area");
  platform::ScreenRect r = *w.client;
  r.width = std::max<std::uint32_t>(r.width, 1);
  r.height = std::max<std::uint32_t>(r.height, 1);
  return r;
}

std::optional<OpenWindowInfo> collect_window(const platform::DesktopWindow& w) {
  if (!w.viewable || w.minimized || w.tool) return std::nullopt;
  if (w.title.empty() || blank(w.title)) return std::nullopt;
  // The client area is preferred; the outer frame stands in when it is absent, and a window with
  // neither is dropped.
  std::optional<platform::ScreenRect> size = w.client ? w.client : w.frame;
  if (!size) return std::nullopt;
  // Capped before the cast, because a side above INT32_MAX would turn negative and fail the
  // minimum-side test.
  const auto clamp = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX)); };
  const std::int32_t width = clamp(std::max<std::uint32_t>(size->width, 1));
  const std::int32_t height = clamp(std::max<std::uint32_t>(size->height, 1));
  if (width < kMinSide || height < kMinSide) return std::nullopt;
  return OpenWindowInfo{w.id, w.title, process_exe_name(w), width, height, std::nullopt};
}

std::vector<OpenWindowInfo> get_open_windows(platform::DesktopWindows& desktop) {
  std::vector<OpenWindowInfo> out;
  for (const auto& w : desktop.list())
    if (auto info = collect_window(w)) out.push_back(std::move(*info));
  return out;
}

}  // namespace vantorel::scrolling
