/*
 * Checks the tray menu's contents, what its items do to the windows, and the order of work when
 * quitting. A recording tray keeps the spec it is given so that the test can click items itself,
 * while the harness logs window operations and holds the exit code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/app/quit.h"
#include "src/app/tray_menu.h"
#include "tests/app/command_harness.h"

namespace vantorel {
namespace {

struct RecordingTray : platform::Tray {
  std::optional<platform::TraySpec> spec;
  bool create(platform::TraySpec s) override {
    spec = std::move(s);
    return true;
  }
  bool shown() override { return spec.has_value(); }
};

TEST(Tray, NineItemsAndTheirEffects) {
  testing::CommandHarness h;
  h.windows.add_window("main", {.visible = false});
  RecordingTray tray;
  build_tray(h.app, tray, {1, 2, 3});
  ASSERT_TRUE(tray.spec.has_value());
  EXPECT_EQ(tray.spec->tooltip, "Vantorel");
  EXPECT_EQ(tray.spec->activate_item, "show");
  std::vector<std::string> labels;
  for (const auto& i : tray.spec->items) labels.push_back(i.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Show Window", "Capture Fullscreen", "Capture Custom", "Capture Circle",
                                      "Capture Freeform", "Capture Scrolling", "Record GIF", "Record Video", "Quit"}));
  tray.spec->on_item("show");
  tray.spec->on_item("record_gif");
  // An id that matches no item is ignored: the three operations below come from the two clicks
  // before it, two from show and one from record_gif.
  tray.spec->on_item("unknown");
  EXPECT_EQ(h.windows.operations(),
            (std::vector<std::string>{"show main", "set_focus main", "emit trigger-gif-capture"}));

  RecordingTray none;
  build_tray(h.app, none, {});  // no icon: no tray
  EXPECT_FALSE(none.spec.has_value());
}

TEST(Quit, FinishersRunBeforeTheLoopEnds) {
  testing::CommandHarness h;
  std::vector<std::string> order;
  std::mutex m;
  const int id = add_quit_finisher("video recorder", [&] {
    // The delay gives a loop that did not wait for finishers time to set its exit code first,
    // which would record "already".
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(m);
    order.push_back("finished recording, exit " + std::string(h.windows.exit_code() ? "already" : "not yet"));
  });
  const int gone = add_quit_finisher("removed", [&] { order.push_back("should not run"); });
  remove_quit_finisher(gone);
  on_tray_menu_event(h.app, "quit");
  on_tray_menu_event(h.app, "quit");  // a second click while finishing does nothing more
  // Quitting finishes in the background, so the exit code is polled for up to about 2 s.
  for (int i = 0; i < 200 && !h.windows.exit_code(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(h.windows.exit_code(), 0);
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<std::string>{"finished recording, exit not yet"}));
  // The finisher refers to this test's locals and must not stay registered after they are gone.
  remove_quit_finisher(id);
}

}  // namespace
}  // namespace vantorel
