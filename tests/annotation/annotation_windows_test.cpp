/*
 * Checks where the annotation bar and overlay windows go and how the commands that drive them
 * behave. Plain geometry functions are tested with tables of rectangles. The fixture sends
 * commands through the real dispatcher to a fake window host, which records operations, events and
 * page scripts for the tests to compare with exact lists. A flag behind these commands outlives a
 * single test, so the fixture closes the windows before each one starts. When ANNOTATION_NODE is
 * defined, the generated page scripts are also run in Node to see what they do.
 */
#include "src/annotation/annotation_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "tests/support/log_capture.h"
#include "platform/fakes/fake_window_host.h"

namespace vantorel::annotation {
namespace {

// At scale 1.0 the bar is 548x62 with a gap of 6; at 1.5 it is 822x93 with a gap of 9. It is
// centred on the rectangle: for x 100 and width 800 at 1.5, x = 100 + (800 - 822) / 2 = 89. Above
// means y = 300 - 93 - 9 = 198, and the direction is "down". Inside means the bottom edge minus
// bar and gap, 1080 - 62 - 6 = 1012, and the direction is "up".
TEST(SidebarPlacement, AboveTheRectangleWhenThereIsRoomElseInsideNearItsBottom) {
  struct Case {
    std::int32_t x, y;
    std::uint32_t w, h;
    double scale;
    SidebarPlacement want;
  };
  // The 800x50 row shows the lower limit on y: 50 - 62 - 6 = -18, so y is raised to the gap, 6.
  // The rows at y 68 and 67 stand on either side of the choice: 68 - 68 = 0 still fits above,
  // while 67 would give -1, so the bar goes inside at 67 + 600 - 68 = 599.
  const Case cases[] = {
      {0, 0, 1920, 1080, 1.0, {686, 1012, 548, 62, "up"}},
      {100, 300, 800, 600, 1.5, {89, 198, 822, 93, "down"}},
      // The centred x (-174) is raised to 0; the bar cannot sit lower than the gap below the top.
      {0, 0, 200, 100, 1.0, {0, 32, 548, 62, "up"}},
      {0, 0, 800, 50, 1.0, {126, 6, 548, 62, "up"}},
      // Exactly enough room above: bar height plus gap.
      {0, 68, 800, 600, 1.0, {126, 0, 548, 62, "down"}},
      {0, 67, 800, 600, 1.0, {126, 599, 548, 62, "up"}},
      {0, 0, 1920, 1080, 1.5, {549, 978, 822, 93, "up"}},
      {0, 102, 1920, 1080, 1.5, {549, 0, 822, 93, "down"}},
  };
  // The inputs are printed on a mismatch, because the rows share one expectation and could not be
  // told apart otherwise.
  for (const auto& c : cases) {
    EXPECT_EQ(place_sidebar(c.x, c.y, c.w, c.h, c.scale), c.want)
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << c.scale;
  }
}

// A recorded rectangle never has the bar inside it while the screen has room for the bar
// outside: below the rectangle when it touches the top. The whole screen keeps the bar inside.
TEST(SidebarPlacement, GoesBelowARectangleAtTheTopWhenTheScreenReachesThatFar) {
  // screen_bottom is a coordinate, not a height. It is compared with the lower edge of a bar
  // placed below the rectangle.
  struct Case {
    std::int32_t x, y;
    std::uint32_t w, h;
    std::int64_t screen_bottom;
    SidebarPlacement want;
  };
  // In the first row there is no room above (40 - 68 is negative), so the bar goes below at 40 +
  // 240 + 6 = 286 and ends at 348, well before 800. With height 732 it ends at 738 + 62 = 800,
  // which still fits. With 733 it would end at 801, so it falls back to the inside position, 733 -
  // 68 = 665.
  const Case cases[] = {
      {80, 40, 480, 240, 800, {46, 286, 548, 62, "up"}},
      // Room to the pixel: gap and bar end exactly at the screen's bottom.
      {0, 0, 800, 732, 800, {126, 738, 548, 62, "up"}},
      {0, 0, 800, 733, 800, {126, 665, 548, 62, "up"}},
      {0, 0, 1280, 800, 800, {366, 732, 548, 62, "up"}},
      // Room above still comes first.
      {80, 80, 480, 240, 800, {46, 12, 548, 62, "down"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place_sidebar(c.x, c.y, c.w, c.h, 1.0, c.screen_bottom), c.want) << c.y << " " << c.h;
}

// Members are built in declaration order, so app comes last: it is initialised from the host, the
// two pending states and the pools. Destruction runs the other way, so the pools go before the
// host and the registry.
class AnnotationCommands : public ::testing::Test {
 protected:
  AnnotationCommands() {
    // The scale is read through a callback when a command asks for it, so a test can set the
    // member after registration and still affect the next window. The fixed monitors are 1280x800
    // at the origin and 1024x768 directly to its right; the overlay tests depend on these sizes.
    register_annotation_window_commands(
        registry, [this] { return scale; }, {},
        [] {
          return std::vector<platform::ScreenMonitor>{{0, 0, 1280, 800, true}, {1280, 0, 1024, 768, false}};
        });
    // "main" has to be present before the first call, since call() sends from that label by
    // default.
    host.add_window("main");
    call("cleanup_annotations");  // the flag is process-wide: every test starts from no windows
  }

  // Turns the callback reply into a return value by waiting on a future, so a test can inspect the
  // host as soon as the call returns. The callback refers to the local promise, which stays alive
  // because this function does not return before the reply has arrived. The wait has no time
  // limit, so a dispatched command must answer. Pass another label in from to test which windows
  // may use a command.
  CommandReply call(const std::string& name, nlohmann::json args = nlohmann::json::object(),
                    const std::string& from = "main") {
    std::promise<CommandReply> reply;
    CommandRequest request;
    request.name = name;
    request.json = std::move(args);
    request.window_label = from;
    EXPECT_TRUE(dispatch_command(registry, app, std::move(request), [&](CommandReply r) { reply.set_value(r); }));
    return reply.get_future().get();
  }

  // Gives the host operations recorded after the first n. Take n from host.operations().size()
  // just before the step under test. A count beyond the end is clamped and gives an empty list
  // rather than an iterator past the end.
  std::vector<std::string> ops_since(std::size_t n) {
    auto ops = host.operations();
    return {ops.begin() + static_cast<std::ptrdiff_t>(std::min(n, ops.size())), ops.end()};
  }

  double scale = 1.0;
  testing::LogCapture log;
  CommandRegistry registry;
  platform::FakeWindowHost host;
  PendingNotificationState notification;
  PendingTaskbarAction action;
  TaskPool workers{2};
  TaskPool blocking{1};
  AppServices app{host, notification, action, workers, blocking};
};

TEST_F(AnnotationCommands, SidebarIsBuiltOnceWithItsPlaceAndComesBackWhereItWas) {
  // Set before the first show, because the bar's size and place are worked out when it is built.
  // The numbers below match the 1.5 row of the placement table.
  scale = 1.5;
  ASSERT_TRUE(
      call("show_annotation_sidebar", {{"regionX", 100}, {"regionY", 300}, {"regionW", 800}, {"regionH", 600}}).ok);
  const auto bar = host.window("annotation-sidebar");
  // The page receives the region as it was passed in, not the bar's own position, together with
  // the side its menus open to. The region starts at 300 and the bar needs 102 above it, so the
  // direction is "down".
  EXPECT_EQ(bar.options.url, "annotation-sidebar.html?rx=100&ry=300&rw=800&rh=600&openDirection=down");
  EXPECT_FALSE(bar.options.decorations);
  EXPECT_TRUE(bar.options.always_on_top);
  EXPECT_TRUE(bar.options.skip_taskbar);
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.position.x, 89);
  EXPECT_EQ(bar.position.y, 198);
  EXPECT_EQ(bar.size.width, 822);

  call("hide_annotation_sidebar");
  EXPECT_FALSE(host.window("annotation-sidebar").visible);
  // The second show passes an all-zero region on purpose. If the place were worked out again, the
  // bar would leave x 89 and the list would hold more than the show and the focus.
  const auto n = host.operations().size();
  ASSERT_TRUE(call("show_annotation_sidebar", {{"regionX", 0}, {"regionY", 0}, {"regionW", 0}, {"regionH", 0}}).ok);
  EXPECT_EQ(ops_since(n), (std::vector<std::string>{"show annotation-sidebar", "set_focus annotation-sidebar"}));
  EXPECT_EQ(host.window("annotation-sidebar").position.x, 89);
}

TEST_F(AnnotationCommands, OverlayIsPrimedOffScreenThenPlacedClickThroughAndNeverTakesFocus) {
  const auto n = host.operations().size();
  ASSERT_TRUE(call("show_annotation_overlay", {{"x", 10}, {"y", 20}, {"width", 640}, {"height", 480}}).ok);
  const auto overlay = host.window("annotation-overlay");
  EXPECT_EQ(overlay.options.url, "annotation-overlay.html?x=10&y=20&w=640&h=480");
  EXPECT_FALSE(overlay.options.focus);
  EXPECT_TRUE(overlay.options.transparent);
  EXPECT_TRUE(overlay.ignore_cursor);
  const auto ops = ops_since(n);
  // Stops the test here if the list is short, since the iterators below step back five places from
  // the end.
  ASSERT_GE(ops.size(), 5u);
  EXPECT_EQ(ops.back(), "place_topmost annotation-overlay 10,20 640x480");
  // The four entries before the final placement must switch click-through off and on twice, ending
  // with it on. Checking them by position from the end leaves room for the operations that create
  // the window, while still fixing that priming comes before placing.
  const std::vector<std::string> priming(ops.end() - 5, ops.end() - 1);
  EXPECT_EQ(priming, (std::vector<std::string>{"set_ignore_cursor_events annotation-overlay false",
                                               "set_ignore_cursor_events annotation-overlay true",
                                               "set_ignore_cursor_events annotation-overlay false",
                                               "set_ignore_cursor_events annotation-overlay true"}));
  EXPECT_TRUE(log.has_containing("Created annotation-overlay window at 10,20 640x480"));

  // The overlay is closed before the next show so that a window has to be created and the prepared
  // failure is reached. The host's error text must come back to the caller behind the window's
  // name.
  host.fail_create = "no display";
  call("cleanup_annotations");
  const auto failed = call("show_annotation_overlay", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.body, "Failed to build annotation-overlay: no display");
}

TEST_F(AnnotationCommands, InteractiveSwitchesOnlyOnChangeAndRaisesTheBar) {
  call("show_annotation_sidebar", {{"regionX", 0}, {"regionY", 0}, {"regionW", 1920}, {"regionH", 1080}});
  call("show_annotation_overlay", {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}});
  // Taken after both windows are shown, so their own operations do not count towards the switch.
  auto n = host.operations().size();
  ASSERT_TRUE(call("set_annotation_interactive", {{"interactive", true}}).ok);
  EXPECT_EQ(ops_since(n), (std::vector<std::string>{"set_ignore_cursor_events annotation-overlay false",
                                                    "raise annotation-sidebar"}));
  n = host.operations().size();
  // The number of log lines is kept as well, because a repeated request must be silent: no window
  // operation and no new line.
  const auto lines = log.lines().size();
  ASSERT_TRUE(call("set_annotation_interactive", {{"interactive", true}}).ok);
  EXPECT_TRUE(ops_since(n).empty());
  EXPECT_EQ(log.lines().size(), lines);

  // Showing the overlay again resets the flag, so interactive takes effect once more.
  call("show_annotation_overlay", {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}});
  // A new show makes the overlay click-through again although it was interactive. If the
  // remembered flag were not reset with it, the next request for interactive would look like no
  // change and be skipped.
  EXPECT_TRUE(host.window("annotation-overlay").ignore_cursor);
  call("set_annotation_interactive", {{"interactive", true}});
  EXPECT_FALSE(host.window("annotation-overlay").ignore_cursor);
}

TEST_F(AnnotationCommands, TheOverlayHoldsThePointerOnlyWhenItsPageAsks) {
  // A recording's overlay is made interactive (the pen is picked) before its page has loaded on a
  // busy machine: nothing may hold the pointer then, or the recorder bar's Stop is out of reach.
  call("show_annotation_overlay", {{"x", 300}, {"y", 200}, {"width", 160}, {"height", 120}});
  call("set_annotation_interactive", {{"interactive", true}});
  EXPECT_FALSE(host.window("annotation-overlay").hold_pointer);
  // Sends a shape report under the overlay's own label, with one rectangle added to the given
  // arguments. The lambda returns nothing because ASSERT_TRUE leaves the enclosing function with a
  // plain return.
  const auto report = [&](nlohmann::json args) {
    args["rects"] = nlohmann::json::array({{0, 0, 10, 10}});
    ASSERT_TRUE(call("set_annotation_window_shape", args, "annotation-overlay").ok);
  };
  report({{"holdPointer", true}});
  EXPECT_TRUE(host.window("annotation-overlay").hold_pointer);
  report({{"holdPointer", false}});
  EXPECT_FALSE(host.window("annotation-overlay").hold_pointer);
  // A report that leaves holdPointer out is accepted and does not take the pointer.
  report(nlohmann::json::object());
  EXPECT_FALSE(host.window("annotation-overlay").hold_pointer);
}

TEST_F(AnnotationCommands, AnOverlayOverAWholeMonitorHoldsThePointerBeforeItsPageReports) {
  // Without the hold, the first stroke after the pen is picked can go through to the window below
  // before the page's first report; a full-screen window clicked there rises above the overlay.
  for (const auto& [x, w, held] : {std::tuple{0, 1280u, true}, {1280, 1024u, true}, {0, 1279u, false}}) {
    // Each round starts without an overlay, so the hold seen comes from this show and not from the
    // round before. The rectangles are tried against the fixture's monitors: 1280x800 covers the
    // first, 1024x800 at x 1280 covers the second, which is 768 high, and 1279 is one column
    // short.
    call("cleanup_annotations");
    call("show_annotation_overlay", {{"x", x}, {"y", 0}, {"width", w}, {"height", 800}});
    EXPECT_EQ(host.window("annotation-overlay").hold_pointer, held) << x << " " << w;
  }
}

TEST(OverlayCover, AWholeMonitorInsideTheRectangle) {
  // The second monitor has negative coordinates, so the comparison must work with signed edges.
  // The rectangle that covers both runs from -1280 to 1920 across and from -200 to 1080 down.
  const std::vector<platform::ScreenMonitor> two{{0, 0, 1920, 1080, true}, {-1280, -200, 1280, 1024, false}};
  struct Case {
    std::int32_t x, y;
    std::uint32_t w, h;
    bool covers;
  };
  const Case cases[] = {
      {0, 0, 1920, 1080, true},         // the primary exactly
      {-1280, -200, 3200, 1280, true},  // both
      {-1280, -200, 1280, 1024, true},  // the other one, left of and above the primary
      {0, 0, 1920, 1079, false},        // a row short
      {1, 0, 1920, 1080, false},        // a column off
      {200, 160, 640, 360, false},      // a recording's region
      {-1280, -200, 1280, 1023, false},
  };
  for (const auto& c : cases) EXPECT_EQ(covers_a_monitor(c.x, c.y, c.w, c.h, two), c.covers) << c.x << "," << c.y;
  // No monitors means nothing is covered. A monitor of zero size does not count either, although
  // its single point lies inside the rectangle.
  EXPECT_FALSE(covers_a_monitor(0, 0, 1920, 1080, {}));
  EXPECT_FALSE(covers_a_monitor(0, 0, 10, 10, {{0, 0, 0, 0, true}}));
}

TEST_F(AnnotationCommands, CleanupClosesBothAndTellsMainOnlyEvenWithoutWindows) {
  // Round 0 closes two open windows and round 1 runs with none. Both must send exactly one event,
  // so the main window hears of the end whatever was open.
  for (int round = 0; round < 2; ++round) {
    if (round == 0) {
      call("show_annotation_sidebar", {{"regionX", 0}, {"regionY", 0}, {"regionW", 800}, {"regionH", 600}});
      call("show_annotation_overlay", {{"x", 0}, {"y", 0}, {"width", 800}, {"height", 600}});
    }
    const auto before = host.emitted().size();
    ASSERT_TRUE(call("cleanup_annotations").ok);
    EXPECT_FALSE(host.exists("annotation-overlay"));
    EXPECT_FALSE(host.exists("annotation-sidebar"));
    const auto emitted = host.emitted();
    ASSERT_EQ(emitted.size(), before + 1);
    EXPECT_EQ(emitted.back().event, "screen-annotation-closed");
    EXPECT_EQ(emitted.back().target, std::optional<std::string>("main"));
    EXPECT_TRUE(emitted.back().payload.is_null());
  }
}

TEST_F(AnnotationCommands, PageCallsAreDataFromTheAnnotationWindowsAndMainOnly) {
  // The arguments are a JSON array of mixed types, nulls included, passed along as data with a
  // function name instead of as script text.
  const nlohmann::json pen = {{"name", "setTool"}, {"args", {"pen", "#359e92", 4, 1.0, nullptr, nullptr}}};
  // No overlay yet: nothing to run it in, and no error.
  auto r = call("eval_annotation_overlay", pen, "annotation-sidebar");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "null");

  call("show_annotation_overlay", {{"x", 0}, {"y", 0}, {"width", 800}, {"height", 600}});
  call("show_annotation_sidebar", {{"regionX", 0}, {"regionY", 0}, {"regionW", 800}, {"regionH", 600}});
  for (const char* from : {"annotation-sidebar", "main"}) EXPECT_TRUE(call("eval_annotation_overlay", pen, from).ok);
  // Two scripts, one per sender in the loop. The call made before the overlay existed was answered
  // with null and dropped, not kept for later; otherwise this would be three.
  EXPECT_EQ(host.window("annotation-overlay").scripts.size(), 2u);

  const auto refused = call("eval_annotation_overlay", pen, "media-notification");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.body, "eval_annotation_overlay is not allowed from window 'media-notification'");
  // Names outside each page's table, and page code as a "name", go nowhere.
  for (const auto& [command, name] :
       std::vector<std::pair<std::string, std::string>>{{"eval_annotation_overlay", "__sidebarSyncTool"},
                                                        {"eval_annotation_overlay", "alert(1)"},
                                                        {"eval_annotation_sidebar", "setTool"},
                                                        {"eval_annotation_sidebar", "constructor"}}) {
    // The two pages have separate tables: setTool belongs to the overlay and is refused for the
    // bar, and __sidebarSyncTool the other way round. "constructor" is a name JavaScript objects
    // inherit, so it must be refused like any other unlisted name.
    EXPECT_FALSE(call(command, {{"name", name}, {"args", nlohmann::json::array()}}, "annotation-overlay").ok) << name;
  }
  // The arguments must be an array even for a listed name, and a request that carries js in place
  // of name is refused.
  EXPECT_FALSE(call("eval_annotation_overlay", {{"name", "clearTool"}, {"args", "x"}}, "annotation-sidebar").ok);
  EXPECT_FALSE(call("eval_annotation_overlay", {{"js", "alert(1)"}}, "annotation-sidebar").ok);
  // Arguments past the cap reach no page; up to it they do.
  const std::string big(kMaxAnnotationArgsBytes, 'a');
  const auto huge = call("eval_annotation_overlay", {{"name", "setTool"}, {"args", {big}}}, "annotation-sidebar");
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.body, "eval_annotation_overlay: the arguments are larger than 64 KiB");
  EXPECT_FALSE(call("eval_annotation_sidebar", {{"name", "__sidebarSyncTool"}, {"args", {big}}}, "main").ok);
  EXPECT_EQ(host.window("annotation-overlay").scripts.size(), 2u);
  EXPECT_TRUE(call("eval_annotation_overlay", {{"name", "setTool"}, {"args", {big.substr(0, 60000)}}}, "main").ok);
  EXPECT_EQ(host.window("annotation-overlay").scripts.size(), 3u);
  EXPECT_TRUE(host.window("annotation-sidebar").scripts.empty());
}

#ifdef ANNOTATION_NODE
// Runs the scripts one after another in a bare global scope, the way the web view runs them, and
// returns what the final expression prints.
std::string run_in_node(const std::vector<std::string>& scripts, const std::string& probe) {
  // The process id in the folder name keeps test processes running at the same time from
  // overwriting each other's script.
  const auto dir = std::filesystem::temp_directory_path() / ("annotation-calls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "run.js";
  {
    // The stream lives in its own block so that it is flushed and closed before Node opens the
    // file.
    std::ofstream out(file);
    out << "const window = globalThis;\n";
    for (const auto& s : scripts) out << s << "\n";
    // JSON.stringify gives compact text and write adds no newline, so the result can be compared
    // exactly. If a script throws, this line is not reached and the output stays empty.
    out << "process.stdout.write(JSON.stringify(" << probe << "));\n";
  }
  const std::string cmd = std::string(ANNOTATION_NODE) + " " + file.string();
  std::string output;
  // If the process cannot be started the output stays empty, which fails the caller's comparison.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    ::pclose(p);
  }
  std::filesystem::remove_all(dir);
  return output;
}

TEST(AnnotationCallScript, QueuesTheLatestCallPerNameUntilThePageIsReadyThenCallsDirectly) {
  const auto overlay = [](const std::string& name, nlohmann::json args) {
    // The result is dereferenced without a check, so pass names that the overlay accepts.
    return *annotation_call_script(AnnotationTarget::Overlay, name, args);
  };
  // A hostile text stays a string argument: it is never run.
  const std::string tricky = "'); globalThis.pwned = 1; ('</script>\u2028";
  // setTool is called twice before the page is ready. The later call replaces the earlier one, so
  // the queue holds clearTool and then setTool with the pen.
  const std::vector<std::string> queued{overlay("clearTool", nlohmann::json::array()),
                                        overlay("setTool", {"line", "#000", 2}),
                                        overlay("setTool", {"pen", tricky, 4})};
  // The inner pairs are written with json::array because nlohmann reads a brace list of pairs that
  // start with a string as an object, which would lose the array form the queue has.
  EXPECT_EQ(run_in_node(queued, "[window.__annotationQueue, window.pwned === undefined]"),
            nlohmann::json({nlohmann::json::array({nlohmann::json::array({"clearTool", nlohmann::json::array()}),
                                                   nlohmann::json::array({"setTool", {"pen", tricky, 4}})}),
                            true})
                .dump());

  // setTool is defined before the script runs, as on a loaded page. The call must arrive at once
  // with its null intact and leave no queue behind.
  std::vector<std::string> direct{"window.got = []; window.setTool = (...a) => window.got.push(a);"};
  direct.push_back(overlay("setTool", {"rect", nullptr, 0}));
  EXPECT_EQ(run_in_node(direct, "[window.got, window.__annotationQueue === undefined]"), R"([[["rect",null,0]],true])");

  // The tool bar's functions are called only when they exist; nothing is queued for it.
  const auto sync = *annotation_call_script(AnnotationTarget::Sidebar, "__sidebarSyncTool", {"pen", true});
  // The printed "true" also shows that the script did not throw when the function was missing.
  EXPECT_EQ(run_in_node({sync}, "window.__annotationQueue === undefined"), "true");
  EXPECT_EQ(run_in_node({"window.__sidebarSyncTool = (t, b) => { window.seen = [t, b]; };", sync}, "window.seen"),
            R"(["pen",true])");
}
#endif

}  // namespace
}  // namespace vantorel::annotation
