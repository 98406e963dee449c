// A whole pick over fake windows, clipboard and pointer: the copy, the toast and its closers,
// the cancel, and the guard against a second pick.
#include "src/eyedropper/eyedropper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/fakes/fake_plugin_services.h"
#include "platform/fakes/fake_screen.h"
#include "platform/fakes/fake_screen_pointer.h"
#include "platform/fakes/fake_window_host.h"

namespace vantorel::eyedropper {
namespace {

using namespace std::chrono_literals;
using platform::PointerState;

// The fake host, with a hook that runs in the closing thread just before a window closes.
struct HookedHost : platform::FakeWindowHost {
  std::function<void(const std::string&)> before_close;
  void close_impl(const std::string& label) override {
    if (before_close) before_close(label);
    FakeWindowHost::close_impl(label);
  }
};

struct Fixture {
  HookedHost windows;
  platform::FakeClipboard clipboard;
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>(2560, 1440, 0x0aabff);
  std::deque<PointerState> script{{300, 200, false}, {300, 200, false}, {300, 200, true}};
  std::function<void()> on_open;
  std::unique_ptr<Eyedropper> picker;

  explicit Fixture(EyedropperTimings t = {0ms, 0ms, 3000ms, 1ms, 16}) {
    windows.add_window("main");
    screen->scale = 1.5;
    screen->monitor_list = {{0, 0, 2560, 1440, true}};
    picker = std::make_unique<Eyedropper>(EyedropperServices{windows, clipboard, screen,
                                                             [this]() -> std::unique_ptr<platform::ScreenPointer> {
                                                               if (on_open) on_open();
                                                               auto p = std::make_unique<platform::FakeScreenPointer>(
                                                                   screen->picture());
                                                               p->script(script);
                                                               return p;
                                                             },
                                                             [](std::chrono::milliseconds) {}, t});
  }
  ~Fixture() { picker.reset(); }  // joins the toast helpers before the fakes go

  int count(const std::string& op) {
    const auto ops = windows.operations();
    return static_cast<int>(std::count(ops.begin(), ops.end(), op));
  }
};

TEST(EyedropperTest, PickCopiesConfirmsAndToasts) {
  Fixture f;
  EXPECT_EQ(f.picker->pick(), "#0AABFF");
  EXPECT_EQ(f.clipboard.text, "#0AABFF");
  EXPECT_EQ(f.count("hide main"), 1);
  EXPECT_EQ(f.count("create eyedropper eyedropper.html"), 1);
  EXPECT_EQ(f.count("set_ignore_cursor_events eyedropper true"), 1);
  EXPECT_EQ(f.count("set_background_color eyedropper 26,26,46,255"), 1);
  EXPECT_EQ(f.count("set_background_color color-toast 0,0,0,0"), 1);
  EXPECT_EQ(f.count("close eyedropper"), 1);
  EXPECT_EQ(f.count("show main"), 1);
  // The page has the colour from its address before it could hear any push.
  EXPECT_EQ(f.count("create color-toast color-toast.html?color=%230AABFF"), 1);
  EXPECT_FALSE(f.windows.exists("eyedropper"));
  const auto toast = f.windows.window("color-toast");
  EXPECT_TRUE(toast.options.transparent);
  // 360 x 108 physical pixels at (1100, 42) on a 1.5 desktop.
  EXPECT_DOUBLE_EQ(toast.size.width * 1.5, 360);
  EXPECT_DOUBLE_EQ(toast.size.height * 1.5, 108);
  EXPECT_DOUBLE_EQ(toast.position.x * 1.5, 1100);
  EXPECT_DOUBLE_EQ(toast.position.y * 1.5, 42);
  EXPECT_TRUE(toast.ignore_cursor);
  // The toast's page hears the colour until it has pushed it 16 times.
  for (int i = 0; i < 15000 && f.windows.window("color-toast").scripts.size() < 16; ++i)
    std::this_thread::sleep_for(2ms);
  const auto scripts = f.windows.window("color-toast").scripts;
  EXPECT_EQ(scripts.size(), 16u);
  EXPECT_EQ(scripts.front(), "window.t&&window.t('#0AABFF')");
}

TEST(EyedropperTest, EscapeReturnsNothingWithoutCopyOrToast) {
  Fixture f;
  f.script = {{300, 200, false}, {300, 200, false, true}};
  EXPECT_EQ(f.picker->pick(), std::nullopt);
  EXPECT_FALSE(f.clipboard.text);
  EXPECT_FALSE(f.windows.exists("color-toast"));
  EXPECT_FALSE(f.windows.exists("eyedropper"));
  EXPECT_EQ(f.count("show main"), 1);
  // The guard is released: another pick may run.
  f.script = {{1, 1, false}, {1, 1, true}};
  EXPECT_EQ(f.picker->pick(), "#0AABFF");
}

TEST(EyedropperTest, SecondPickIsRefusedAndLeavesTheFirstAlone) {
  Fixture f;
  std::promise<void> opened, go_on;
  auto go = go_on.get_future().share();
  f.on_open = [&] {
    opened.set_value();
    go.wait();
  };
  auto first = std::async(std::launch::async, [&] { return f.picker->pick(); });
  opened.get_future().wait();
  f.on_open = nullptr;
  EXPECT_THROW(
      {
        try {
          f.picker->pick();
        } catch (const EyedropperError& e) {
          EXPECT_STREQ(e.what(), "Eyedropper already active");
          throw;
        }
      },
      EyedropperError);
  go_on.set_value();
  EXPECT_EQ(first.get(), "#0AABFF");
  EXPECT_EQ(f.count("hide main"), 1);
}

TEST(EyedropperTest, AnEarlierPicksCloserLeavesTheNewerToast) {
  constexpr auto life = 1000ms;
  Fixture f({0ms, 0ms, life, 1ms, 1});
  EXPECT_EQ(f.picker->pick(), "#0AABFF");
  std::this_thread::sleep_for(life / 2);
  const auto second = std::chrono::steady_clock::now();
  EXPECT_EQ(f.picker->pick(), "#0AABFF");
  // The first closer fires while the second toast is young; until the second toast's own closer
  // is due, nothing may close it. The samples are judged by the time after them, so a busy
  // machine that holds the first closer back makes the run prove less, never fail.
  int gone = 0, extra_closes = 0;
  for (;;) {
    const bool there = f.windows.exists("color-toast");
    const int closes = f.count("close color-toast");
    if (std::chrono::steady_clock::now() >= second + life) break;
    gone += !there;
    extra_closes += closes != 1;  // the second pick replaced the first toast: one close
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(extra_closes, 0);
  for (int i = 0; i < 2500 && f.windows.exists("color-toast"); ++i) std::this_thread::sleep_for(2ms);
  EXPECT_FALSE(f.windows.exists("color-toast"));
}

// The closer's round trip to the UI thread must not hold the picker's lock: the toast's pushes
// (and a newer pick) go on meanwhile.
TEST(EyedropperTest, TheToastCloserHoldsNoLockWhileItCloses) {
  Fixture f({0ms, 0ms, 50ms, 1ms, 1000000});
  std::atomic<bool> pushes_went_on{false};
  std::atomic<int> hooked{0};
  f.windows.before_close = [&](const std::string& label) {
    if (label != "color-toast" || hooked.fetch_add(1) != 0) return;
    const auto before = f.windows.window("color-toast").scripts.size();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (f.windows.window("color-toast").scripts.size() >= before + 2) {
        pushes_went_on = true;
        return;
      }
      std::this_thread::sleep_for(1ms);
    }
  };
  EXPECT_EQ(f.picker->pick(), "#0AABFF");
  for (int i = 0; i < 10000 && f.windows.exists("color-toast"); ++i) std::this_thread::sleep_for(2ms);
  EXPECT_FALSE(f.windows.exists("color-toast"));
  EXPECT_EQ(hooked.load(), 1);
  EXPECT_TRUE(pushes_went_on.load());
}

// A pick started for a command runs on the picker's own thread: the caller returns at once,
// while the pick still waits for its click, and hears the colour once the windows are back.
TEST(EyedropperTest, AStartedPickLeavesTheCallersThread) {
  Fixture f({0ms, 0ms, 3000ms, 1ms, 1});
  std::promise<void> opened, go_on;
  auto go = go_on.get_future().share();
  f.on_open = [&] {
    opened.set_value();
    go.wait();
  };
  std::promise<std::pair<std::optional<std::string>, std::optional<std::string>>> heard;
  f.picker->start_pick([&](std::optional<std::string> colour, std::optional<std::string> error) {
    heard.set_value({colour, error});
  });
  opened.get_future().wait();  // returned while the pick waits
  EXPECT_THROW(f.picker->start_pick([](auto, auto) {}), EyedropperError);
  go_on.set_value();
  auto answer = heard.get_future();
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
  const auto [colour, error] = answer.get();
  EXPECT_EQ(colour, "#0AABFF");
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(f.count("show main"), 1);
  // and the picker is free again at once
  std::promise<void> again;
  f.on_open = nullptr;
  f.script = {{1, 1, false}, {1, 1, true}};
  f.picker->start_pick([&](auto, auto) { again.set_value(); });
  EXPECT_EQ(again.get_future().wait_for(30s), std::future_status::ready);
}

TEST(EyedropperTest, FailuresAroundThePick) {
  {
    Fixture f;
    f.on_open = [] { throw platform::ScreenError("Cannot open the X display"); };
    EXPECT_THROW(
        {
          try {
            f.picker->pick();
          } catch (const EyedropperError& e) {
            EXPECT_STREQ(e.what(), "Eyedropper channel error: Cannot open the X display");
            throw;
          }
        },
        EyedropperError);
    EXPECT_EQ(f.count("show main"), 1);
  }
  {
    // Without a magnifier window or a known monitor the colour still comes back.
    Fixture f;
    f.windows.fail_create = "no windows today";
    f.screen->monitors_error = "no monitors";
    EXPECT_EQ(f.picker->pick(), "#0AABFF");
    EXPECT_EQ(f.clipboard.text, "#0AABFF");
    EXPECT_FALSE(f.windows.exists("color-toast"));
  }
}

}  // namespace
}  // namespace vantorel::eyedropper
