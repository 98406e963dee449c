/*
 * Runs the application's start-up against a fake window host and a temporary data folder, with the
 * platform steps replaced by ones that leave a trace. The probes write log lines, two steps record
 * their order, and the tray step fulfils a promise from a worker pool. The tests then read the log
 * file, or ask windows to close and look at what start-up's handlers did. Setup has to run before
 * a close request, since it installs those handlers.
 */
#include "src/app/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/fakes/fake_window_host.h"
#include "src/core/log.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Returns each line from its level on, dropping what stands before: "[T] [INFO] Ready" becomes
// "[INFO] Ready". Lines are expected to contain "] [". A file that cannot be opened gives an empty
// list.
std::vector<std::string> log_messages(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    const auto level_end = line.find("] ", line.find("] [") + 3);
    out.push_back(line.substr(line.find("] [") + 2));
    (void)level_end;
  }
  return out;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The logger is shared by the whole process, so it is reset before and after each case;
    // otherwise one case's log file or verbose setting could reach the next.
    log_testing::reset();
    log_testing::set_stdout_sink([](std::string_view) {});
    // Process id and test name keep cases running at the same time out of each other's folder.
    data_ = fs::temp_directory_path() / ("vantorel-setup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    windows_.add_window("main");
  }
  void TearDown() override {
    log_testing::reset();
    fs::remove_all(data_);
  }
  SetupSteps steps() {
    SetupSteps s;
    s.capture_probes = [] {
      write_log("INFO", "[capture.windows] border_supported=false → default");
      write_log("INFO", "[capture.windows] min_update_interval_supported=false");
    };
    s.jump_list = [this] { order_.push_back("jump_list"); };
    s.store_launch_action = [this] { order_.push_back("launch_action"); };
    // A promise can be fulfilled only once, so a case may run setup with this step a single time.
    s.build_tray = [this] { tray_built_.set_value(); };
    return s;
  }
  fs::path log_file() const { return data_ / "com.vantorel.app" / "logs" / "app.log"; }

  fs::path data_;
  platform::FakeWindowHost windows_;
  PendingNotificationState notification_;
  PendingTaskbarAction action_;
  // Declared before the pools, so the pools stop (and finish the tray's task) before these go:
  // a case that never waits for the tray must not have its task write into a freed promise.
  std::vector<std::string> order_;
  std::promise<void> tray_built_;
  TaskPool workers_{2};
  TaskPool blocking_{1};
  // Built from the members above, so it has to be declared after them.
  AppServices app_{windows_, notification_, action_, workers_, blocking_};
};

TEST_F(SetupTest, QuietRunStartsWithLoggerThenProbes) {
  const std::string data = data_.string();
  // The first value switches verbose logging on and null leaves it off; the second is the data
  // folder, whose text must outlive the call because only a pointer is passed.
  setup_app(app_, {nullptr, data.c_str(), "/nonexistent"}, steps());
  EXPECT_EQ(log_messages(log_file()),
            (std::vector<std::string>{"[INFO] Logger initialized",
                                      "[INFO] [capture.windows] border_supported=false → default",
                                      "[INFO] [capture.windows] min_update_interval_supported=false"}));
  EXPECT_EQ(order_, (std::vector<std::string>{"jump_list", "launch_action"}));
  // The tray is built on a pool and may still be pending when setup returns, so the test waits for
  // it, at most five seconds.
  EXPECT_EQ(tray_built_.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST_F(SetupTest, VerboseLineComesBetweenLoggerAndProbes) {
  const std::string data = data_.string();
  setup_app(app_, {"1", data.c_str(), nullptr}, steps());
  const auto lines = log_messages(log_file());
  // Must stop the test when lines are missing, because the fixed indexes below would read past the
  // end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[INFO] Logger initialized");
  EXPECT_EQ(lines[1], "[INFO] Verbose logging enabled (VANTOREL_VERBOSE or debug build)");
  EXPECT_EQ(lines[2], "[INFO] [capture.windows] border_supported=false → default");
  EXPECT_TRUE(verbose_logging());
}

TEST_F(SetupTest, CloseRequestOnMainHidesIt) {
  windows_.show("main");
  const std::string data = data_.string();
  setup_app(app_, {nullptr, data.c_str(), nullptr}, steps());
  // True means the close was taken over: the window is hidden but still exists. The last test
  // shows the opposite, where false comes back and the window is gone.
  EXPECT_TRUE(windows_.request_close("main"));
  EXPECT_TRUE(windows_.exists("main"));
  EXPECT_FALSE(windows_.window("main").visible);
}

TEST_F(SetupTest, WithoutATrayIconTheCloseGoesToThePageAndItsQuitEndsTheApp) {
  windows_.show("main");
  const std::string data = data_.string();
  bool tray = false;
  SetupSteps s = steps();
  // Captured by reference, so changing the variable later changes the answer: the handlers have to
  // ask at each close or quit, not remember the state from start-up.
  s.tray_shown = [&tray] { return tray; };
  setup_app(app_, {nullptr, data.c_str(), nullptr}, s);
  EXPECT_TRUE(windows_.request_close("main"));
  EXPECT_TRUE(windows_.window("main").visible) << "hidden with no tray to bring it back";
  EXPECT_EQ(windows_.operations().back(), "emit_to main main-close-requested");
  // With a tray the page's quit is refused: the tray's Quit stays the way out.
  tray = true;
  windows_.page_emit("quit-requested", nullptr);
  EXPECT_FALSE(windows_.exit_code());
  EXPECT_TRUE(windows_.request_close("main"));
  EXPECT_FALSE(windows_.window("main").visible);
  tray = false;
  windows_.page_emit("quit-requested", nullptr);
  // The exit does not have to happen within the emit call, so this polls up to 200 times 10 ms,
  // two seconds in all, and leaves early once a code is set.
  for (int i = 0; i < 200 && !windows_.exit_code(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(windows_.exit_code(), 0);
}

TEST_F(SetupTest, OtherWindowsCloseNormally) {
  windows_.add_window("color-toast");
  const std::string data = data_.string();
  setup_app(app_, {nullptr, data.c_str(), nullptr}, steps());
  EXPECT_FALSE(windows_.request_close("color-toast"));
  EXPECT_FALSE(windows_.exists("color-toast"));
}

}  // namespace
}  // namespace vantorel
