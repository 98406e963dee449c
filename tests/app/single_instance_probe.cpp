// Plays one launch of the app for the hand-over tests.
// usage: single_instance_probe <instance dir> <record file> <log file> [args...]
// A later launch hands over and exits 0 without writing anything; the first writes "ready" to the
// log, then records the first hand-over it receives as JSON and exits.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "src/app/single_instance.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::vector<std::string> args(argv, argv + argc);
  char cwd[4096];
  if (::getcwd(cwd, sizeof(cwd)) == nullptr) return 2;
  vantorel::SingleInstance instance(argv[1]);
  if (instance.hand_over({cwd, args})) return 0;

  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> main_queue;
  bool received = false;
  instance.serve(
      [&](vantorel::Handover h) {
        std::ofstream(argv[2]) << nlohmann::json{{"cwd", h.cwd}, {"args", h.args}}.dump();
        received = true;
      },
      [&](std::function<void()> f) {
        std::lock_guard lock(m);
        main_queue.push_back(std::move(f));
        cv.notify_all();
      });
  std::ofstream(argv[3]) << "ready\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::unique_lock lock(m);
  while (!received && std::chrono::steady_clock::now() < deadline) {
    cv.wait_until(lock, deadline, [&] { return !main_queue.empty(); });
    while (!main_queue.empty()) {
      auto f = std::move(main_queue.front());
      main_queue.pop_front();
      lock.unlock();
      f();
      lock.lock();
    }
  }
  lock.unlock();
  instance.stop();
  return received ? 0 : 3;
}
