/*
 * Formats log lines and sends each one to a file and to standard output. All state sits in one
 * process-wide object, with separate locks for the open writer, the remembered path and the output
 * stream. Opening the log stores the path first and then tries to create a writer; as long as
 * there is no writer, each line opens the remembered file by itself. A line logged before any path
 * is known reaches only standard output.
 */
#include "src/core/log.h"

#include "src/core/vocabulary.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace vantorel {
namespace {

constexpr std::size_t kBufferBytes = 8192;

// Writes as much of the bytes as the descriptor takes; returns how many went out.
std::size_t write_all(int fd, std::string_view bytes) {
  // A write may take only part of the bytes, so the loop goes on from the offset reached. An
  // interrupted call is repeated; any other error, or a write of zero bytes, ends the loop with
  // the count so far.
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// A buffered appender over a file descriptor; what a failed flush could not write stays queued.
class LogWriter {
 public:
  explicit LogWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }
  ~LogWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void append_and_flush(std::string_view line) {
    // Bounds what piles up while the file can't be written: with 8000 bytes still queued, a
    // 300-byte line is dropped, though the flush is tried again. An empty buffer takes a line of
    // any length.
    if (buffer_.size() + line.size() <= kBufferBytes || buffer_.empty()) buffer_.append(line);
    flush();
  }

 private:
  // Erases just the bytes that went out, so the next flush resumes in the middle of a line if need
  // be and order is kept.
  void flush() { buffer_.erase(0, write_all(fd_, buffer_)); }

  int fd_;
  std::string buffer_;
};

int open_append(const std::filesystem::path& path) {
  // O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the descriptor
  // out of programs the process starts.
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

struct LogState {
  std::atomic<int> verbose{-1};  // -1: never set
  std::mutex path_mutex;
  std::optional<std::filesystem::path> path;
  std::mutex writer_mutex;
  std::unique_ptr<LogWriter> writer;
  std::mutex stdout_mutex;
  std::function<std::chrono::system_clock::time_point()> clock;
  std::function<void(std::string_view)> stdout_sink;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point at, std::string_view level,
                            std::string_view message) {
  using namespace std::chrono;
  const auto secs = time_point_cast<seconds>(at);
  auto ms = duration_cast<milliseconds>(at - secs).count();
  // The cast to seconds rounds toward zero, so a time before 1970 leaves a negative rest. At -250
  // ms, secs is 0 and the rest -250: it becomes 750 here and the second steps back to -1, giving
  // 23:59:59.750 UTC.
  if (ms < 0) ms += 1000;
  std::time_t t = system_clock::to_time_t(secs);
  if (at < secs) --t;
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[40];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03d", static_cast<int>(ms));
  std::string line;
  line.reserve(n + level.size() + message.size() + 12);
  line.append("[").append(stamp).append("] [").append(level).append("] ").append(message).append("\n");
  return line;
}

// Both -1 (never set) and 0 read as off.
bool verbose_logging() { return state().verbose.load() == 1; }
void set_verbose_logging(bool on) { state().verbose.store(on ? 1 : 0); }

bool verbose_from_env(const char* value) {
  if (value == nullptr) return false;
  std::string_view v(value);
  if (v == "1") return true;
  // Only a four-letter value can still match, which also keeps v[i] within bounds.
  if (v.size() != 4) return false;
  constexpr std::string_view kTrue = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = v[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

std::filesystem::path resolve_log_folder(const char* xdg_data_home, const char* home) {
  std::filesystem::path base;
  // XDG asks for an absolute path; a relative value is to be ignored.
  if (xdg_data_home && *xdg_data_home && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else if (home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return "logs";
  }
  return base / kAppId / "logs";
}

void open_log(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const auto path = folder / "app.log";
  auto& s = state();
  {
    std::lock_guard lock(s.path_mutex);
    // Stored before the open is tried, so that write_log can retry with it after a failure.
    s.path = path;
  }
  int fd = open_append(path);
  if (fd >= 0) {
    std::lock_guard lock(s.writer_mutex);
    // Replacing an earlier writer closes its descriptor in the destructor.
    s.writer = std::make_unique<LogWriter>(fd);
  }
}

void write_log(std::string_view level, std::string_view message) {
  auto& s = state();
  const auto now = s.clock ? s.clock() : std::chrono::system_clock::now();
  {
    std::unique_lock wlock(s.writer_mutex);
    if (s.writer) {
      s.writer->append_and_flush(format_log_line(now, level, message));
    } else {
      // Released before path_mutex is taken, so the two locks are not held together on this path
      // and slow file opening doesn't hold up other users of the writer.
      wlock.unlock();
      std::lock_guard plock(s.path_mutex);
      if (s.path) {
        int fd = open_append(*s.path);
        if (fd >= 0) {
          write_all(fd, format_log_line(now, level, message));
          ::close(fd);
        }
      }
    }
  }
  std::string out;
  out.reserve(level.size() + message.size() + 4);
  out.append("[").append(level).append("] ").append(message).append("\n");
  // Held across the write and flush so that lines from different threads don't mix.
  std::lock_guard olock(s.stdout_mutex);
  if (s.stdout_sink) {
    s.stdout_sink(out);
  } else {
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
}

namespace log_testing {
void set_clock(std::function<std::chrono::system_clock::time_point()> clock) { state().clock = std::move(clock); }
void set_stdout_sink(std::function<void(std::string_view)> sink) { state().stdout_sink = std::move(sink); }
void reset() {
  auto& s = state();
  // Takes all three locks in one step, which avoids deadlock whatever order other code uses.
  std::scoped_lock lock(s.writer_mutex, s.path_mutex, s.stdout_mutex);
  s.writer.reset();
  s.path.reset();
  s.clock = nullptr;
  s.stdout_sink = nullptr;
  s.verbose.store(-1);
}
std::optional<std::filesystem::path> file_path() {
  std::lock_guard lock(state().path_mutex);
  return state().path;
}
}  // namespace log_testing

}  // namespace vantorel
