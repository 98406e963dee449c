#include "src/core/records.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Answers are read by people and by tests of the front end: the fields come in the order the
// records declare them, not sorted.
TEST(Records, FieldsKeepTheirDeclaredOrder) {
  EXPECT_EQ(to_json(CaptureResult{"QUJD", 3, 2}).dump(), R"({"data":"QUJD","width":3,"height":2})");
  EXPECT_EQ(to_json(RegionRect{1, 2, 3, 4}).dump(), R"({"x":1,"y":2,"width":3,"height":4})");
  EXPECT_EQ(to_json(MonitorInfo{1, "HDMI-1", -10, 0, 800, 600, true, 1.5f, 77}).dump(),
            R"({"index":1,"name":"HDMI-1","x":-10,"y":0,"width":800,"height":600,"is_primary":true,)"
            R"("scale_factor":1.5,"id":77})");
}

}  // namespace
}  // namespace vantorel
