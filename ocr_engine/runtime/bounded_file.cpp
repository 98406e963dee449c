/*
 * Opens a path, asks the open descriptor for its type and size, and reads that many bytes into a
 * string. Checking the descriptor and not the path ties the checks to the very file that is read.
 * A local guard closes the descriptor on every return.
 */
#include "ocr_engine/runtime/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vantorel::ocr {

std::optional<std::string> read_bounded_file(const std::string& path, std::size_t limit, std::string& error) {
  // O_NONBLOCK makes opening a FIFO without a writer return at once, so the type test below can
  // refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::error_code(EISDIR, std::generic_category()).message();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return std::nullopt;
  }
  if (info.st_size > static_cast<off_t>(limit)) {
    error = "file larger than " + std::to_string(limit) + " bytes";
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::error_code(errno, std::generic_category()).message();
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank while we read it
    filled += static_cast<std::size_t>(n);
  }
  // Cuts off the zero bytes left when the file shrank; bytes appended after fstat are not read.
  text.resize(filled);
  return text;
}

}  // namespace vantorel::ocr
