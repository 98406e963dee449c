/*
 * Installs lambdas through set_log_sink and checks that log_line passes them level and text, keeps
 * their exceptions from the caller and lets one replace itself while running. The sink outlives
 * the test that set it, so the fixture clears it afterwards.
 */
#include "platform/log_sink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel::platform {
namespace {

struct LogSinkTest : ::testing::Test {
  ~LogSinkTest() override { set_log_sink(nullptr); }
};

TEST_F(LogSinkTest, LinesReachTheConnectedSinkWithTheirLevel) {
  std::vector<std::string> lines;
  set_log_sink([&](std::string_view level, std::string_view message) {
    lines.push_back(std::string(level) + " " + std::string(message));
  });
  log_line("WARN", "[capture] excluded windows could not be withdrawn: gone");
  EXPECT_EQ(lines, std::vector<std::string>{"WARN [capture] excluded windows could not be withdrawn: gone"});
}

TEST_F(LogSinkTest, AFailingSinkNeverReachesTheCaller) {
  set_log_sink([](std::string_view, std::string_view) { throw std::runtime_error("disk full"); });
  EXPECT_NO_THROW(log_line("WARN", "x"));
}

TEST_F(LogSinkTest, ASinkMayLogThroughThePlatformWithoutDeadlock) {
  std::vector<std::string> lines;
  set_log_sink([&](std::string_view level, std::string_view message) {
    lines.emplace_back(message);
    // Installs a successor from inside the running sink, which would hang if a plain mutex were
    // held across the call. "first" goes to the outer lambda, "second" to the inner one.
    if (level == "WARN") set_log_sink([&](std::string_view, std::string_view m) { lines.emplace_back(m); });
  });
  log_line("WARN", "first");
  log_line("INFO", "second");
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace vantorel::platform
