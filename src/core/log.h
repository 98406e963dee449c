#pragma once
// The back end's one logging routine: a timestamped line to app.log, and the level and message
// to standard output.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

void write_log(std::string_view level, std::string_view message);

// Set once by the setup hook; absent counts as false.
bool verbose_logging();
void set_verbose_logging(bool on);

// VANTOREL_VERBOSE is on for exactly "1" or "true" in any case; a missing variable is off.
bool verbose_from_env(const char* value);

// The log folder: $XDG_DATA_HOME (else ~/.local/share)/com.vantorel.app/logs, else a relative "logs".
std::filesystem::path resolve_log_folder(const char* xdg_data_home, const char* home);

// Creates the folder, remembers app.log inside it and opens it for appending. A failure is silent:
// later lines then retry opening the file each time.
void open_log(const std::filesystem::path& folder);

// "[2026-12-15 19:19:08.123] [INFO] message\n" in local time.
std::string format_log_line(std::chrono::system_clock::time_point at, std::string_view level, std::string_view message);

namespace log_testing {
// Tests inject a clock and capture standard output, and start over between cases.
void set_clock(std::function<std::chrono::system_clock::time_point()> clock);
void set_stdout_sink(std::function<void(std::string_view)> sink);
void reset();
std::optional<std::filesystem::path> file_path();
}  // namespace log_testing

}  // namespace vantorel
