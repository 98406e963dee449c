// Commands that wait (for a page to scroll, for a person) must leave the command workers free:
// with every worker but the ones a test holds busy, quick commands still run.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "command_harness.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;

// True when `count` tasks posted to the pool all run at the same time within the deadline.
bool pool_runs_at_once(TaskPool& pool, int count) {
  struct Meeting {
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    int met = 0;
  };
  auto meeting = std::make_shared<Meeting>();
  std::vector<std::future<void>> done;
  for (int i = 0; i < count; ++i) {
    auto finished = std::make_shared<std::promise<void>>();
    done.push_back(finished->get_future());
    pool.post([meeting, count, finished] {
      std::unique_lock lock(meeting->mutex);
      ++meeting->arrived;
      meeting->cv.notify_all();
      if (meeting->cv.wait_for(lock, 15s, [&] { return meeting->arrived == count; })) ++meeting->met;
      finished->set_value();
    });
  }
  for (auto& d : done) d.wait();
  return meeting->met == count;
}

TEST(CommandThreads, AScrollingCaptureHoldsNoWorkerWhileItWaits) {
  CommandHarness h;
  platform::DesktopWindow page;
  page.id = 77;
  page.viewable = true;
  page.title = "Page";
  page.client = platform::ScreenRect{0, 0, 64, 48};
  h.desktop_windows->entries.push_back(
      {page,
       [] {
         return platform::RgbaImage{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 200)};
       },
       {}});
  std::promise<void> grabbed;
  std::atomic<bool> once{false};
  h.desktop_windows->on_grab = [&] {
    if (!once.exchange(true)) grabbed.set_value();
  };
  std::promise<CommandReply> replied;
  CommandRequest req;
  req.name = "start_scrolling_capture";
  req.json = {{"hwnd", 77}, {"scrollDelayMs", 600000}, {"maxScrolls", 5}};
  req.window_label = "main";
  ASSERT_TRUE(dispatch_command(h.registry, h.app, std::move(req), [&](CommandReply r) { replied.set_value(r); }));
  ASSERT_EQ(grabbed.get_future().wait_for(30s), std::future_status::ready);
  // The capture now waits ten minutes between steps: both workers must still be free.
  EXPECT_TRUE(pool_runs_at_once(h.workers, 2));
  const auto cancel = h.call("cancel_scrolling_capture");
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->ok);
  auto answer = replied.get_future();
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
  const CommandReply r = answer.get();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "cancelled");
}

}  // namespace
}  // namespace vantorel::testing
