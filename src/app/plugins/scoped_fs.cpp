/*
 * Does file work on a folder plus a relative path by walking down open descriptors. Each public
 * call starts with open_parent, which splits the path into steps, opens the root, descends one
 * folder at a time and hands back the last folder with the final name still unopened. The call
 * then acts on that name relative to the descriptor, without following a link. Nothing is kept
 * between calls, and system errors go through fail, which picks the exception.
 */
#include "src/app/plugins/scoped_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantorel::scoped_fs {

namespace fs = std::filesystem;

namespace {

// Owns one descriptor and closes it once. The move members rule out copying, and a moved-from
// object holds -1, which the destructor skips.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

// O_NOFOLLOW reports a link as ELOOP, so that code alone becomes a ScopeEscape; every other code
// keeps its strerror text.
[[noreturn]] void fail(int err) {
  if (err == ELOOP) throw ScopeEscape("the path goes through a link");
  throw ScopedIoError(std::strerror(err));
}

// Works on the text alone. "a/./b/../c" gives a and c, while "a/../../x" normalises to "../x" and
// throws. A leading slash is dropped, so the path still starts at the root folder.
std::vector<std::string> steps_of(const fs::path& relative) {
  std::vector<std::string> out;
  for (const auto& part : relative.lexically_normal()) {
    const std::string s = part.string();
    if (s.empty() || s == "." || s == "/") continue;
    if (s == "..") throw ScopeEscape("the path leaves its folder");
    out.push_back(s);
  }
  return out;
}

// The root is one of the person's own folders or the folder of a file they picked. A writer may
// find a named folder missing (an account without a desktop folder yet): it is made, as the
// desktop's own tools make it on first use.
Fd open_root(const ScopedPath& p, bool create = false) {
  Fd fd(::open(p.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 && errno == ENOENT && create) {
    std::error_code ec;
    fs::create_directories(p.root, ec);
    if (ec) fail(ec.value());
    fd = Fd(::open(p.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (fd.get() < 0) fail(errno);
  return fd;
}

// A folder below `dir`, never through a link. ENOTDIR on a link means the same as ELOOP here.
Fd open_step(int dir, const std::string& name, bool create) {
  // EEXIST is accepted because the open below decides whether what is there is a real folder.
  if (create && ::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) fail(errno);
  Fd fd(::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    const int err = errno;
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) fail(ELOOP);
    fail(err);
  }
  return fd;
}

// The folder that holds the last step, and that step's name; the name is empty for the root.
struct Parent {
  Fd dir;
  std::string name;
};

// For "a/b/c" this opens a, then b, and returns b's descriptor with the name "c". The last step is
// not examined here, so the caller must deal with a link there.
Parent open_parent(const ScopedPath& p, bool create_folders = false, bool create_root = false) {
  const auto steps = steps_of(p.relative);
  Fd dir = open_root(p, create_root);
  if (steps.empty()) return {std::move(dir), {}};
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) dir = open_step(dir.get(), steps[i], create_folders);
  return {std::move(dir), steps.back()};
}

// An O_PATH descriptor cannot be read, so the folder is opened again for listing.
Fd open_dir_for_reading(const Parent& at) {
  const int fd = at.name.empty()
                     ? ::openat(at.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                     : ::openat(at.dir.get(), at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fail(errno);
  return Fd(fd);
}

void write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Goes depth first, because AT_REMOVEDIR takes only an empty folder. A link is unlinked itself and
// its target stays untouched.
void remove_tree_at(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) {
    Fd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.get() < 0) fail(errno);
    std::vector<std::string> names;
    {
      // closedir closes the descriptor it was given, so it gets a duplicate and sub stays open for
      // the removals below. The names are collected first so that deleting does not disturb the
      // listing.
      DIR* d = ::fdopendir(::dup(sub.get()));
      if (d == nullptr) fail(errno);
      while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
      }
      ::closedir(d);
    }
    for (const auto& n : names) remove_tree_at(sub.get(), n);
    if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) fail(errno);
  } else if (::unlinkat(dir, name.c_str(), 0) != 0) {
    fail(errno);
  }
}

}  // namespace

// A final link counts as existing, even a dangling one. A ScopedIoError reads as false, but a
// ScopeEscape reaches the caller.
bool exists(const ScopedPath& p) {
  try {
    const Parent at = open_parent(p);
    if (at.name.empty()) return true;
    struct stat st {};
    return ::fstatat(at.dir.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  } catch (const ScopedIoError&) {
    return false;
  }
}

std::vector<std::uint8_t> read(const ScopedPath& p) {
  const Parent at = open_parent(p);
  if (at.name.empty()) fail(EISDIR);
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting until the type check.
  Fd fd(::openat(at.dir.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) fail(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  if (!S_ISREG(st.st_mode)) fail(EINVAL);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    // Runs for an unchanged file too: 10 bytes fill the buffer, it grows to 65546, and the next
    // read returns 0. Without spare room the read would ask for 0 bytes and look like the end.
    if (used == out.size()) out.resize(out.size() + 64 * 1024);  // the file grew since fstat
    const ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return out;
}

void write(const ScopedPath& p, const std::uint8_t* data, std::size_t size) {
  const Parent at = open_parent(p, false, true);
  if (at.name.empty()) fail(EISDIR);
  Fd fd(::openat(at.dir.get(), at.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) fail(errno);
  write_all(fd.get(), data, size);
}

std::vector<DirEntryInfo> list(const ScopedPath& p) {
  const Parent at = open_parent(p);
  Fd dir = open_dir_for_reading(at);
  DIR* d = ::fdopendir(dir.get());
  if (d == nullptr) fail(errno);
  // Once fdopendir succeeds the stream owns the descriptor, so Fd must let go or it would be
  // closed twice.
  dir.release();
  std::vector<DirEntryInfo> out;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    DirEntryInfo info{e->d_name};
    struct stat st {};
    // If this fails, for example because the entry has just vanished, it stays listed with all
    // three flags false. A link to a folder sets only is_symlink.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      info.is_symlink = S_ISLNK(st.st_mode);
      info.is_directory = S_ISDIR(st.st_mode);
      info.is_file = S_ISREG(st.st_mode);
    }
    out.push_back(std::move(info));
  }
  ::closedir(d);
  return out;
}

void make_dir(const ScopedPath& p, bool recursive) {
  const Parent at = open_parent(p, recursive, true);
  if (at.name.empty()) {
    if (!recursive) fail(EEXIST);
    return;
  }
  if (::mkdirat(at.dir.get(), at.name.c_str(), 0777) != 0) {
    if (errno != EEXIST || !recursive) fail(errno);
    open_step(at.dir.get(), at.name, false);  // an existing folder, not a link or a file
  }
}

void remove(const ScopedPath& p, bool recursive) {
  const Parent at = open_parent(p);
  if (at.name.empty()) throw ScopeEscape("the folder itself cannot be removed");
  if (recursive) {
    remove_tree_at(at.dir.get(), at.name);
    return;
  }
  if (::unlinkat(at.dir.get(), at.name.c_str(), 0) == 0) return;
  // unlink on a folder gives EISDIR on Linux and EPERM under POSIX. The second try removes the
  // folder only if it is empty.
  if (errno != EISDIR && errno != EPERM) fail(errno);
  if (::unlinkat(at.dir.get(), at.name.c_str(), AT_REMOVEDIR) != 0) fail(errno);
}

}  // namespace vantorel::scoped_fs
