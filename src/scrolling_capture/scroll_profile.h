#pragma once
// Tuning of a scrolling capture by the kind of application that owns the target window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::scrolling {

enum class ScrollAppClass { Browser, CodeEditor, Chat, Terminal, PdfViewer, Other };

const char* app_class_name(ScrollAppClass c);

// Rows and columns are pixels of the target's client area.
struct ScrollProfile {
  std::uint32_t scroll_delay_ms = 60;
  std::int32_t wheel_delta = -120;  // one wheel step; negative scrolls down
  std::uint32_t min_header_rows = 0;
  std::uint32_t min_footer_rows = 0;
  std::uint32_t probe_left_margin = 0;
  std::uint32_t probe_right_margin = 0;
  std::uint32_t match_tolerance_pct = 15;
  std::uint32_t max_misses = 20;
  std::uint32_t max_stalls = 20;
  bool assume_scroll = false;
  std::uint32_t unchanged_limit = 5;
};

// `process_name` is the executable's file name, `title` the window title; letter case is ignored.
// Process names match whole words of the name ("google-chrome" is a browser, "search" is not),
// titles match as substrings.
ScrollAppClass classify_app(std::string_view process_name, std::string_view title);

ScrollProfile profile_for(ScrollAppClass c);

// The step budget: absent means 400, a given value is raised to at least 5.
std::uint32_t effective_max_scrolls(std::optional<std::uint32_t> max_scrolls);

}  // namespace vantorel::scrolling
