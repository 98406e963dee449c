#include "src/overlay/region_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "tests/support/log_capture.h"
#include "platform/fakes/fake_window_host.h"
#include "src/core/base64.h"
#include "src/core/png_codec.h"

namespace vantorel::overlay {
namespace {

using namespace std::chrono_literals;
using platform::FakeWindowHost;
using platform::RgbaImage;

// Records the waits instead of sleeping; a wait for a signal ends at once with whatever the
// signal's state is by then (the fake host delivers answers synchronously inside emit).
class FakeClock : public Clock {
 public:
  void sleep_for(std::chrono::milliseconds d) override {
    std::lock_guard lock(mutex);
    sleeps.push_back(d.count());
  }
  bool wait_for(OneShot& signal, std::chrono::milliseconds timeout) override {
    std::lock_guard lock(mutex);
    waits.push_back(timeout.count());
    const bool got = signal.signalled();
    answered.push_back(got);
    return got;
  }
  std::uint64_t unix_millis() override { return now; }

  std::mutex mutex;
  std::vector<long> sleeps, waits;
  std::vector<bool> answered;
  std::uint64_t now = 0;
};

RgbaImage gradient(std::uint32_t w, std::uint32_t h) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  return img;
}

CapturedFrame frame_of(const RgbaImage& img) {
  CapturedFrame f;
  f.pixels = img;
  f.png = encode_png(img, true);
  f.result = {base64_encode(f.png), img.width, img.height};
  return f;
}

std::vector<std::string> events(FakeWindowHost& host) {
  std::vector<std::string> out;
  for (const auto& e : host.emitted()) out.push_back(e.event);
  return out;
}

class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest() {
    platform::WindowOptions main;
    main.width = 630;
    main.height = 122;
    host.add_window("main", main);
    env.list_monitors = [this] { return monitors; };
    env.capture_fullscreen = [this] {
      ++captures;
      if (capture_error) throw std::runtime_error(*capture_error);
      return frame_of(screen);
    };
  }

  // Answers the overlay's start event the way the selection screen does once it has drawn.
  void answer_ready() {
    host.on_emit = [this](const FakeWindowHost::Emitted& e) {
      if (e.event == kStartRegionSelection) host.page_emit("region-selection-ready", nullptr);
    };
  }

  testing::LogCapture log;
  FakeWindowHost host;
  FakeClock clock;
  OverlayEnv env{host, clock, {}, {}};
  std::vector<MonitorInfo> monitors{{0, "Display 0", 0, 0, 320, 200, true, 1.0f, 0},
                                    {1, "Display 1", 320, 0, 100, 100, false, 1.0f, 1}};
  RgbaImage screen = gradient(320, 200);
  std::optional<std::string> capture_error;
  std::atomic<int> captures{0};
  RegionSelection selection;
};

TEST_F(SelectionTest, StartTurnsMainIntoTheOverlayAndWaitsForTheReadyAnswer) {
  answer_ready();
  const CaptureResult r = selection.start(env, kStartRegionSelection);
  EXPECT_EQ(r.width, 320u);
  EXPECT_EQ(r.height, 200u);
  EXPECT_EQ(decode_png(base64_decode(r.data)).pixels, screen.pixels);

  const std::vector<std::string> want{
      "park main",
      "wait_until_hidden main 2500",
      "set_decorations main false",
      "set_always_on_top main true",
      "set_size main 320x200",
      "show main",
      "emit start-region-selection",
      "unpark main 0,0",
      "show main",
      "set_focus main",
      "emit region-selection-shown",
      "set_focus main",
  };
  EXPECT_EQ(host.operations(), want);
  EXPECT_EQ(clock.sleeps, (std::vector<long>{50}));
  EXPECT_EQ(clock.waits, (std::vector<long>{800}));
  EXPECT_EQ(clock.answered, (std::vector<bool>{true}));
  const auto emitted = host.emitted();
  EXPECT_EQ(emitted[0].payload["data"], r.data);
  EXPECT_EQ(emitted[0].payload["width"], 320);
  EXPECT_TRUE(emitted[1].payload.is_null());

  EXPECT_TRUE(selection.capture_in_progress());
  EXPECT_TRUE(selection.has_screenshot());
  const auto saved = selection.saved_window_state();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 630u);
  EXPECT_EQ(saved->height, 122u);
  EXPECT_FALSE(saved->maximized);
  EXPECT_TRUE(log.has("[INFO] Saved window state: 630x122, maximized: false"));
  // The listener is gone once the wait is over: a late answer reaches nobody.
  host.page_emit("region-selection-ready", nullptr);
}

// The grab waits for main to leave the screen, not for a fixed time, and never past the deadline
// when the window system does not answer. A main the page hid a moment before may still be fading
// out: the window system is asked then too (it answers at once for a window long gone).
TEST_F(SelectionTest, GrabWaitsForMainToLeaveTheScreen) {
  struct Case {
    const char* name;
    bool main_visible;
    bool hidden_in_time;
    std::vector<std::string> before_grab;
    bool warned;
  };
  const Case cases[] = {
      {"shown, gone in time", true, true, {"park main", "wait_until_hidden main 2500"}, false},
      {"shown, still there at the deadline", true, false, {"park main", "wait_until_hidden main 2500"}, true},
      {"not shown", false, true, {"park main", "wait_until_hidden main 2500"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowHost h;
    platform::WindowOptions main;
    main.visible = c.main_visible;
    h.add_window("main", main);
    h.hidden_in_time = c.hidden_in_time;
    const auto warnings = [&] {
      const auto all = log.lines();
      return std::count(all.begin(), all.end(),
                        "[WARN] [capture.overlay] main was still on the screen at the deadline; capturing anyway");
    };
    const auto warned_before = warnings();
    std::vector<std::string> seen_at_grab;
    OverlayEnv e{h, clock, env.list_monitors, [&] {
                   seen_at_grab = h.operations();
                   return frame_of(screen);
                 }};
    RegionSelection s;
    s.start(e, kStartGifRegionSelection);
    EXPECT_EQ(seen_at_grab, c.before_grab);
    EXPECT_EQ(warnings() - warned_before, c.warned ? 1 : 0);
    // Shown as the overlay either way.
    EXPECT_TRUE(h.window("main").visible);
  }
  EXPECT_EQ(std::count(clock.sleeps.begin(), clock.sleeps.end(), 1000), 0) << "a fixed pause came back";
}

// The page draws the frozen screen in a window that is mapped beyond every monitor, and the
// window comes onto the primary monitor only with the page's answer for this very selection; a
// window shown before that would show whatever it held before (the launcher, or the frozen screen
// of the selection before). Scaled screens and monitors left of or right of the primary included.
TEST_F(SelectionTest, OverlayIsDrawnParkedOffTheScreensAndMovedOnOnlyAfterTheAnswer) {
  struct Case {
    const char* name;
    std::vector<MonitorInfo> monitors;
    double scale;
    double placed_x, placed_y;
  };
  const Case cases[] = {
      {"one monitor", {{0, "D0", 0, 0, 320, 200, true, 1.0f, 0}}, 1.0, 0, 0},
      {"a second monitor to the right", monitors, 1.0, 0, 0},
      {"primary right of a monitor at negative x",
       {{0, "D0", -500, 0, 500, 300, false, 1.0f, 0}, {1, "D1", 0, 100, 320, 200, true, 1.0f, 1}},
       1.0,
       0,
       100},
      {"scale 2", {{0, "D0", 0, 0, 640, 400, true, 2.0f, 0}}, 2.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowHost h;
    platform::WindowOptions main;
    main.width = 630;
    main.height = 122;
    h.add_window("main", main);
    h.set_scale("main", c.scale);
    std::vector<FakeWindowHost::Window> at_emit, at_answer;
    h.on_emit = [&](const FakeWindowHost::Emitted& e) {
      if (e.event != kStartRegionSelection) return;
      at_emit.push_back(h.window("main"));
      // A second look just before the answer: nothing has moved the window in between.
      at_answer.push_back(h.window("main"));
      h.page_emit("region-selection-ready", nullptr);
    };
    OverlayEnv e{h, clock, [&] { return c.monitors; }, env.capture_fullscreen};
    RegionSelection s;
    s.start(e, kStartRegionSelection);
    ASSERT_EQ(at_emit.size(), 1u);
    EXPECT_TRUE(at_emit[0].visible) << "not mapped while the page draws: no frames, throttled timers";
    EXPECT_TRUE(at_emit[0].parked);
    const MonitorInfo& primary =
        *std::find_if(c.monitors.begin(), c.monitors.end(), [](auto& m) { return m.is_primary; });
    EXPECT_EQ(at_emit[0].size.width, primary.width / c.scale);
    const auto done = h.window("main");
    EXPECT_EQ(done.position.x, c.placed_x);
    EXPECT_EQ(done.position.y, c.placed_y);
    EXPECT_TRUE(done.visible);
    EXPECT_FALSE(done.parked);
  }
}

// Two selections in a row: the second is parked again before its frozen screen goes out, and an
// answer that the first selection's page sends late (after the second has begun) is not taken as
// the second's: the second waits for its own answer, and without one is shown only at the deadline.
TEST_F(SelectionTest, EachSelectionIsParkedAgainAndAnOldAnswerDoesNotShowTheNewOne) {
  answer_ready();
  selection.start(env, kStartRegionSelection);
  selection.cancel(env);
  ASSERT_FALSE(host.window("main").parked);

  host.on_emit = nullptr;
  std::vector<FakeWindowHost::Window> at_emit;
  bool late_sent = false;
  env.capture_fullscreen = [&] {
    // The first page's answer, late: sent while the second set-up is under way.
    host.page_emit("region-selection-ready", nullptr);
    late_sent = true;
    return frame_of(screen);
  };
  host.on_emit = [&](const FakeWindowHost::Emitted& e) {
    if (e.event == kStartRegionSelection) at_emit.push_back(host.window("main"));
  };
  const std::size_t waits_before = clock.waits.size();
  selection.start(env, kStartRegionSelection);
  ASSERT_TRUE(late_sent);
  ASSERT_EQ(at_emit.size(), 1u);
  EXPECT_TRUE(at_emit[0].parked);
  EXPECT_TRUE(at_emit[0].visible);
  ASSERT_EQ(clock.answered.size(), waits_before + 1);
  EXPECT_FALSE(clock.answered.back()) << "the first selection's answer let the second one show";
  EXPECT_FALSE(host.window("main").parked);
}

TEST_F(SelectionTest, OverlayIsShownEvenWhenTheReadyAnswerNeverComes) {
  selection.start(env, kStartRegionSelection);
  EXPECT_EQ(clock.waits, (std::vector<long>{800}));
  EXPECT_EQ(clock.answered, (std::vector<bool>{false}));
  EXPECT_EQ(events(host), (std::vector<std::string>{kStartRegionSelection, "region-selection-shown"}));
  EXPECT_TRUE(host.window("main").visible);
}

// With real waits: an answer from another thread ends the 800 ms wait early. The wait's own
// result tells that, where its length would also count a busy machine's stalls.
TEST_F(SelectionTest, RealWaitEndsAsSoonAsTheAnswerArrives) {
  struct WatchedClock : SystemClock {
    bool wait_for(OneShot& signal, std::chrono::milliseconds timeout) override {
      const auto t0 = std::chrono::steady_clock::now();
      const bool got = SystemClock::wait_for(signal, timeout);
      answered.push_back(got);
      // A wait that slept its whole length and then looked would also answer true.
      cut_short.push_back(std::chrono::steady_clock::now() - t0 < timeout);
      return got;
    }
    std::vector<bool> answered, cut_short;
  } real;
  OverlayEnv real_env{host, real, env.list_monitors, env.capture_fullscreen};
  std::thread answer;
  host.on_emit = [&](const FakeWindowHost::Emitted& e) {
    if (e.event == kStartRegionSelection)
      answer = std::thread([&] {
        std::this_thread::sleep_for(20ms);
        host.page_emit("region-selection-ready", nullptr);
      });
  };
  selection.start(real_env, kStartRegionSelection);
  answer.join();
  EXPECT_EQ(real.answered, (std::vector<bool>{true}));
  EXPECT_EQ(real.cut_short, (std::vector<bool>{true}));
}

TEST_F(SelectionTest, RecordingRegionStartsNeverWaitForAnAnswer) {
  for (const std::string& event : {kStartGifRegionSelection, kStartVideoRegionSelection}) {
    selection.reset();
    selection.start(env, event);
  }
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(events(host), (std::vector<std::string>{kStartGifRegionSelection, "region-selection-shown",
                                                    kStartVideoRegionSelection, "region-selection-shown"}));
}

// Of two starts at the same time exactly one proceeds; the other brings the overlay forward.
TEST_F(SelectionTest, SecondConcurrentStartIsRefused) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> first_capturing;
  env.capture_fullscreen = [&] {
    first_capturing.set_value();
    released.wait();
    return frame_of(screen);
  };
  auto first = std::async(std::launch::async, [&] { return selection.start(env, kStartRegionSelection); });
  first_capturing.get_future().wait();
  const std::size_t ops_before = host.operations().size();
  try {
    selection.start(env, kStartRegionSelection);
    FAIL() << "second start went through";
  } catch (const SelectionError& e) {
    EXPECT_STREQ(e.what(), "Capture already in progress");
  }
  const auto ops = host.operations();
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(ops_before), ops.end()),
            (std::vector<std::string>{"show main", "set_focus main"}));
  release.set_value();
  EXPECT_EQ(first.get().width, 320u);
  EXPECT_TRUE(selection.capture_in_progress());
}

// A host whose window operations wait for the UI thread, and whose UI thread is busy with a
// reset at that moment: the refused start must not hold anything the reset needs. The wait is
// bounded so that a regression fails here instead of hanging the suite.
class UiThreadHost : public FakeWindowHost {
 public:
  std::function<void()> ui_work;
  std::atomic<bool> ui_work_finished{false};
  std::thread ui_thread;
  void show_impl(const std::string& label) override {
    if (ui_work) {
      auto finished = std::make_shared<OneShot>();
      ui_thread = std::thread([work = std::move(ui_work), finished] {
        work();
        finished->signal();
      });
      ui_work = nullptr;
      ui_work_finished = finished->wait_for(5s);
    }
    FakeWindowHost::show_impl(label);
  }
  ~UiThreadHost() override {
    if (ui_thread.joinable()) ui_thread.join();
  }
};

TEST(SelectionLocking, RefusedStartDoesNotBlockAResetOnTheUiThread) {
  UiThreadHost host;
  host.add_window("main");
  FakeClock clock;
  RegionSelection selection;
  OverlayEnv env{host, clock,
                 [] {
                   return std::vector<MonitorInfo>{{0, "D", 0, 0, 4, 4, true, 1.0f, 0}};
                 },
                 [] { return frame_of(gradient(4, 4)); }};
  selection.start(env, kStartGifRegionSelection);
  ASSERT_TRUE(selection.capture_in_progress());

  host.ui_work = [&] { selection.reset(); };
  EXPECT_THROW(selection.start(env, kStartRegionSelection), SelectionError);
  host.ui_thread.join();
  EXPECT_TRUE(host.ui_work_finished) << "the reset waited for the refused start";
  EXPECT_FALSE(selection.capture_in_progress());
}

TEST_F(SelectionTest, MaximizedMainIsUnmaximizedAndMaximizedAgainOnCancel) {
  host.maximize("main");
  selection.start(env, kStartGifRegionSelection);
  auto ops = host.operations();
  EXPECT_EQ(ops[1], "unmaximize main");
  EXPECT_EQ(ops[2], "park main");
  EXPECT_TRUE(selection.saved_window_state()->maximized);

  const std::size_t before = ops.size();
  selection.cancel(env);
  ops = host.operations();
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
            (std::vector<std::string>{"set_always_on_top main false", "set_decorations main false", "maximize main",
                                      "show main", "set_focus main", "emit region-capture-cancelled"}));
  EXPECT_FALSE(selection.capture_in_progress());
  EXPECT_FALSE(selection.has_screenshot());
  EXPECT_FALSE(selection.saved_window_state());
  EXPECT_TRUE(log.has("[INFO] Cancelling region capture"));
}

TEST_F(SelectionTest, CancelRestoresTheSavedSizeCentred) {
  selection.start(env, kStartRegionSelection);
  const std::size_t before = host.operations().size();
  selection.cancel(env);
  const auto ops = host.operations();
  EXPECT_EQ(
      std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
      (std::vector<std::string>{"set_always_on_top main false", "set_decorations main false", "set_size main 630x122",
                                "center main", "show main", "set_focus main", "emit region-capture-cancelled"}));
  EXPECT_TRUE(log.has("[INFO] [capture.overlay] restore_window 630x122 maximized=false"));
}

TEST_F(SelectionTest, RestoreWithoutSavedStateLeavesTheSizeAlone) {
  selection.cancel(env);
  const std::vector<std::string> want{"set_always_on_top main false", "set_decorations main false", "show main",
                                      "set_focus main", "emit region-capture-cancelled"};
  EXPECT_EQ(host.operations(), want);
  EXPECT_TRUE(log.has("[WARN] [capture.overlay] restore_window: no saved state"));
}

TEST_F(SelectionTest, FailedCaptureEndsTheSetUpWithANewSid) {
  clock.now = 1'000'000;
  capture_error = "BitBlt failed: XGetImage failed";
  try {
    selection.start(env, kStartRegionSelection);
    FAIL();
  } catch (const SelectionError& e) {
    EXPECT_STREQ(e.what(), "BitBlt failed: XGetImage failed");
  }
  EXPECT_FALSE(selection.capture_in_progress());
  EXPECT_FALSE(selection.has_screenshot());
  EXPECT_EQ(events(host), (std::vector<std::string>{"region-capture-cancelled"}));
  // Counter 1 and 2, each XOR the time.
  EXPECT_TRUE(log.has("[INFO] [capture.overlay] [sid=" + std::to_string(1 ^ 1'000'000) +
                      "] setup_overlay start event=start-region-selection"));
  EXPECT_TRUE(log.has("[ERROR] [capture.overlay] [sid=" + std::to_string(2 ^ 1'000'000) +
                      "] fail_overlay_setup: BitBlt failed: XGetImage failed"));
  // The failure restored the window from the state saved a moment before.
  EXPECT_FALSE(selection.saved_window_state());
  // And a new start proceeds.
  capture_error.reset();
  EXPECT_NO_THROW(selection.start(env, kStartRegionSelection));
}

TEST_F(SelectionTest, NoPrimaryMonitor) {
  monitors.clear();
  try {
    selection.start(env, kStartRegionSelection);
    FAIL();
  } catch (const SelectionError& e) {
    EXPECT_STREQ(e.what(), "No primary monitor found");
  }
  EXPECT_EQ(captures.load(), 0);
  EXPECT_FALSE(selection.capture_in_progress());
}

TEST_F(SelectionTest, AnnotationOverlayIsHiddenAndNotShownAgain) {
  host.add_window("annotation-overlay", {});
  host.show("annotation-overlay");
  selection.start(env, kStartRegionSelection);
  EXPECT_FALSE(host.window("annotation-overlay").visible);
  selection.complete_region(env, 0, 0, 10, 10, false, std::nullopt);
  EXPECT_FALSE(host.window("annotation-overlay").visible);
}

TEST_F(SelectionTest, WithoutMainTheSetUpSucceedsQuietly) {
  FakeWindowHost empty;
  OverlayEnv bare{empty, clock, env.list_monitors, env.capture_fullscreen};
  EXPECT_EQ(selection.start(bare, kStartRegionSelection).width, 320u);
  EXPECT_TRUE(empty.operations().empty());
  EXPECT_TRUE(selection.has_screenshot());
  EXPECT_EQ(selection.complete_region(bare, 0, 0, 5, 5, false, std::nullopt).width, 5u);
  EXPECT_TRUE(empty.operations().empty());
}

TEST_F(SelectionTest, CompletionCutsMasksAndHandsMainBack) {
  selection.start(env, kStartRegionSelection);
  const std::size_t before = host.operations().size();
  const CaptureResult r =
      selection.complete_region(env, 300, 190, 50, 50, true, std::vector<Point>{{0, 0}, {20, 0}, {0, 10}});
  EXPECT_EQ(r.width, 20u);  // cut at the screenshot's edge
  EXPECT_EQ(r.height, 10u);
  const RgbaImage img = decode_png(base64_decode(r.data));
  EXPECT_EQ(img.row(0)[0], 44);  // x 300 of the gradient
  EXPECT_EQ(img.row(0)[1], 190);
  EXPECT_EQ(img.row(0)[3], 0);           // circle corner
  EXPECT_EQ(img.row(5)[15 * 4 + 3], 0);  // inside the disc but outside the triangle
  EXPECT_EQ(img.row(3)[4 * 4 + 3], 255);

  const auto ops = host.operations();
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
            (std::vector<std::string>{"set_always_on_top main false", "show main", "set_focus main",
                                      "emit region-capture-complete"}));
  EXPECT_EQ(host.emitted().back().payload["data"], r.data);
  EXPECT_EQ(host.emitted().back().payload["width"], 20);
  EXPECT_FALSE(selection.capture_in_progress());
  EXPECT_FALSE(selection.has_screenshot());
  EXPECT_FALSE(selection.saved_window_state());
  EXPECT_EQ(host.window("main").size.width, 320);  // still covers the primary monitor
}

TEST_F(SelectionTest, StartBeyondTheScreenshotGivesTheLastColumn) {
  selection.start(env, kStartRegionSelection);
  const CaptureResult r = selection.complete_region(env, 5000, 10, 30, 30, false, std::nullopt);
  EXPECT_EQ(r.width, 1u);
  EXPECT_EQ(r.height, 30u);
}

TEST_F(SelectionTest, EmptySelectionCancels) {
  selection.start(env, kStartRegionSelection);
  try {
    selection.complete_region(env, 10, 10, 0, 5, false, std::nullopt);
    FAIL();
  } catch (const SelectionError& e) {
    EXPECT_STREQ(e.what(), "Selection cancelled");
  }
  EXPECT_EQ(events(host).back(), "region-capture-cancelled");
  EXPECT_FALSE(selection.capture_in_progress());
}

TEST_F(SelectionTest, ResetThenCompleteFindsNoScreenshot) {
  selection.start(env, kStartRegionSelection);
  selection.reset();
  EXPECT_FALSE(selection.capture_in_progress());
  EXPECT_FALSE(selection.saved_window_state());
  const std::size_t before = host.operations().size();
  try {
    selection.complete_region(env, 0, 0, 10, 10, false, std::nullopt);
    FAIL();
  } catch (const SelectionError& e) {
    EXPECT_STREQ(e.what(), "No screenshot stored");
  }
  EXPECT_TRUE(log.has("[ERROR] No screenshot stored"));
  EXPECT_TRUE(log.has("[ERROR] complete_region_capture failed: No screenshot stored, restoring window"));
  // The window is restored, but no cancel event goes out on this path.
  const auto ops = host.operations();
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
            (std::vector<std::string>{"set_always_on_top main false", "set_decorations main false", "show main",
                                      "set_focus main"}));
  EXPECT_NO_THROW(selection.start(env, kStartRegionSelection));
}

TEST_F(SelectionTest, UndecodableScreenshotFailsWithTheDecodersText) {
  selection.store_screenshot(StoredScreenshot{{1, 2, 3}, std::nullopt});
  try {
    selection.complete_region(env, 0, 0, 10, 10, false, std::nullopt);
    FAIL();
  } catch (const SelectionError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to load image: ", 0), 0u) << e.what();
  }
}

TEST_F(SelectionTest, RecordingRegionCompletion) {
  selection.start(env, kStartGifRegionSelection);
  const std::size_t before = host.operations().size();
  const RegionRect r = selection.complete_recording_region(env, RecordingKind::Gif, {5, 6, 70, 80});
  EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height), std::make_tuple(5u, 6u, 70u, 80u));
  const auto ops = host.operations();
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
            (std::vector<std::string>{"set_always_on_top main false"}));
  EXPECT_FALSE(selection.capture_in_progress());
  EXPECT_FALSE(selection.has_screenshot());
  EXPECT_TRUE(log.has("[INFO] [GIF] complete_gif_region received: x=5, y=6, width=70, height=80"));
  EXPECT_TRUE(log.has("[INFO] [GIF] complete_gif_region returning: x=5, y=6, width=70, height=80"));

  selection.start(env, kStartVideoRegionSelection);
  EXPECT_THROW(selection.complete_recording_region(env, RecordingKind::Video, {5, 6, 70, 0}), SelectionError);
  EXPECT_EQ(events(host).back(), "region-capture-cancelled");
  EXPECT_TRUE(log.has("[INFO] [VIDEO DEBUG] complete_video_region received: x=5, y=6, width=70, height=0"));
}

}  // namespace
}  // namespace vantorel::overlay
