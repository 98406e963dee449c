// Which windows are offered for a scrolling capture, and how their process is named.
#include "src/scrolling_capture/window_list.h"

#include <gtest/gtest.h>

#include "platform/fakes/fake_desktop_windows.h"

namespace vantorel::scrolling {
namespace {

// As built, this window passes the filter, so each case below is decided by the one property it
// changes. The capital in the file name makes the lower-casing of the process name visible.
platform::DesktopWindow window(std::int64_t id, std::string title, std::uint32_t w = 800, std::uint32_t h = 600) {
  platform::DesktopWindow d;
  d.id = id;
  d.viewable = true;
  d.title = std::move(title);
  d.client = platform::ScreenRect{10, 20, w, h};
  d.exe_path = "/usr/bin/Editor";
  return d;
}

TEST(WindowListTest, OffersOnlyShownTitledLargeNormalWindows) {
  platform::FakeDesktopWindows desktop;
  auto add = [&](platform::DesktopWindow d) { desktop.entries.push_back({std::move(d), nullptr, nullptr}); };
  add(window(1, "Front"));
  // A title of nothing but blanks counts as no title, while window 3 is offered and keeps its
  // padding.
  add(window(2, "   \t "));
  add(window(3, "  padded  "));
  // Each side counts, not the area: 1920 x 150 is refused although it covers more than the
  // accepted 200 x 200.
  add(window(4, "Wide strip", 1920, 150));
  add(window(5, "Just enough", 200, 200));
  auto hidden = window(6, "Hidden");
  hidden.viewable = false;
  add(hidden);
  auto minimized = window(7, "Minimised");
  minimized.minimized = true;
  add(minimized);
  auto palette = window(8, "Palette", 1200, 900);
  palette.tool = true;
  add(palette);
  // Without a client area the 300 x 300 frame is measured instead, so 9 is offered; 10 is given
  // neither and drops out.
  auto framed = window(9, "No client area");
  framed.client.reset();
  framed.frame = platform::ScreenRect{0, 0, 300, 300};
  add(framed);
  auto unreadable = window(10, "Nothing readable");
  unreadable.client.reset();
  add(unreadable);
  add(window(11, ""));

  std::vector<std::int64_t> ids;
  for (const auto& w : get_open_windows(desktop)) ids.push_back(w.hwnd);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 5, 9}));

  const auto padded = collect_window(window(3, "  padded  "));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->title, "  padded  ");
  EXPECT_EQ(padded->process_name, "editor");
  const nlohmann::json j = to_json(*padded);
  // at() throws on an absent key, so tab_index has to be present as null rather than left out.
  EXPECT_EQ(j.at("tab_index"), nullptr);
  EXPECT_EQ(j.at("width"), 800);
  EXPECT_EQ(j.at("hwnd"), 3);
}

TEST(WindowListTest, NamesWindowsWithoutAProcessByTheirClass) {
  struct Case {
    const char* class_name;
    const char* expected;
  };
  // Matching ignores case and finds the name inside a longer class. An unknown class is
  // lower-cased and cut to 24 characters before ".exe", as the 30-character last row shows.
  const Case cases[] = {
      {"", "window.exe"},
      {"Chrome_WidgetWin_1", "chrome.exe"},
      {"x_CHROME_RENDERWIDGETHOSTHWND", "chrome.exe"},
      {"MozillaWindowClass", "firefox.exe"},
      {"BraveBrowser", "brave.exe"},
      {"ApplicationFrameWindow", "msedge.exe"},
      {"AVeryLongWindowClassNameOf30Ch", "averylongwindowclassname.exe"},
  };
  for (const auto& c : cases) {
    platform::DesktopWindow d = window(1, "t");
    d.exe_path.clear();
    d.class_name = c.class_name;
    EXPECT_EQ(process_exe_name(d), c.expected) << c.class_name;
  }
}

TEST(WindowListTest, ClientAreaHasSidesOfAtLeastOne) {
  // Both zero sides are raised to 1 while the left edge stays at 10.
  auto d = window(1, "t", 0, 0);
  const auto r = client_rect_on_screen(d);
  EXPECT_EQ(r.width, 1u);
  EXPECT_EQ(r.height, 1u);
  EXPECT_EQ(r.x, 10);
}

}  // namespace
}  // namespace vantorel::scrolling
