// The capture and selection commands as the dispatcher runs them, over a fake screen and shell.
#include <gtest/gtest.h>

#include <future>

#include "tests/support/log_capture.h"
#include "platform/fakes/fake_screen.h"
#include "platform/fakes/fake_window_host.h"
#include "src/core/base64.h"
#include "src/app/command_table.h"
#include "src/core/png_codec.h"
#include "src/overlay/region_selection.h"

namespace vantorel {
namespace {

// Sends commands by name through dispatch_command, with real task pools but a fake screen and
// window host. The region selection is shared by the whole process, so it is reset before and
// after each test; a selection left open would make the next start fail.
class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() {
    screen->fill({0, 0, 64, 48}, 0x112233);
    // Covers x and y from 10 to 13 in red, a landmark that shows whether a cut was taken at the
    // right place.
    screen->fill({10, 10, 4, 4}, 0xff0000);
    register_over(screen);
    platform::WindowOptions main;
    main.width = 630;
    main.height = 122;
    host.add_window("main", main);
    overlay::region_selection().reset();
  }
  ~CommandsTest() override { overlay::region_selection().reset(); }

  // The registry the app has, with the still captures and the selection over this screen.
  void register_over(std::shared_ptr<platform::ScreenSource> source) {
    // Starting from an empty registry lets a test call this again to replace the screen, or pass
    // null for none.
    registry = CommandRegistry{};
    register_capture_commands(registry, {source});
    overlay::register_overlay_commands(registry, overlay_services_over(source));
  }

  // Blocks until the command has answered, whichever thread answers. That wait also keeps the
  // promise alive for the callback, which holds it by reference. A command that never answers
  // would hang the test here.
  CommandReply call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    std::promise<CommandReply> reply;
    CommandRequest request;
    request.name = name;
    request.json = std::move(args);
    EXPECT_TRUE(dispatch_command(registry, app, std::move(request), [&](CommandReply r) { reply.set_value(r); }));
    return reply.get_future().get();
  }

  testing::LogCapture log;
  CommandRegistry registry;
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>(64, 48, 0x000000);
  platform::FakeWindowHost host;
  PendingNotificationState notification;
  PendingTaskbarAction action;
  TaskPool workers{2};
  TaskPool blocking{1};
  // Must stay below the members it is built from, since members are initialised in order of
  // declaration.
  AppServices app{host, notification, action, workers, blocking};
};

TEST_F(CommandsTest, CaptureAndSelectionRegisterTheirOwnCommandsOnly) {
  const std::vector<std::string> want{"cancel_region_capture",   "capture_all_monitors",  "capture_fullscreen",
                                      "capture_monitor",         "capture_region",        "complete_gif_region",
                                      "complete_region_capture", "complete_video_region", "get_monitors_info",
                                      "pick_gif_region",         "pick_video_region",     "reset_capture_state",
                                      "start_region_capture"};
  auto names = registry.names();
  // Sorted because the test is about which names are registered, not their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, want);
  for (const auto& name : names) {
    EXPECT_EQ(registry.find(name)->mode, name == "reset_capture_state" ? CommandMode::Sync : CommandMode::Async)
        << name;
  }
}

TEST_F(CommandsTest, CaptureCommandsAnswerJson) {
  const auto monitors = call("get_monitors_info");
  ASSERT_TRUE(monitors.ok) << monitors.body;
  const auto list = nlohmann::json::parse(monitors.body);
  EXPECT_EQ(list[0]["name"], "Display 0");
  EXPECT_EQ(list[0]["is_primary"], true);
  EXPECT_EQ(list[0]["scale_factor"], 1.0);

  // The cut starts at (9, 9), so screen pixel (10, 10) lands at column 1, row 1. With four bytes
  // per pixel, its red byte is at offset 4 of that row.
  const auto region = call("capture_region", {{"x", 9}, {"y", 9}, {"width", 3}, {"height", 3}, {"fast", true}});
  ASSERT_TRUE(region.ok) << region.body;
  const auto r = nlohmann::json::parse(region.body);
  EXPECT_EQ(r["width"], 3);
  const auto img = decode_png(base64_decode(r["data"].get<std::string>()));
  EXPECT_EQ(img.row(1)[4], 255);  // (10, 10) is red

  EXPECT_EQ(call("capture_monitor", {{"monitorIndex", 1}}).body, "Monitor index out of range");
  EXPECT_TRUE(call("capture_fullscreen").ok);
  EXPECT_TRUE(call("capture_all_monitors").ok);
  // rfind with position 0 can match only at the start, which makes this a prefix test that leaves
  // the rest of the message free.
  EXPECT_EQ(call("capture_region", {{"x", 0}, {"y", 0}, {"width", -1}, {"height", 3}}).body.rfind("invalid args", 0),
            0u);
}

TEST_F(CommandsTest, WithoutAScreenTheCommandsSaySo) {
  register_over(nullptr);
  EXPECT_EQ(call("capture_fullscreen").body, "Screen capture is not available");
  EXPECT_EQ(call("start_region_capture").body, "No primary monitor found");
}

TEST_F(CommandsTest, RegionSelectionRoundTrip) {
  // Plays the page's part: the answer arrives inside the emit, so the start need not run into its
  // deadline for the ready signal.
  host.on_emit = [this](const platform::FakeWindowHost::Emitted& e) {
    if (e.event == "start-region-selection") host.page_emit("region-selection-ready", nullptr);
  };
  const auto started = call("start_region_capture");
  ASSERT_TRUE(started.ok) << started.body;
  EXPECT_EQ(nlohmann::json::parse(started.body)["width"], 64);
  // The first selection is still open here, and a recording selection is refused just like a
  // second region capture.
  EXPECT_EQ(call("pick_gif_region").body, "Capture already in progress");

  // The lasso mixes both accepted point forms, an object and number pairs, and a null isCircle
  // counts as not given. Its points are relative to the region's corner: taken as screen
  // positions, the triangle would miss the cut that begins at (8, 8).
  const auto done = call("complete_region_capture", {{"x", 8},
                                                     {"y", 8},
                                                     {"width", 8},
                                                     {"height", 8},
                                                     {"isCircle", nullptr},
                                                     {"lassoPath", {{{"x", 0}, {"y", 0}}, {8, 0}, {0, 8}}}});
  ASSERT_TRUE(done.ok) << done.body;
  const auto result = nlohmann::json::parse(done.body);
  EXPECT_EQ(result["width"], 8);
  const auto img = decode_png(base64_decode(result["data"].get<std::string>()));
  // The slanted edge runs where x + y = 8. Pixel (7, 7) sums to 14 and is cleared, while (2, 2)
  // sums to 4 and is kept.
  EXPECT_EQ(img.row(7)[7 * 4 + 3], 0);  // outside the triangle
  EXPECT_EQ(img.row(2)[2 * 4 + 3], 255);
  EXPECT_EQ(host.emitted().back().event, "region-capture-complete");

  // The selection is already over, yet the reply names the argument and not the absent screenshot:
  // arguments are read before the selection is looked at.
  const auto bad = call("complete_region_capture", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"lassoPath", 5}});
  EXPECT_EQ(bad.body.rfind("invalid args `lassoPath`", 0), 0u) << bad.body;
}

// A completion refused while its arguments are read (a region left of or above the screen's
// origin, a lasso over the point limit) ends the selection as a cancel would: the pages hear
// "region-capture-cancelled" and the next selection starts.
TEST_F(CommandsTest, ARefusedCompletionEndsTheSelection) {
  host.on_emit = [this](const platform::FakeWindowHost::Emitted& e) {
    // Matches a prefix instead of one event name because the cases below begin different kinds of
    // selection.
    if (e.event.rfind("start-", 0) == 0) host.page_emit("region-selection-ready", nullptr);
  };
  nlohmann::json long_lasso = nlohmann::json::array();
  // The inclusive bound makes 20001 points. The remainders keep them all within the 64x48 screen,
  // so only their number can be the reason for the refusal.
  for (int i = 0; i <= 20000; ++i) long_lasso.push_back({{"x", i % 64}, {"y", i % 48}});
  // Each row pairs a start with its own completion and spoils one thing: a negative x, too many
  // lasso points, a negative y, or a width given as text.
  const struct {
    const char* start;
    const char* complete;
    nlohmann::json args;
  } cases[] = {
      {"start_region_capture", "complete_region_capture", {{"x", -20}, {"y", 4}, {"width", 30}, {"height", 30}}},
      {"start_region_capture",
       "complete_region_capture",
       {{"x", 0}, {"y", 0}, {"width", 30}, {"height", 30}, {"lassoPath", long_lasso}}},
      {"pick_gif_region", "complete_gif_region", {{"x", 4}, {"y", -1}, {"width", 30}, {"height", 30}}},
      {"pick_video_region", "complete_video_region", {{"x", 4}, {"y", 4}, {"width", "wide"}, {"height", 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complete);
    // An ASSERT, because without an open selection the refusal below would prove nothing.
    ASSERT_TRUE(call(c.start).ok);
    EXPECT_FALSE(call(c.complete, c.args).ok);
    EXPECT_EQ(host.emitted().back().event, "region-capture-cancelled");
    const auto next = call("start_region_capture");
    EXPECT_TRUE(next.ok) << next.body;
    // Closes the selection opened just above; otherwise the next case's start would be refused as
    // already in progress.
    EXPECT_EQ(call("cancel_region_capture").body, "null");
  }
}

TEST_F(CommandsTest, ResetRunsOnTheCallingThreadAndClearsTheSelection) {
  // No page answer is set up, as recording selections do not wait for one.
  const auto started = call("pick_video_region");
  ASSERT_TRUE(started.ok) << started.body;
  std::optional<CommandReply> reply;
  CommandRequest request;
  request.name = "reset_capture_state";
  request.json = nlohmann::json::object();
  // Dispatches directly because call() waits for the reply and so could not tell an immediate
  // answer from one given later by a pool thread.
  dispatch_command(registry, app, std::move(request), [&](CommandReply r) { reply = r; });
  ASSERT_TRUE(reply);  // answered before dispatch returned
  EXPECT_EQ(reply->body, "null");
  // The size is valid, so the refusal comes from the screenshot that the reset dropped.
  EXPECT_EQ(call("complete_region_capture", {{"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}}).body,
            "No screenshot stored");
  // A zero width counts as a cancelled selection, even though none is open any more.
  EXPECT_EQ(call("complete_video_region", {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 5}}).body,
            "Selection cancelled");
  // Cancelling with nothing open still succeeds, so a page may send it at any time.
  EXPECT_EQ(call("cancel_region_capture").body, "null");
}

}  // namespace
}  // namespace vantorel
