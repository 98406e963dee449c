/*
 * Keeps a process-wide table of finishers and runs them once before the app exits. Adding and
 * removing edit the table under its mutex; quitting copies it under the same mutex, then runs the
 * copies one after another.
 */
#include "src/app/quit.h"

#include <atomic>
#include <map>
#include <mutex>

#include "src/core/log.h"

namespace vantorel {

namespace {

struct Finishers {
  std::mutex mutex;
  int next = 1;
  // Ids only rise, so iterating by key gives registration order.
  std::map<int, std::pair<std::string, QuitFinisher>> items;
};

Finishers& finishers() {
  static Finishers f;
  return f;
}

// Never reset, so the first request's exit code stands.
std::atomic<bool> quitting{false};

}  // namespace

int add_quit_finisher(std::string name, QuitFinisher finisher) {
  auto& f = finishers();
  std::lock_guard lock(f.mutex);
  const int id = f.next++;
  f.items.emplace(id, std::make_pair(std::move(name), std::move(finisher)));
  return id;
}

void remove_quit_finisher(int id) {
  auto& f = finishers();
  std::lock_guard lock(f.mutex);
  f.items.erase(id);
}

void request_quit(AppServices& app, int code) {
  if (quitting.exchange(true)) return;
  // Off the UI thread: a finisher may need the UI thread to close its windows.
  app.blocking.post([&app, code] {
    // Copied so that finishers run with the mutex free: one may call remove_quit_finisher without
    // deadlocking.
    std::vector<std::pair<std::string, QuitFinisher>> run;
    {
      auto& f = finishers();
      std::lock_guard lock(f.mutex);
      for (auto& [id, item] : f.items) run.push_back(item);
    }
    for (auto& [name, finish] : run) {
      // A failure is logged so that the remaining finishers and the exit still run.
      try {
        finish();
      } catch (const std::exception& e) {
        write_log("ERROR", "[quit] finishing " + name + " failed: " + e.what());
      }
    }
    app.windows.exit(code);
  });
}

}  // namespace vantorel
