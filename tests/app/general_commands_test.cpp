/*
 * Runs the bodies of the general commands and checks what they asked of the desktop, windows,
 * printer, autostart entry and log, not just what they replied. A test arranges fake fields or
 * windows, calls a command by name, then reads the fake's record: argument lists, URIs, window
 * operations in order, or emitted events. Those records grow over a test, so later steps look at
 * the last entry or count from a remembered size. The folder tests use real files, since the
 * command checks that a path exists.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "src/app/launch_actions.h"
#include "src/core/log.h"
#include "tests/app/command_harness.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

using nlohmann::json;
using testing::CommandHarness;
namespace fs = std::filesystem;

// The reference member hides the base's path() so tests can write dir.path / "name". It is bound
// after the base is constructed, so it refers to a live path.
struct TempDir : testing::TempDir {
  TempDir() : testing::TempDir("vantorel-general") {}
  const fs::path& path = testing::TempDir::path();
};

TEST(ShowInFolder, HostilePathReachesTheOpenerAsOneArgument) {
  TempDir dir;
  // The quotes, spaces and $(...) would be split or executed if the path ever went through a
  // shell.
  const fs::path folder = dir.path / "my \"shots\" $(touch pwned)";
  fs::create_directories(folder);
  const fs::path file = folder / "a b'c.png";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // command looks for it.
  std::ofstream(file) << "x";

  CommandHarness h;
  auto r = h.call("show_in_folder", {{"path", file.string()}});
  ASSERT_TRUE(r->ok) << r->body;
  ASSERT_EQ(h.desktop.spawned.size(), 1u);
  // Without a file manager the parent folder is opened, not the file, and the whole path stays one
  // argument.
  EXPECT_EQ(h.desktop.spawned[0], (std::vector<std::string>{"xdg-open", folder.string()}));
  // A shell would have run touch in the working directory and left this file there.
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

  // With a file manager on the bus, the item itself is handed over as a URI.
  h.desktop.file_manager_present = true;
  r = h.call("show_in_folder", {{"path", file.string()}});
  ASSERT_TRUE(r->ok);
  ASSERT_EQ(h.desktop.shown_uris.size(), 1u);
  EXPECT_EQ(h.desktop.shown_uris[0], file_uri(file));
  // Spells the encoding out, since the line above compares with file_uri itself: space is %20, the
  // double quote %22, $ is %24, the brackets %28 and %29, the apostrophe %27, while the slash
  // stays.
  EXPECT_NE(h.desktop.shown_uris[0].find("my%20%22shots%22%20%24%28touch%20pwned%29/a%20b%27c.png"), std::string::npos);
}

TEST(ShowInFolder, Failures) {
  CommandHarness h;
  auto r = h.call("show_in_folder", {{"path", "/no/such/file.png"}});
  EXPECT_EQ(r->body, "Path not found: /no/such/file.png");
  r = h.call("show_in_folder", {{"path", ""}});
  EXPECT_EQ(r->body, "Path not found: ");
  h.desktop.spawn_error = "Failed to execute child process \"xdg-open\" (No such file or directory)";
  // /tmp exists, so the call passes the path check and reaches the spawn, whose error text is
  // returned unchanged.
  r = h.call("show_in_folder", {{"path", "/tmp"}});
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->body, h.desktop.spawn_error);
}

TEST(ShowInFolder, RelativePathsAndLinksAreResolved) {
  TempDir dir;
  std::ofstream(dir.path / "real.png") << "x";
  fs::create_symlink(dir.path / "real.png", dir.path / "link.png");
  CommandHarness h;
  h.desktop.file_manager_present = true;
  // The folder sub was never created, so the path fails although dropping "sub/.." as text would
  // give a valid one.
  ASSERT_TRUE(h.call("show_in_folder", {{"path", (dir.path / "sub/../link.png").string()}})->ok == false);
  ASSERT_TRUE(h.call("show_in_folder", {{"path", (dir.path / "link.png").string()}})->ok);
  // The link is followed, so the file manager is shown the target and not the link.
  EXPECT_EQ(h.desktop.shown_uris.back(), file_uri(dir.path / "real.png"));
}

TEST(GeneralCommands, MaximizeToWorkArea) {
  CommandHarness h;
  EXPECT_TRUE(h.call("maximize_to_work_area")->ok);  // no main window: nothing
  EXPECT_TRUE(h.windows.operations().empty());

  h.windows.add_window("main");
  // A monitor to the left of the origin with a 32-pixel panel on top: negative positions must come
  // through unchanged.
  h.work_area.area = platform::WorkArea{-1920, 32, 1920, 1048};
  // The answer is the size asked for: the page waits for its viewport to reach it.
  const auto sized = nlohmann::json::parse(h.call("maximize_to_work_area")->body);
  EXPECT_EQ(sized, (nlohmann::json{{"width", 1920}, {"height", 1048}}));
  // The order matters: the window leaves the maximised state before it is moved and sized.
  EXPECT_EQ(h.windows.operations(),
            (std::vector<std::string>{"unmaximize main", "set_position main -1920,32", "set_size main 1920x1048"}));
  h.work_area.area.reset();
  EXPECT_EQ(h.call("maximize_to_work_area")->body, "null");  // left to the window manager: no size to wait for
  EXPECT_EQ(h.windows.operations().back(), "maximize main");
}

TEST(GeneralCommands, MaximizeToWorkAreaAsksAWindowManagerForTheMaximisedState) {
  CommandHarness h;
  h.windows.add_window("main");
  h.work_area.maximizes = true;
  h.work_area.area = platform::WorkArea{0, 0, 1920, 1080};
  const auto sized = nlohmann::json::parse(h.call("maximize_to_work_area")->body);
  EXPECT_EQ(sized, (nlohmann::json{{"width", 1920}, {"height", 1080}}));
  // The same three steps as without the flag, then maximize, so the window also ends up in the
  // maximised state.
  EXPECT_EQ(h.windows.operations(), (std::vector<std::string>{"unmaximize main", "set_position main 0,0",
                                                              "set_size main 1920x1080", "maximize main"}));
  EXPECT_TRUE(h.windows.is_maximized("main"));
  // No panel under mutter: the work area is the whole monitor, a geometry it takes for full screen.
  h.work_area.full_screen_rule = true;
  // The operations of the first call are still in the record, so only those after this count
  // belong to the second.
  const std::size_t before = h.windows.operations().size();
  h.call("maximize_to_work_area");
  const auto ops = h.windows.operations();
  // Under this rule the position and size steps are left out and the window goes straight to
  // maximize.
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
            (std::vector<std::string>{"unmaximize main", "maximize main"}));
}

TEST(GeneralCommands, DisplayAffinityFollowsTheCallingWindow) {
  CommandHarness h;
  h.windows.add_window("main");
  h.windows.add_window("annotation-overlay");
  // The command takes no window argument; the caller's label picks the window, so main stays
  // untouched.
  EXPECT_TRUE(h.call("set_window_display_affinity", {{"enabled", true}}, "annotation-overlay")->ok);
  EXPECT_TRUE(h.windows.excluded_from_capture("annotation-overlay"));
  EXPECT_FALSE(h.windows.excluded_from_capture("main"));
  EXPECT_TRUE(h.call("set_window_display_affinity", {{"enabled", false}}, "main")->ok);  // never excluded: fine
  // A window that vanished is no error.
  EXPECT_EQ(h.call("set_window_display_affinity", {{"enabled", true}}, "gone")->body, "null");
}

TEST(GeneralCommands, ControlsVisibilitySkipsMissingWindows) {
  CommandHarness h;
  EXPECT_EQ(h.call("set_all_controls_visibility_in_capture", {{"hidden", true}})->body, "null");
  EXPECT_TRUE(h.windows.operations().empty());
  h.windows.add_window("webcam-bubble");
  h.windows.add_window("main");
  h.call("set_all_controls_visibility_in_capture", {{"hidden", true}});
  // Of the two windows present only the webcam bubble is hidden from capture; main is not one of
  // the controls.
  EXPECT_EQ(h.windows.operations(), (std::vector<std::string>{"set_excluded_from_capture webcam-bubble true"}));
}

TEST(GeneralCommands, PendingActionRunsOnce) {
  CommandHarness h;
  h.windows.add_window("main");
  // Two actions are given, but only the first, capture_rect, leads to an event.
  store_launch_action(h.action, {"/usr/bin/vantorel", "--action=capture_rect", "--action=record_gif"});
  h.call("dispatch_pending_taskbar_action");
  // The first call takes the stored action out, so this one finds nothing and the count stays at
  // one.
  h.call("dispatch_pending_taskbar_action");
  ASSERT_EQ(h.windows.emitted().size(), 1u);
  EXPECT_EQ(h.windows.emitted()[0].event, "trigger-rectangle-capture");
  EXPECT_TRUE(h.windows.emitted()[0].payload.is_null());
  // No target means the event is not addressed to one particular window.
  EXPECT_FALSE(h.windows.emitted()[0].target.has_value());
}

TEST(GeneralCommands, SmallBodies) {
  CommandHarness h;
  EXPECT_EQ(h.call("print_webview")->body, "Main webview window not found");
  // Starts on top so that reset_window_state below has something to undo.
  h.windows.add_window("main", {.always_on_top = true});
  EXPECT_TRUE(h.call("print_webview")->ok);
  EXPECT_EQ(h.printer.printed, std::vector<std::string>{"main"});
  h.printer.error = "web view is gone";
  // The printer's own error is kept behind a fixed prefix, whereas the autostart error further
  // down is returned as it is.
  EXPECT_EQ(h.call("print_webview")->body, "Print eval failed: web view is gone");

  EXPECT_TRUE(h.call("reset_window_state")->ok);
  EXPECT_FALSE(h.windows.window("main").always_on_top);

  EXPECT_TRUE(h.call("trigger_annotation_region_capture")->ok);
  EXPECT_EQ(h.windows.emitted().back().event, "trigger-annotation-region-capture");

  EXPECT_EQ(h.call("is_autostart_enabled")->body, "false");
  EXPECT_TRUE(h.call("set_autostart", {{"enable", true}})->ok);
  EXPECT_EQ(h.call("is_autostart_enabled")->body, "true");
  h.autostart.error = "cannot write the entry";
  EXPECT_EQ(h.call("set_autostart", {{"enable", false}})->body, "cannot write the entry");
}

TEST(GeneralCommands, DebugLinesOnlyWhenVerbose) {
  CommandHarness h;
  std::vector<std::string> out;
  // The sink and the verbose flag outlive a harness, so the test starts from a known state.
  log_testing::reset();
  log_testing::set_stdout_sink([&](std::string_view s) { out.emplace_back(s); });
  set_verbose_logging(false);
  EXPECT_EQ(h.call("frontend_log_debug", {{"message", "hidden"}})->body, "null");
  EXPECT_TRUE(out.empty());
  set_verbose_logging(true);
  h.call("frontend_log_debug", {{"message", "[capture] x {\"a\":1}"}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("DEBUG"), std::string::npos);
  // The message reaches the line as sent, with its inner quotes not escaped.
  EXPECT_NE(out[0].find("[capture] x {\"a\":1}"), std::string::npos);
  set_verbose_logging(false);
  // The sink refers to the local out, so it must be removed before the test returns.
  log_testing::reset();
}

}  // namespace
}  // namespace vantorel
