// Which profile a target gets from its executable name and title.
#include "src/scrolling_capture/scroll_profile.h"

#include <gtest/gtest.h>

namespace vantorel::scrolling {
namespace {

// Either the process name or the title may decide the class, so most rows leave the other one
// empty or neutral. "Arc.exe" and "Report.PDF" also pin that letter case and an .exe ending do not
// matter.
TEST(ScrollProfileTest, ClassifiesByWholeProcessNamesAndTitleParts) {
  struct Case {
    const char* process;
    const char* title;
    ScrollAppClass expected;
  };
  // The title's escaped bytes are a UTF-8 en dash, so a browser suffix has to be found after more
  // than a plain hyphen.
  const Case cases[] = {
      {"chrome", "", ScrollAppClass::Browser},
      {"google-chrome", "", ScrollAppClass::Browser},
      {"firefox-esr", "", ScrollAppClass::Browser},
      {"Arc.exe", "", ScrollAppClass::Browser},
      {"", "Docs \xE2\x80\x93 Google Chrome", ScrollAppClass::Browser},
      // Names that merely contain a browser's name are not browsers.
      {"search", "", ScrollAppClass::Other},
      {"archive-manager", "", ScrollAppClass::Other},
      {"operator", "", ScrollAppClass::Other},
      {"code", "", ScrollAppClass::CodeEditor},
      {"barcode", "", ScrollAppClass::Other},
      {"app", "notes - Visual Studio Code", ScrollAppClass::CodeEditor},
      {"slack", "", ScrollAppClass::Chat},
      {"x", "General | Microsoft Teams", ScrollAppClass::Chat},
      {"cmd.exe", "", ScrollAppClass::Terminal},
      {"cmdline-tool", "", ScrollAppClass::Other},
      {"gnome-terminal-server", "", ScrollAppClass::Terminal},
      {"xterm", "", ScrollAppClass::Terminal},
      {"konsole", "", ScrollAppClass::Terminal},
      {"chromium", "", ScrollAppClass::Browser},
      {"codium", "", ScrollAppClass::CodeEditor},
      {"evince", "Report.PDF", ScrollAppClass::PdfViewer},
      {"evince", "annual pdf", ScrollAppClass::PdfViewer},
      // An earlier class wins over the title's ".pdf".
      {"chrome", "paper.pdf", ScrollAppClass::Browser},
      {"gimp", "image", ScrollAppClass::Other},
  };
  // Both inputs are printed on a mismatch, since the loop would otherwise not show which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(classify_app(c.process, c.title), c.expected) << c.process << " / " << c.title;
}

// A change to a profile's numbers has to be made here too. Browsers get half the wheel delta of
// Other, -60 against -120, and put up with 8 unchanged frames instead of 5. The editor's probe
// margins differ by side, 60 on the left and 20 on the right, so swapping them would fail.
TEST(ScrollProfileTest, ProfilesCarryTheirTuning) {
  const ScrollProfile browser = profile_for(ScrollAppClass::Browser);
  EXPECT_EQ(browser.wheel_delta, -60);
  EXPECT_EQ(browser.scroll_delay_ms, 30u);
  EXPECT_TRUE(browser.assume_scroll);
  EXPECT_EQ(browser.unchanged_limit, 8u);
  EXPECT_EQ(profile_for(ScrollAppClass::Terminal).scroll_delay_ms, 50u);
  EXPECT_EQ(profile_for(ScrollAppClass::Chat).min_footer_rows, 70u);
  const ScrollProfile code = profile_for(ScrollAppClass::CodeEditor);
  EXPECT_EQ(code.min_footer_rows, 30u);
  EXPECT_EQ(code.probe_left_margin, 60u);
  EXPECT_EQ(code.probe_right_margin, 20u);
  const ScrollProfile other = profile_for(ScrollAppClass::Other);
  EXPECT_EQ(other.wheel_delta, -120);
  EXPECT_EQ(other.match_tolerance_pct, 15u);
  EXPECT_FALSE(other.assume_scroll);
  EXPECT_EQ(other.unchanged_limit, 5u);
}

// No request means 400 steps. Requests below 5 are raised to 5, so 0 does not mean "no limit" or
// "no steps", and 37 passes through as it is.
TEST(ScrollProfileTest, StepBudget) {
  EXPECT_EQ(effective_max_scrolls(std::nullopt), 400u);
  EXPECT_EQ(effective_max_scrolls(1u), 5u);
  EXPECT_EQ(effective_max_scrolls(0u), 5u);
  EXPECT_EQ(effective_max_scrolls(37u), 37u);
}

}  // namespace
}  // namespace vantorel::scrolling
