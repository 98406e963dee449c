/*
 * Takes the log's stdout sink for the object's lifetime and stores each line under a mutex, so a
 * test can query them while other threads still log.
 */
#pragma once
// Collects the back end's log lines for one test.
#include <mutex>
#include <string>
#include <vector>

#include "src/core/log.h"

namespace vantorel::testing {

class LogCapture {
 public:
  LogCapture() {
    log_testing::reset();
    log_testing::set_stdout_sink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      // Drops the line's last character, its terminator, so has() compares bare text; an empty
      // line stays empty because substr clamps the wrapped length.
      lines_.emplace_back(line.substr(0, line.size() - 1));
    });
  }
  ~LogCapture() { log_testing::reset(); }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool has(std::string_view line) {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  bool has_containing(std::string_view part) {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace vantorel::testing
