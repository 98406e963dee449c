// Window sizes a page asks for, limited to what the monitors show.
#include <gtest/gtest.h>

#include <limits>

#include "platform/window_host.h"

namespace vantorel::platform {
namespace {

TEST(FitToScreen, SizesBeyondTheMonitorsOrNotNumbersAreLimited) {
  const LogicalSize screen{3840, 1080};  // two monitors side by side
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    LogicalSize wanted, fitted;
  };
  for (const Case& c : {Case{{640, 480}, {640, 480}}, Case{{32767, 32767}, {3840, 1080}},
                        Case{{1e308, 200}, {3840, 200}}, Case{{inf, inf}, {3840, 1080}}, Case{{nan, -5}, {1, 1}},
                        Case{{0, 0.5}, {1, 1}}, Case{{3840, 1080}, {3840, 1080}}}) {
    const LogicalSize got = fit_to_screen(c.wanted, screen);
    EXPECT_EQ(got.width, c.fitted.width) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.height, c.fitted.height) << c.wanted.width << "x" << c.wanted.height;
  }
  // No monitor known: only the floor applies.
  EXPECT_EQ(fit_to_screen({5000, 4000}, {0, 0}).width, 5000);
}

TEST(FitToScreen, NoSizeGoesBelowTheWindowsMinimum) {
  const LogicalSize screen{1920, 1080};
  const LogicalSize least{524, 110};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    LogicalSize wanted, fitted;
  };
  for (const Case& c : {Case{{-5, 10}, {524, 110}}, Case{{1e308, 1}, {1920, 110}}, Case{{nan, nan}, {524, 110}},
                        Case{{600, 300}, {600, 300}}, Case{{524, 110}, {524, 110}}, Case{{100, 2000}, {524, 1080}}}) {
    const LogicalSize got = fit_to_screen(c.wanted, screen, least);
    EXPECT_EQ(got.width, c.fitted.width) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.height, c.fitted.height) << c.wanted.width << "x" << c.wanted.height;
  }
  // A minimum larger than the monitors gives way to them.
  const LogicalSize got = fit_to_screen({10, 10}, {800, 600}, {1000, 700});
  EXPECT_EQ(got.width, 800);
  EXPECT_EQ(got.height, 600);
}

}  // namespace
// Shortly after the whiteboard asked for the work area (1920 x 1080) from the launcher's 630 x 122
// with a 640 x 480 minimum: which configures are late answers to be asked over, and which are the
// window's new size (a person's drag, a window manager's own choice) to be left alone.
TEST(StaleSize, OnlyTheOldSizeOrItRaisedToTheMinimumIsAskedOver) {
  const LogicalSize before{630, 122}, least{640, 480};
  struct Case {
    LogicalSize seen;
    bool stale;
  };
  for (const Case& c :
       {Case{{640, 480}, true}, Case{{630, 122}, true}, Case{{630, 480}, true}, Case{{1200, 300}, true},
        Case{{1500, 900}, false}, Case{{1920, 1056}, false}, Case{{641, 480}, false}, Case{{640, 481}, false}}) {
    EXPECT_EQ(is_stale_size(c.seen, before, least), c.stale) << c.seen.width << "x" << c.seen.height;
  }
  // Back to the launcher from the work area: a fixed window has no minimum of its own to raise to.
  EXPECT_TRUE(is_stale_size({1920, 1080}, {1920, 1080}));
  EXPECT_FALSE(is_stale_size({1000, 700}, {1920, 1080}));
}

}  // namespace vantorel::platform
