// Which monitor the helper windows (the colour toast, the media notification) are placed on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/screen_source.h"

namespace vantorel::platform {
namespace {

struct Case {
  const char* name;
  std::vector<ScreenMonitor> monitors;
  int chosen;  // index into `monitors`; -1 for none
};

TEST(PrimaryMonitor, TheNamedOneElseTheOneHoldingTheOriginElseTheFirst) {
  // The right and bottom edges are exclusive: a monitor at -1920 with width 1920 ends at 0 and
  // does not hold the origin, while one at -50 with width 100 covers -50 to 49 and does.
  const std::vector<Case> cases = {
      {"no monitor", {}, -1},
      {"named, though neither first nor at the origin", {{0, 0, 1920, 1080, false}, {1920, 0, 1280, 1024, true}}, 1},
      {"none named: the one holding the origin", {{1920, 0, 1280, 1024, false}, {0, 0, 1920, 1080, false}}, 1},
      {"none named: the origin inside a monitor reaching left",
       {{100, 0, 10, 10, false}, {-50, -50, 100, 100, false}},
       1},
      {"a monitor ending at the origin does not hold it",
       {{5, 5, 10, 10, false}, {-1920, -1080, 1920, 1080, false}},
       0},
      {"none named, none at the origin: the first", {{100, 100, 800, 600, false}, {900, 100, 800, 600, false}}, 0},
  };
  for (const auto& c : cases) {
    const auto m = primary_monitor(c.monitors);
    // Stops here on a mismatch, so the index below is not -1.
    ASSERT_EQ(m.has_value(), c.chosen >= 0) << c.name;
    if (m) {
      // Comparing x is enough, because no two monitors within a case share it; a new case has to
      // keep that.
      EXPECT_EQ(m->x, c.monitors[c.chosen].x) << c.name;
    }
  }
}

}  // namespace
}  // namespace vantorel::platform
