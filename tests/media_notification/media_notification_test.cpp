/*
 * Tests the small card window that announces a finished recording or screenshot. The geometry
 * tests feed a monitor, a scale and a kind to a pure function and compare the rectangle. The
 * others go through the command harness: showing a card stores its data, closes an existing card
 * window, pauses, and builds a new window, while a second command lets the page read the stored
 * data. The pause is replaced by a hook, which lets a test act in the middle of a rebuild.
 */
#include "src/media_notification/media_notification.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>

#include "tests/app/command_harness.h"

namespace vantorel::media_notification {
namespace {

using testing::CommandHarness;

// The wanted rectangle is listed as x, y, width, height in physical pixels.
struct GeometryCase {
  double scale;
  const char* kind;
  CardGeometry want;
};

class CardGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CardGeometryTest, SitsInTheCornerAndHoldsTheCard) {
  const auto& c = GetParam();
  const platform::ScreenMonitor monitor{0, 0, 1920, 1080, true};
  const CardGeometry g = card_geometry(monitor, c.scale, c.kind);
  EXPECT_EQ(g.width, c.want.width);
  EXPECT_EQ(g.height, c.want.height);
  EXPECT_EQ(g.x, c.want.x);
  EXPECT_EQ(g.y, c.want.y);
  // The card (280 CSS pixels at 8 from the left) fits inside the window at this scale.
  EXPECT_GE(g.width / c.scale, 288.0);
}

// Sizes and margins grow with the scale: 300 wide, 288 high for a screenshot and 212 for other
// kinds, 24 from the right and 72 from the bottom. At scale 1 a video card has x = 1920 - 24 - 300
// = 1596 and y = 1080 - 72 - 212 = 796. At 0.5 the width would be 150 but is held at 220, while
// the height halves to 106.
INSTANTIATE_TEST_SUITE_P(
    Scales, CardGeometryTest,
    ::testing::Values(GeometryCase{1.0, "video", {1596, 796, 300, 212}},
                      GeometryCase{1.0, "screenshot", {1596, 720, 300, 288}},
                      // A capital S is another kind: the shorter card.
                      GeometryCase{1.0, "Screenshot", {1596, 796, 300, 212}},
                      GeometryCase{0.5, "video", {1920 - 12 - 220, 1080 - 36 - 106, 220, 106}},
                      // 1.75: 300 x 1.75 = 525 holds the 504 pixels of card and inset.
                      GeometryCase{1.75, "screenshot", {1920 - 42 - 525, 1080 - 126 - 504, 525, 504}},
                      // 2: 600 wide, where a 480 ceiling would cut the 576-pixel card.
                      GeometryCase{2.0, "video", {1920 - 48 - 600, 1080 - 144 - 424, 600, 424}},
                      GeometryCase{2.0, "screenshot", {1920 - 48 - 600, 1080 - 144 - 576, 600, 576}}));

TEST(CardGeometry, FollowsThePrimaryMonitorsOrigin) {
  const CardGeometry g = card_geometry({-1920, 200, 1920, 1080, true}, 1.0, "gif");
  // The monitor's own origin counts: x comes to -324 and y to 200 + 1080 - 72 - 212 = 996. Leaving
  // it out would put the card on another monitor.
  EXPECT_EQ(g.x, -1920 + 1920 - 24 - 300);
  EXPECT_EQ(g.y, 200 + 1080 - 72 - 212);
}

// The screen, the pause list and the hook are declared before the harness, because its services
// refer to them and they must outlive it.
struct Notification : ::testing::Test {
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>(1920, 1080);
  std::vector<std::chrono::milliseconds> pauses;
  // Runs once, in the pause after a card's window was closed.
  std::function<void()> in_pause;
  CommandHarness h{[this](CommandServices& s) {
    // Records the requested pause instead of sleeping, so the tests can check its length without
    // spending the time.
    s.media_notification = {screen, [this](std::chrono::milliseconds d) {
                              pauses.push_back(d);
                              // The hook is taken out before it runs, so a second card shown from
                              // inside it does not set it off again in its own pause.
                              if (auto once = std::exchange(in_pause, nullptr)) once();
                            }};
  }};
  // Runs after the harness is built, yet still takes effect because the services share this same
  // screen object.
  Notification() { screen->monitor_list = {{0, 0, 1920, 1080, true}}; }

  platform::CommandReply show(nlohmann::json args) {
    return *h.call("show_media_notification_window", std::move(args));
  }
  // The answer is JSON null until a first card has been shown.
  nlohmann::json pending() { return nlohmann::json::parse(h.call("get_pending_media_notification")->body); }
};

TEST_F(Notification, NothingPendingBeforeTheFirstCard) { EXPECT_TRUE(pending().is_null()); }

TEST_F(Notification, StoresTheCardInOrderAndOpensItsWindowInTheCorner) {
  ASSERT_TRUE(
      show({{"filePath", "/tmp/screenshot_1.png"}, {"fileSize", 1234}, {"durationMs", 0}, {"mediaKind", "screenshot"}})
          .ok);
  // Compared as text, so the order of the fields is fixed as well. An absent frame count becomes
  // null and an absent autoSaved becomes false.
  EXPECT_EQ(h.call("get_pending_media_notification")->body,
            R"({"file_path":"/tmp/screenshot_1.png","file_size":1234,"duration_ms":0,"media_kind":"screenshot",)"
            R"("frame_count":null,"auto_saved":false})");
  const auto w = h.windows.window("media-notification");
  EXPECT_EQ(w.options.url, "media-notification.html");
  EXPECT_FALSE(w.options.decorations);
  EXPECT_TRUE(w.options.always_on_top);
  EXPECT_TRUE(w.options.skip_taskbar);
  EXPECT_TRUE(w.options.transparent);
  EXPECT_FALSE(w.options.focus);
  EXPECT_TRUE(w.visible);
  // It leaves the screen for every grab, so the next capture never holds it.
  EXPECT_TRUE(w.excluded);
  EXPECT_EQ(w.size.width, 300);
  EXPECT_EQ(w.size.height, 288);
  EXPECT_EQ(w.position.x, 1596);
  EXPECT_EQ(w.position.y, 720);
  // Read again (a reloaded page): the same card.
  EXPECT_EQ(pending()["file_path"], "/tmp/screenshot_1.png");
}

TEST_F(Notification, AbsentKindIsVideoAndANewCardReplacesTheWindow) {
  ASSERT_TRUE(show({{"filePath", "/tmp/a.mp4"}, {"fileSize", 1}, {"durationMs", 65000}}).ok);
  // The first card finds no window to close, so there is nothing to wait for.
  EXPECT_TRUE(pauses.empty());
  ASSERT_TRUE(show({{"filePath", "/tmp/b.gif"},
                    {"fileSize", 2},
                    {"durationMs", 3},
                    {"mediaKind", "gif"},
                    {"frameCount", 40},
                    {"autoSaved", true}})
                  .ok);
  const auto p = pending();
  EXPECT_EQ(p["media_kind"], "gif");
  EXPECT_EQ(p["frame_count"], 40);
  EXPECT_EQ(p["auto_saved"], true);
  // One rebuild gives exactly one pause, the one between closing the old window and creating the
  // new.
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{kRebuildPause});
  const auto ops = h.windows.operations();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "close media-notification"), ops.end());
}

TEST_F(Notification, TwoCardsAnnouncedTogetherBothSucceedAndTheLaterOneStays) {
  ASSERT_TRUE(
      show({{"filePath", "/tmp/first.png"}, {"fileSize", 1}, {"durationMs", 0}, {"mediaKind", "screenshot"}}).ok);
  // A second card arrives while the next one is between closing the old window and building its own.
  std::promise<platform::CommandReply> second;
  auto second_done = second.get_future();
  std::thread racer;
  // Runs inside the second card's pause and starts the third on another thread. The wait has a
  // time limit because the third card may be held back until the second is done; waiting without a
  // limit would then block both.
  in_pause = [&] {
    racer = std::thread([&] {
      second.set_value(
          show({{"filePath", "/tmp/third.gif"}, {"fileSize", 3}, {"durationMs", 5}, {"mediaKind", "gif"}}));
    });
    // Long enough for the racer to get through, were nothing holding it back.
    second_done.wait_for(std::chrono::milliseconds(300));
  };
  const auto r =
      show({{"filePath", "/tmp/second.png"}, {"fileSize", 2}, {"durationMs", 0}, {"mediaKind", "screenshot"}});
  // Joining first means the third card has finished, so its reply is ready and the list of window
  // operations is complete.
  racer.join();
  const auto other = second_done.get();
  EXPECT_TRUE(r.ok) << r.body;
  EXPECT_TRUE(other.ok) << other.body;
  EXPECT_TRUE(h.windows.exists("media-notification"));
  // The window that stays is the last one built, and it shows the card stored last.
  const auto ops = h.windows.operations();
  std::vector<std::string> builds_and_closes;
  for (const auto& op : ops)
    if (op.starts_with("create media-notification") || op == "close media-notification")
      builds_and_closes.push_back(op);
  // One create for the first card, then a close and a create for each of the next two. Interleaved
  // rebuilds would break this count or leave a close at the end.
  ASSERT_EQ(builds_and_closes.size(), 5u);
  EXPECT_EQ(builds_and_closes.back().substr(0, 6), "create");
  EXPECT_EQ(pending()["file_path"], "/tmp/third.gif");
}

TEST_F(Notification, WithoutAMonitorItFailsButKeepsTheData) {
  screen->monitor_list.clear();
  const auto r = show({{"filePath", "/tmp/v.wav"}, {"fileSize", 9}, {"durationMs", 1}, {"mediaKind", "audio"}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.body, "no primary monitor");
  // The card's data is stored before the monitor is looked up, so the page can still read it
  // although no window opened.
  EXPECT_EQ(pending()["media_kind"], "audio");
  EXPECT_FALSE(h.windows.exists("media-notification"));
}

TEST_F(Notification, AFailedBuildSaysSo) {
  // Makes the fake window creation fail with this text, which must reach the caller behind the
  // name of the window.
  h.windows.fail_create = "no display";
  const auto r = show({{"filePath", "/tmp/v.mp4"}, {"fileSize", 9}, {"durationMs", 1}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.body, "Failed to build media-notification: no display");
}

}  // namespace
}  // namespace vantorel::media_notification
