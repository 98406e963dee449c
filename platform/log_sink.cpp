/*
 * Sends each log line to a replaceable sink, or to standard error when none is set. The mutex
 * guards only the shared pointer, never the call itself.
 */
#include "platform/log_sink.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace vantorel::platform {
namespace {

std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const LogSink>& current_sink() {
  static std::shared_ptr<const LogSink> sink;
  return sink;
}

}  // namespace

void set_log_sink(LogSink sink) {
  // An empty function becomes a null pointer, which log_line() takes as standard error.
  auto next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(sink_mutex());
  current_sink() = std::move(next);
}

void log_line(std::string_view level, std::string_view message) noexcept {
  std::shared_ptr<const LogSink> sink;
  {
    std::lock_guard lock(sink_mutex());
    // This copy keeps the sink alive if another thread replaces it during the call.
    sink = current_sink();
  }
  // The sink runs outside the lock, so a sink that logs through the platform cannot deadlock.
  try {
    if (sink) {
      (*sink)(level, message);
      return;
    }
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
                 static_cast<int>(message.size()), message.data());
  } catch (...) {
  }
}

}  // namespace vantorel::platform
