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
}  // namespace vantorel::platform
