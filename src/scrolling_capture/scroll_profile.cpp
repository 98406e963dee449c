/*
 * Turns a window's process name and title into an application class, and the class into capture
 * settings. Both texts are lowered first, since the lists they are compared against are lower
 * case. Classes are tried in a fixed order and the first hit wins, so a title can outrank the
 * process name of a later class: xterm titled "cursor" counts as a code editor.
 */
#include "src/scrolling_capture/scroll_profile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <vector>

namespace vantorel::scrolling {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for most negative values, which UTF-8 bytes above 127 become where char
  // is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The words of an executable name without a ".exe" ending: "google-chrome" gives google, chrome.
std::vector<std::string> name_words(std::string name) {
  // Expects lower case; a name that is just ".exe" is kept whole.
  if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
  std::vector<std::string> words;
  std::string word;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is emptied before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool has_word(const std::vector<std::string>& words, std::initializer_list<std::string_view> names) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& w) { return std::find(names.begin(), names.end(), w) != names.end(); });
}

bool contains_any(const std::string& text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return text.find(p) != std::string::npos; });
}

}  // namespace

const char* app_class_name(ScrollAppClass c) {
  switch (c) {
    case ScrollAppClass::Browser:
      return "Browser";
    case ScrollAppClass::CodeEditor:
      return "CodeEditor";
    case ScrollAppClass::Chat:
      return "Chat";
    case ScrollAppClass::Terminal:
      return "Terminal";
    case ScrollAppClass::PdfViewer:
      return "PdfViewer";
    case ScrollAppClass::Other:
      return "Other";
  }
  return "Other";
}

ScrollAppClass classify_app(std::string_view process_name, std::string_view title) {
  const auto words = name_words(lower(process_name));
  const std::string t = lower(title);
  // Besides the names other systems use, the ones Linux desktops run under ("chromium", "xterm").
  if (has_word(words, {"chrome", "chromium", "firefox", "safari", "msedge", "brave", "arc", "opera", "vivaldi",
                       "librewolf", "waterfox", "epiphany"}) ||
      contains_any(t, {"\xE2\x80\x93 google chrome", "mozilla firefox", "microsoft edge"}))
    return ScrollAppClass::Browser;
  if (has_word(words, {"code", "codium", "cursor", "windsurf"}) ||
      contains_any(t, {"visual studio code", "cursor", "windsurf"}))
    return ScrollAppClass::CodeEditor;
  if (has_word(words, {"slack", "teams", "discord"}) || contains_any(t, {"slack", "teams", "discord"}))
    return ScrollAppClass::Chat;
  if (has_word(words, {"terminal", "windowsterminal", "cmd", "iterm", "xterm", "uxterm", "konsole", "kitty",
                       "alacritty", "urxvt", "tilix", "terminator"}) ||
      contains_any(t, {"terminal", "powershell", "command prompt"}))
    return ScrollAppClass::Terminal;
  // Tested last, so a process named chrome showing report.pdf has already returned Browser.
  if (has_word(words, {"acrobat", "foxit", "pdfxchange", "sumatrapdf"}) || t.find(".pdf") != std::string::npos ||
      t.ends_with("pdf"))
    return ScrollAppClass::PdfViewer;
  return ScrollAppClass::Other;
}

ScrollProfile profile_for(ScrollAppClass c) {
  ScrollProfile p;  // PdfViewer and Other keep the defaults
  switch (c) {
    case ScrollAppClass::Browser:
      p.scroll_delay_ms = 30;
      p.wheel_delta = -60;
      // With 35, find_overlap accepts up to 350 mismatching rows per 1000 compared, against 150
      // with the default 15.
      p.match_tolerance_pct = 35;
      p.max_misses = 40;
      p.max_stalls = 40;
      // Lets stitch_frame append an estimated strip when the overlap is missing or leaves too few
      // new rows.
      p.assume_scroll = true;
      p.unchanged_limit = 8;
      break;
    case ScrollAppClass::CodeEditor:
      // Keeps the band's bottom off the last rows: of 900 rows, it ends at row 870 at the latest.
      p.min_footer_rows = 30;
      p.probe_left_margin = 60;
      p.probe_right_margin = 20;
      break;
    case ScrollAppClass::Chat:
      p.min_footer_rows = 70;
      break;
    case ScrollAppClass::Terminal:
      p.scroll_delay_ms = 50;
      break;
    case ScrollAppClass::PdfViewer:
    case ScrollAppClass::Other:
      break;
  }
  return p;
}

std::uint32_t effective_max_scrolls(std::optional<std::uint32_t> max_scrolls) {
  if (!max_scrolls) return 400;
  // Fewer than 3 steps would end the loop before a band is detected, leaving no image; 0 and 2
  // both become 5.
  return std::max<std::uint32_t>(*max_scrolls, 5);
}

}  // namespace vantorel::scrolling
