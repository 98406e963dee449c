#include "src/app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <thread>
#include <condition_variable>
#include <mutex>

#include "platform/unique_fd.h"
#include "src/core/log.h"
#include "src/core/vocabulary.h"

namespace vantorel {

namespace {

constexpr std::uint32_t kMaxFrame = 16u << 20;  // far above any command line

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool get_u32(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint32_t& v) {
  if (at > in.size() || in.size() - at < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  at += 4;
  return true;
}

bool write_all(SocketCalls& calls, int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const long w = calls.send(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Reads exactly n bytes, giving up after the deadline.
bool read_all(SocketCalls& calls, int fd, std::uint8_t* p, std::size_t n,
              std::chrono::steady_clock::time_point deadline) {
  while (n > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int pr = calls.wait_readable(fd, static_cast<int>(left.count()));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) return false;
    const long r = calls.recv(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// The folder must be ours alone: created 0700, refused when someone else owns it.
bool ensure_private_dir(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

sockaddr_un socket_address(const std::filesystem::path& path, bool& fits) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  fits = s.size() < sizeof(addr.sun_path);
  if (fits) std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

}  // namespace

int SocketCalls::open_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

int SocketCalls::connect(int fd, const std::string& path) {
  bool fits = false;
  const sockaddr_un addr = socket_address(path, fits);
  if (!fits) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
}

int SocketCalls::bind_and_listen(int fd, const std::string& path, int backlog) {
  bool fits = false;
  const sockaddr_un addr = socket_address(path, fits);
  if (!fits) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return -1;
  return ::listen(fd, backlog);
}

int SocketCalls::accept(int listen_fd) { return ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC); }

long SocketCalls::send(int fd, const std::uint8_t* data, std::size_t size) {
  return ::send(fd, data, size, MSG_NOSIGNAL);
}

long SocketCalls::recv(int fd, std::uint8_t* data, std::size_t size) { return ::recv(fd, data, size, 0); }

int SocketCalls::wait_readable(int fd, int timeout_ms) {
  pollfd pfd{fd, POLLIN, 0};
  return ::poll(&pfd, 1, timeout_ms);
}

void SocketCalls::close(int fd) { ::close(fd); }

std::vector<std::uint8_t> encode_handover(const Handover& h) {
  std::vector<std::uint8_t> body;
  put_u32(body, static_cast<std::uint32_t>(h.args.size() + 1));
  auto put_text = [&](const std::string& s) {
    put_u32(body, static_cast<std::uint32_t>(s.size()));
    body.insert(body.end(), s.begin(), s.end());
  };
  put_text(h.cwd);
  for (const auto& a : h.args) put_text(a);
  std::vector<std::uint8_t> out;
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<Handover> decode_handover(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  std::uint32_t total = 0, count = 0;
  if (!get_u32(bytes, at, total) || total != bytes.size() - 4) return std::nullopt;
  if (!get_u32(bytes, at, count) || count == 0) return std::nullopt;
  Handover h;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!get_u32(bytes, at, len) || len > bytes.size() - at) return std::nullopt;
    std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    if (i == 0)
      h.cwd = std::move(s);
    else
      h.args.push_back(std::move(s));
  }
  if (at != bytes.size()) return std::nullopt;
  return h;
}

std::filesystem::path default_instance_dir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / kAppId;
  return std::filesystem::path("/tmp") / (std::string(kAppId) + "-" + std::to_string(::getuid()));
}

// A real launch sends its frame as soon as it connects; a client that stays silent longer holds
// only its own connection.
constexpr auto kClientDeadline = std::chrono::seconds(2);
// Connections served at once. At the cap, the connection that has been silent longest makes
// room: a real launch sends its frame at once, so only idle clients are ever pushed out.
constexpr std::size_t kMaxClients = 16;
// The first byte back: the hand-over ran, or the server could not take the frame at all (it read
// none of it, so the launch may safely try again).
constexpr std::uint8_t kAckDone = 1;
constexpr std::uint8_t kAckBusy = 2;

struct SingleInstance::Impl {
  std::filesystem::path dir;
  std::shared_ptr<SocketCalls> calls;
  platform::UniqueFd lock_fd;
  bool holds_lock = false;
  int listen_fd = -1;
  // Written once to end the accept loop.
  platform::UniqueFd wake_read, wake_write;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex clients_mutex;
  std::condition_variable clients_done;
  std::size_t clients = 0;
  std::deque<int> silent;  // connections whose frame has not arrived yet, oldest first
  std::string refusal;

  void heard(int fd) {
    std::lock_guard lock(clients_mutex);
    std::erase(silent, fd);
  }

  std::filesystem::path socket_path() const { return dir / "instance.sock"; }

  void serve_one(int fd, const std::function<void(Handover)>& on_handover,
                 const std::function<void(std::function<void()>)>& post_to_main) {
    // Only the same user may hand anything over.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) return;
    const auto deadline = std::chrono::steady_clock::now() + kClientDeadline;
    std::vector<std::uint8_t> frame(4);
    if (!read_all(*calls, fd, frame.data(), 4, deadline)) return;
    std::uint32_t size = 0;
    std::size_t at = 0;
    get_u32(frame, at, size);
    if (size > kMaxFrame) return;
    frame.resize(4 + size);
    if (!read_all(*calls, fd, frame.data() + 4, size, deadline)) return;
    auto h = decode_handover(frame);
    if (!h) return;
    heard(fd);  // a whole frame: no longer one to push out
    auto done = std::make_shared<std::promise<void>>();
    auto handled = done->get_future();
    post_to_main([h = std::move(*h), done, &on_handover]() mutable {
      try {
        on_handover(std::move(h));
      } catch (const std::exception& e) {
        write_log("ERROR", std::string("[single-instance] the hand-over failed: ") + e.what());
      } catch (...) {
        write_log("ERROR", "[single-instance] the hand-over failed with an unknown error");
      }
      done->set_value();
    });
    // The later launch waits for this byte, so it ends only after the action ran.
    handled.wait_for(std::chrono::seconds(5));
    write_all(*calls, fd, &kAckDone, 1);
  }

  void loop(std::function<void(Handover)> on_handover, std::function<void(std::function<void()>)> post_to_main) {
    while (!stopping) {
      pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_read.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents != 0) break;
      const int fd = calls->accept(listen_fd);
      if (fd < 0) continue;
      {
        std::lock_guard lock(clients_mutex);
        if (clients >= kMaxClients) {
          if (silent.empty()) {
            // Every slot is busy with a real hand-over: the launch hears so and tries again.
            write_all(*calls, fd, &kAckBusy, 1);
            calls->close(fd);
            continue;
          }
          // Ends the oldest silent connection's read at once; its thread frees the slot.
          ::shutdown(silent.front(), SHUT_RDWR);
          silent.pop_front();
        }
        ++clients;
        silent.push_back(fd);
      }
      // Each connection on its own thread: an idle client never delays the next launch.
      std::thread([this, fd, &on_handover, &post_to_main] {
        serve_one(fd, on_handover, post_to_main);
        std::lock_guard lock(clients_mutex);
        // Closed under the lock: the number cannot be reused by a new connection while it is
        // still listed as silent.
        std::erase(silent, fd);
        calls->close(fd);
        --clients;
        clients_done.notify_all();
      }).detach();
    }
    // The handlers above refer to this loop's functions: wait for every connection to end.
    std::unique_lock lock(clients_mutex);
    clients_done.wait(lock, [this] { return clients == 0; });
  }
};

SingleInstance::SingleInstance(std::filesystem::path dir, std::shared_ptr<SocketCalls> calls)
    : impl_(std::make_unique<Impl>()) {
  impl_->dir = std::move(dir);
  impl_->calls = std::move(calls);
}

SingleInstance::~SingleInstance() { stop(); }

bool SingleInstance::hand_over(const Handover& h) {
  auto& s = *impl_;
  if (!ensure_private_dir(s.dir)) return false;
  // Whoever holds the lock is the running instance; the lock dies with its process, so a crash
  // leaves nothing behind that could block the next start.
  s.lock_fd.reset(::open((s.dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!s.lock_fd) return false;
  if (::flock(s.lock_fd.get(), LOCK_EX | LOCK_NB) == 0) {
    s.holds_lock = true;
    return false;  // first instance
  }

  bool fits = false;
  socket_address(s.socket_path(), fits);
  if (!fits) {
    s.refusal = "another instance is running, but its socket path is too long to reach: " + s.socket_path().string();
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  s.refusal = "another instance is running, but it did not answer within 5 s";
  // The running instance may still be starting and not listen yet, or be busy with other launches.
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = s.calls->open_socket();
    if (fd < 0) {
      s.refusal = std::string("another instance is running, but no socket could be opened to reach it: ") +
                  std::strerror(errno);
      return false;
    }
    if (s.calls->connect(fd, s.socket_path().string()) == 0) {
      const auto frame = encode_handover(h);
      std::uint8_t ack = 0;
      const bool sent = write_all(*s.calls, fd, frame.data(), frame.size());
      // A server that was full may have answered and closed before the frame went out: its
      // answer is read either way, without waiting long when nothing was sent.
      const auto read_until =
          sent ? deadline : std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(250));
      const bool answered = read_all(*s.calls, fd, &ack, 1, read_until);
      s.calls->close(fd);
      if (answered && ack == kAckBusy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      if (sent && answered && ack == kAckDone) {
        s.refusal.clear();
        return true;
      }
      // The frame may have been read and acted on: sending it again could run the action twice.
      if (std::chrono::steady_clock::now() < deadline)
        s.refusal = "another instance is running, but the hand-over to it broke off";
      return false;
    }
    s.calls->close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

const std::string& SingleInstance::refusal() const { return impl_->refusal; }

void SingleInstance::serve(std::function<void(Handover)> on_handover,
                           std::function<void(std::function<void()>)> post_to_main) {
  auto& s = *impl_;
  if (s.thread.joinable()) return;
  if (!s.holds_lock) {
    // hand_over was not called, or it found a running instance that did not answer: that one
    // still holds the lock and its socket, which must stay as they are.
    if (!ensure_private_dir(s.dir)) return;
    if (!s.lock_fd) s.lock_fd.reset(::open((s.dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!s.lock_fd || ::flock(s.lock_fd.get(), LOCK_EX | LOCK_NB) != 0) {
      write_log("WARN",
                "[single-instance] another instance holds the lock but did not answer; running on without "
                "taking its place");
      return;
    }
    s.holds_lock = true;
  }
  bool fits = false;
  socket_address(s.socket_path(), fits);
  if (!fits) return;
  // We hold the lock, so a socket file left here belongs to an instance that is gone.
  ::unlink(s.socket_path().c_str());
  s.listen_fd = s.calls->open_socket();
  if (s.listen_fd < 0) return;
  int wake[2] = {-1, -1};
  if (s.calls->bind_and_listen(s.listen_fd, s.socket_path().string(), 8) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
    s.calls->close(s.listen_fd);
    s.listen_fd = -1;
    return;
  }
  s.wake_read.reset(wake[0]);
  s.wake_write.reset(wake[1]);
  ::chmod(s.socket_path().c_str(), 0600);
  s.thread = std::thread([&s, on_handover = std::move(on_handover), post_to_main = std::move(post_to_main)]() mutable {
    s.loop(std::move(on_handover), std::move(post_to_main));
  });
}

void SingleInstance::stop() {
  auto& s = *impl_;
  if (!s.thread.joinable()) return;
  s.stopping = true;
  const std::uint8_t b = 1;
  [[maybe_unused]] auto w = ::write(s.wake_write.get(), &b, 1);
  s.thread.join();
  s.calls->close(s.listen_fd);
  s.wake_read.reset();
  s.wake_write.reset();
  ::unlink(s.socket_path().c_str());
}

namespace {
SingleInstance& process_instance() {
  static SingleInstance instance(default_instance_dir());
  return instance;
}
}  // namespace

bool hand_over_to_running_instance(const std::vector<std::string>& args, const std::string& cwd, std::string& refusal) {
  const bool handed = process_instance().hand_over({cwd, args});
  refusal = handed ? std::string() : process_instance().refusal();
  return handed;
}

void start_single_instance_server(std::function<void(Handover)> on_handover,
                                  std::function<void(std::function<void()>)> post_to_main) {
  process_instance().serve(std::move(on_handover), std::move(post_to_main));
}

}  // namespace vantorel
