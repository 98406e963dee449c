/*
 * Checks the log's line format, its verbose switch, its choice of folder, and how lines reach
 * standard output and app.log. The plain TEST cases pass every input as an argument. The LogTest
 * cases share a fixture that fixes the clock and collects standard output in a string, so whole
 * lines can be compared exactly. Before open_log names a folder, lines go to standard output
 * alone; afterwards write_log feeds both.
 */
#include "src/core/log.h"
#include "src/core/quietly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Takes the date as people write it; tm counts years from 1900 and months from 0, so 2026 and 12
// become 126 and 11. mktime reads the fields in the machine's own zone, so the expected texts hold
// wherever the tests run.
std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s, int ms) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
  // say it does not and could shift a summer hour.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

// Opens the file anew on each call, so it sees only what the logger has already flushed. A file
// that cannot be opened reads as an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_testing::reset();
    dir_ = fs::temp_directory_path() / ("vantorel-log-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The logger appends, so an app.log left by an earlier process with the same id would add
    // lines to the exact comparisons.
    fs::remove_all(dir_);
    log_testing::set_clock([] { return local_time(2026, 12, 15, 19, 19, 8, 123); });
    log_testing::set_stdout_sink([this](std::string_view s) { stdout_ += s; });
  }
  void TearDown() override {
    // The sink captured this fixture, which is destroyed soon after, so the logger must not keep
    // it beyond this point.
    log_testing::reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string stdout_;
};

TEST(LogLineTest, FormatsLocalTimeLevelAndMessage) {
  EXPECT_EQ(format_log_line(local_time(2026, 12, 15, 19, 19, 8, 123), "INFO", "Logger initialized"),
            "[2026-12-15 19:19:08.123] [INFO] Logger initialized\n");
  // Milliseconds are padded to three digits, 7 becoming 007, and an empty message still leaves the
  // space after the level.
  EXPECT_EQ(format_log_line(local_time(2026, 1, 2, 3, 4, 5, 7), "WARN", ""), "[2026-01-02 03:04:05.007] [WARN] \n");
  // Whatever level text the caller gives is written as it is.
  EXPECT_EQ(format_log_line(local_time(2026, 1, 2, 3, 4, 5, 0), "trace", "x"), "[2026-01-02 03:04:05.000] [trace] x\n");
}

TEST(VerboseFlagTest, OnlyOneOrTrueInAnyCase) {
  struct Case {
    const char* value;
    bool on;
  };
  // The whole value has to match: surrounding spaces are not trimmed, and "10" or "truee" do not
  // pass on their beginning.
  const Case cases[] = {{"1", true},      {"true", true},   {"TRUE", true},   {"True", true},  {"tRuE", true},
                        {" true", false}, {"true ", false}, {"yes", false},   {"2", false},    {"10", false},
                        {"", false},      {"0", false},     {"truee", false}, {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(verbose_from_env(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(LogFolderTest, FallsBackFromXdgToHomeToRelative) {
  EXPECT_EQ(resolve_log_folder("/data", "/home/u"), fs::path("/data/com.vantorel.app/logs"));
  EXPECT_EQ(resolve_log_folder(nullptr, "/home/u"), fs::path("/home/u/.local/share/com.vantorel.app/logs"));
  // An empty or relative first folder counts as unset, so the home folder decides.
  EXPECT_EQ(resolve_log_folder("", "/home/u"), fs::path("/home/u/.local/share/com.vantorel.app/logs"));
  EXPECT_EQ(resolve_log_folder("relative/dir", "/home/u"), fs::path("/home/u/.local/share/com.vantorel.app/logs"));
  EXPECT_EQ(resolve_log_folder(nullptr, nullptr), fs::path("logs"));
}

TEST_F(LogTest, BeforeSetupOnlyStandardOutput) {
  write_log("INFO", "early");
  EXPECT_EQ(stdout_, "[INFO] early\n");
  EXPECT_FALSE(log_testing::file_path().has_value());
}

TEST_F(LogTest, AnOperationSkippedQuietlyLeavesItsErrorInTheLog) {
  EXPECT_NO_THROW(quietly([] { throw std::runtime_error("window not found: color-toast"); }));
  EXPECT_EQ(stdout_, "[WARN] [window] an operation failed and was skipped: window not found: color-toast\n");
}

TEST_F(LogTest, AppendsFlushedLinesAcrossRuns) {
  fs::create_directories(dir_);
  // The temporary stream closes at the end of this statement, so its line is on disk before the
  // log opens the file.
  std::ofstream(dir_ / "app.log") << "earlier run\n";
  open_log(dir_);
  write_log("INFO", "first");
  // Flushed at once: readable before anything else happens.
  EXPECT_EQ(read_file(dir_ / "app.log"), "earlier run\n[2026-12-15 19:19:08.123] [INFO] first\n");
  // A line break in a message is written as it is: one entry then covers two lines, the second
  // without a stamp.
  write_log("ERROR", "two\nlines");
  EXPECT_EQ(read_file(dir_ / "app.log"),
            "earlier run\n[2026-12-15 19:19:08.123] [INFO] first\n[2026-12-15 19:19:08.123] [ERROR] two\nlines\n");
  EXPECT_EQ(stdout_, "[INFO] first\n[ERROR] two\nlines\n");
}

TEST_F(LogTest, CreatesMissingFolders) {
  open_log(dir_ / "a" / "b");
  write_log("INFO", "x");
  EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "app.log"));
}

TEST_F(LogTest, UnopenableFileAtStartThenRecovers) {
  // A folder where the file should be makes every open fail, like a file locked away from us.
  fs::create_directories(dir_ / "app.log");
  open_log(dir_);
  write_log("INFO", "lost");
  EXPECT_EQ(stdout_, "[INFO] lost\n");
  // The next write tries the open again and succeeds. The line refused earlier is not replayed, so
  // the file starts with "kept".
  fs::remove(dir_ / "app.log");
  write_log("INFO", "kept");
  EXPECT_EQ(read_file(dir_ / "app.log"), "[2026-12-15 19:19:08.123] [INFO] kept\n");
  write_log("INFO", "again");
  EXPECT_EQ(read_file(dir_ / "app.log"),
            "[2026-12-15 19:19:08.123] [INFO] kept\n[2026-12-15 19:19:08.123] [INFO] again\n");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  open_log(dir_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) write_log("INFO", "thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  std::istringstream in(read_file(dir_ / "app.log"));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    // A line split by another thread's would leave its tail at the start of a line, where this
    // prefix is missing; a lost line shows in the count, 8 x 200 = 1600.
    EXPECT_EQ(line.rfind("[2026-12-15 19:19:08.123] [INFO] thread ", 0), 0u) << line;
  }
  EXPECT_EQ(count, 1600);
}

}  // namespace
}  // namespace vantorel
