/*
 * Checks how a launch command line turns into an action: finding the id among the arguments,
 * storing it until it is fetched, and dispatching it to the windows. A second launch goes through
 * the same search and dispatch, after the main window is brought forward. The fake window host
 * records emitted events and operations, so the tests compare lists instead of opening windows.
 */
#include <gtest/gtest.h>

#include "platform/fakes/fake_window_host.h"
#include "src/app/launch_actions.h"

namespace vantorel {
namespace {

TEST(LaunchActions, FirstActionArgumentDecides) {
  // An empty value still counts as found: the search stops at "--action=" and returns "", which
  // differs from the nullopt given when no argument has the prefix.
  EXPECT_EQ(find_launch_action({"/bin/vantorel", "--action=", "--action=record_gif"}), "");
  EXPECT_EQ(find_launch_action({"--action=capture_full"}), "capture_full");  // argv[0] counts too
  EXPECT_EQ(find_launch_action({"/bin/vantorel", "--actio", "x--action=show"}), std::nullopt);
  PendingTaskbarAction pending;
  store_launch_action(pending, {"/bin/vantorel", "--action=", "--action=record_gif"});
  EXPECT_EQ(pending.get(), "");
}

TEST(LaunchActions, EachIdAndItsEffect) {
  platform::FakeWindowHost w;
  w.add_window("main");
  // Ten ids go in and seven events come out, because "Capture_full", "" and "nope" emit nothing:
  // matching is case-sensitive and unknown ids are ignored.
  for (const char* id : {"capture_full", "capture_rect", "capture_circle", "capture_lasso", "capture_scroll",
                         "record_gif", "record_video", "Capture_full", "", "nope"})
    dispatch_action(w, id);
  std::vector<std::string> events;
  for (const auto& e : w.emitted()) {
    events.push_back(e.event);
    EXPECT_TRUE(e.payload.is_null());
    EXPECT_FALSE(e.target.has_value());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"trigger-capture", "trigger-rectangle-capture", "trigger-circle-capture",
                                              "trigger-lasso-capture", "trigger-scrolling-capture",
                                              "trigger-gif-capture", "trigger-video-capture"}));
  w.hide("main");
  dispatch_action(w, "show");
  EXPECT_TRUE(w.window("main").visible);
}

TEST(LaunchActions, SecondInstanceBringsMainForwardThenActs) {
  platform::FakeWindowHost w;
  w.add_window("main", {.visible = false});
  on_second_instance(w, {"/bin/vantorel", "--action=capture_lasso"}, "/tmp");
  EXPECT_EQ(w.operations(), (std::vector<std::string>{"show main", "set_focus main", "emit trigger-lasso-capture"}));

  platform::FakeWindowHost none;  // no main window: the action still runs
  // The empty action wins here and emits nothing, so the single event expected below comes from
  // the next call.
  on_second_instance(none, {"/bin/vantorel", "--action=", "--action=record_gif"}, "/");
  on_second_instance(none, {"/bin/vantorel", "--action=record_gif"}, "/");
  EXPECT_EQ(none.operations(), (std::vector<std::string>{"emit trigger-gif-capture"}));
}

}  // namespace
}  // namespace vantorel
