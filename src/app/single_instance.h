#pragma once
// One running instance per user: a later launch hands its working directory and arguments to the
// running one over a Unix socket and ends.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct Handover {
  std::string cwd;
  std::vector<std::string> args;  // the program path first
  bool operator==(const Handover&) const = default;
};

// Length-prefixed framing: every byte of every argument survives, "|" and NUL included.
std::vector<std::uint8_t> encode_handover(const Handover& h);
std::optional<Handover> decode_handover(const std::vector<std::uint8_t>& bytes);

// $XDG_RUNTIME_DIR/com.vantorel.app, else /tmp/com.vantorel.app-<uid>.
std::filesystem::path default_instance_dir();

// The socket calls the hand-over makes, one virtual each so that tests can fail any of them; the
// defaults are the system's. Each answers as the system call does: -1 (errno set) on failure.
class SocketCalls {
 public:
  virtual ~SocketCalls() = default;
  virtual int open_socket();  // a close-on-exec Unix stream socket
  virtual int connect(int fd, const std::string& path);
  virtual int bind_and_listen(int fd, const std::string& path, int backlog);
  virtual int accept(int listen_fd);
  virtual long send(int fd, const std::uint8_t* data, std::size_t size);
  virtual long recv(int fd, std::uint8_t* data, std::size_t size);
  // Waits until fd can be read: >0 ready, 0 timed out, -1 failed.
  virtual int wait_readable(int fd, int timeout_ms);
  virtual void close(int fd);
};

class SingleInstance {
 public:
  explicit SingleInstance(std::filesystem::path dir,
                          std::shared_ptr<SocketCalls> calls = std::make_shared<SocketCalls>());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when a running instance took the hand-over (the caller then exits with 0). False when
  // this process is the first one (it now holds the instance lock) or no running one answered.
  bool hand_over(const Handover& h);
  // Why the last hand_over returned false although another instance holds the lock; empty when
  // this process is the first one or the hand-over went through.
  const std::string& refusal() const;

  // Listens for later launches. `post_to_main` queues work on the main thread; `on_handover`
  // runs there and the later launch is released once it has returned.
  void serve(std::function<void(Handover)> on_handover, std::function<void(std::function<void()>)> post_to_main);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Process-wide entry points for main(): hand over and exit, or keep the lock for the server.
// `refusal` says why a running instance could not take the launch (empty when none runs).
bool hand_over_to_running_instance(const std::vector<std::string>& args, const std::string& cwd, std::string& refusal);
void start_single_instance_server(std::function<void(Handover)> on_handover,
                                  std::function<void(std::function<void()>)> post_to_main);

}  // namespace vantorel
