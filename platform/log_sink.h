#pragma once
// The platform has no log of its own: what it must report (an error it recovered from) goes to
// the sink the app connects at start-up, so it lands in the app's log beside everything else.
#include <functional>
#include <string_view>

namespace vantorel::platform {

using LogSink = std::function<void(std::string_view level, std::string_view message)>;

// Replaces the sink; an empty one sends lines to standard error again. Safe from any thread.
void set_log_sink(LogSink sink);

// Writes one line through the current sink. Never throws: a failing sink loses the line.
void log_line(std::string_view level, std::string_view message) noexcept;

}  // namespace vantorel::platform
