/*
 * Checks the hand-over between launches at three levels: the encoded bytes, real processes started
 * from the probe program, and several SingleInstance objects sharing one folder inside the test
 * process. In each case the object that comes first gets false from hand_over and then calls
 * serve, and later ones on the same folder hand over to it. The process tests must see the first
 * launch's log say ready before starting another, or the two would race to be first. The
 * in-process tests can swap the socket calls to make a chosen one fail.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstring>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "src/app/single_instance.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

TEST(HandoverFrame, EveryCharacterSurvives) {
  // The arguments hold what a separator-based format would lose: the bar itself, an empty string,
  // a newline and a NUL. The explicit length 3 keeps the text after the NUL, which a plain literal
  // would cut to "x".
  const Handover h{
      "/home/a|b/c d",
      {"/usr/bin/vantorel", "a|b", "", "--action=capture_lasso", std::string("x\0y", 3), "|", "ünï\ncode"}};
  EXPECT_EQ(decode_handover(encode_handover(h)), h);
  auto bytes = encode_handover(h);
  // One missing byte must reject the whole frame, not yield a shortened last argument.
  bytes.pop_back();
  EXPECT_FALSE(decode_handover(bytes).has_value());
  EXPECT_FALSE(decode_handover({}).has_value());
  EXPECT_FALSE(decode_handover({4, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}).has_value());
}

struct Launches : ::testing::Test {
  testing::TempDir temp{"vantorel-si"};
  // Initialised from temp, so it has to stay declared after it.
  const fs::path root = temp.path();

  // Forks and runs the probe in cwd, with its log under root. The argument strings are built
  // before the fork, and argv only points into them. The child leaves through _exit so that it
  // never runs the test program's own exit handlers; codes 9 and 8 differ from the probe's 0, 2
  // and 3, so a failed chdir or exec can be told apart.
  pid_t start(const fs::path& cwd, const std::vector<std::string>& extra, const std::string& log) {
    std::vector<std::string> args{SINGLE_INSTANCE_PROBE, (root / "instance").string(), (root / "record.json").string(),
                                  (root / log).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(9);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(8);
    }
    return pid;
  }
  // Also reaps the child. Death by a signal gives -1, which cannot pass for an exit code.
  static int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Polls for at most about 5 s (200 x 25 ms), reopening the file each round because it may not
  // exist yet. A half-written word does not match and is simply read again.
  bool wait_ready(const std::string& log) {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(root / log);
      std::string line;
      if (std::getline(in, line) && line == "ready") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
};

TEST_F(Launches, SecondLaunchHandsOverAndExitsQuietly) {
  const pid_t first = start(root, {}, "first.log");
  ASSERT_TRUE(wait_ready("first.log"));
  const fs::path odd_cwd = root / "work|dir with space";
  fs::create_directories(odd_cwd);
  const pid_t second = start(odd_cwd, {"a|b", "--action=capture_lasso", "|"}, "second.log");
  EXPECT_EQ(wait_exit(second), 0);
  // Only a launch that finds itself first opens its log, so a missing file shows that the second
  // never began serving.
  EXPECT_FALSE(fs::exists(root / "second.log"));
  // The probe writes and closes the record before it exits 0, so the JSON below is complete once
  // this wait returns.
  EXPECT_EQ(wait_exit(first), 0);

  auto record = nlohmann::json::parse(std::ifstream(root / "record.json"));
  EXPECT_EQ(record["cwd"], odd_cwd.string());
  EXPECT_EQ(record["args"],
            (nlohmann::json{SINGLE_INSTANCE_PROBE, (root / "instance").string(), (root / "record.json").string(),
                            (root / "second.log").string(), "a|b", "--action=capture_lasso", "|"}));
  struct stat st {};
  ASSERT_EQ(stat((root / "instance").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Launches, StaleSocketOfAKilledInstanceIsTakenOver) {
  const pid_t crashed = start(root, {}, "crashed.log");
  ASSERT_TRUE(wait_ready("crashed.log"));
  // SIGKILL cannot be caught, so the probe gets no chance to clean up and its socket file stays
  // behind.
  kill(crashed, SIGKILL);
  wait_exit(crashed);
  ASSERT_TRUE(fs::exists(root / "instance" / "instance.sock"));

  const pid_t first = start(root, {}, "first.log");
  ASSERT_TRUE(wait_ready("first.log"));
  const pid_t second = start(root, {"--action=show"}, "second.log");
  EXPECT_EQ(wait_exit(second), 0);
  EXPECT_FALSE(fs::exists(root / "second.log"));
  EXPECT_EQ(wait_exit(first), 0);
}

TEST_F(Launches, FolderOwnedLooselyIsTightened) {
  fs::create_directories(root / "instance");
  // The mode passed at creation is narrowed by the umask; chmod makes the folder really open to
  // everyone.
  chmod((root / "instance").c_str(), 0777);
  SingleInstance si(root / "instance");
  EXPECT_FALSE(si.hand_over({"/", {"x"}}));  // nobody runs: we are first
  // False from hand_over has two meanings, and refusal tells them apart: empty means this is the
  // first instance, a text means another one runs but could not be reached.
  EXPECT_EQ(si.refusal(), "");
  struct stat st {};
  stat((root / "instance").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Returns a connected descriptor that the caller closes, or -1. The connection succeeds as soon as
// the listener's queue takes it, so it does not show that the server has accepted it.
int connect_to(const fs::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(Launches, IdleClientsDoNotHoldUpTheNextLaunch) {
  SingleInstance first(root / "instance");
  ASSERT_FALSE(first.hand_over({"/", {"first"}}));
  std::vector<Handover> received;
  // The second callable runs the handler at once on the calling thread, where the probe queues it
  // for its main loop.
  first.serve([&](Handover h) { received.push_back(std::move(h)); }, [](std::function<void()> f) { f(); });
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(connect_to(root / "instance" / "instance.sock"));
  for (int fd : idle) ASSERT_GE(fd, 0);

  SingleInstance second(root / "instance");
  EXPECT_TRUE(second.hand_over({"/work", {"second", "--action=show"}}));
  // Checked right after hand_over returns: true has to mean that the handler has already run, not
  // just that the bytes were sent.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"second", "--action=show"}));
  for (int fd : idle) ::close(fd);
  first.stop();
}

// More silent clients than the server serves at once: the longest-silent makes room, so a real
// launch still hands over.
TEST_F(Launches, MoreIdleClientsThanTheCapDoNotShutOutTheNextLaunch) {
  SingleInstance first(root / "instance");
  ASSERT_FALSE(first.hand_over({"/", {"first"}}));
  std::mutex mutex;
  std::vector<Handover> received;
  first.serve(
      [&](Handover h) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(h));
      },
      [](std::function<void()> f) { f(); });
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(connect_to(root / "instance" / "instance.sock"));
  for (int fd : idle) ASSERT_GE(fd, 0);

  for (int launch = 0; launch < 3; ++launch) {
    SingleInstance next(root / "instance");
    EXPECT_TRUE(next.hand_over({"/work", {"next", "--action=show"}})) << launch << ": " << next.refusal();
    EXPECT_EQ(next.refusal(), "");
    // and refill the slot the launch took, so each launch meets a full house
    idle.push_back(connect_to(root / "instance" / "instance.sock"));
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(received.size(), 3u);
  }
  // The refills in the loop are not asserted, so a -1 may be among them.
  for (int fd : idle)
    if (fd >= 0) ::close(fd);
  first.stop();
}

TEST_F(Launches, ALaunchThatCannotHandOverLeavesTheLiveSocketAlone) {
  // A running instance that holds the lock and listens, but is too busy to answer.
  fs::create_directories(root / "instance");
  chmod((root / "instance").c_str(), 0700);
  // A flock belongs to the open file description, so this one also blocks a SingleInstance in the
  // same process that opens the file itself.
  const int lock = ::open((root / "instance" / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const fs::path sock = root / "instance" / "instance.sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, sock.c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  // Nothing ever accepts here: a launch can connect through the queue but waits in vain for its
  // answer.
  ASSERT_EQ(::listen(listener, 8), 0);
  struct stat before {};
  ASSERT_EQ(stat(sock.c_str(), &before), 0);

  SingleInstance launch(root / "instance");
  EXPECT_FALSE(launch.hand_over({"/", {"later"}}));
  // The launch can say why, so the app ends with that instead of running as a second instance.
  EXPECT_EQ(launch.refusal(), "another instance is running, but it did not answer within 5 s");
  // After a refusal serve must not bind the path. Replacing the socket file would normally change
  // its inode, which is compared below, and the final connect shows that the path still leads to a
  // listener.
  launch.serve([](Handover) {}, [](std::function<void()> f) { f(); });
  struct stat after {};
  ASSERT_EQ(stat(sock.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const int probe = connect_to(sock);
  EXPECT_GE(probe, 0) << "the running instance's socket was taken";
  ::close(probe);
  ::close(listener);
  ::close(lock);
}

// Fails the first `n` calls of one kind, then behaves as the system does.
struct FailingCalls : SocketCalls {
  // Atomic because the test sets them while the server's side may be counting them down.
  std::atomic<int> failing_sends{0}, failing_recvs{0}, failing_accepts{0}, failing_connects{0};
  // fetch_sub returns the value before the subtraction: with 1 left the first call sees 1 and
  // fails, the next sees 0 and goes through. Later calls push the count below zero, which still
  // means no failure.
  static bool take(std::atomic<int>& left) { return left.fetch_sub(1) > 0; }
  long send(int fd, const std::uint8_t* data, std::size_t size) override {
    // The comma sets errno and then returns -1, the way the system call reports an error.
    if (take(failing_sends)) return errno = EPIPE, -1;
    return SocketCalls::send(fd, data, size);
  }
  long recv(int fd, std::uint8_t* data, std::size_t size) override {
    if (take(failing_recvs)) return errno = ECONNRESET, -1;
    return SocketCalls::recv(fd, data, size);
  }
  int accept(int listen_fd) override {
    if (take(failing_accepts)) return errno = EMFILE, -1;
    return SocketCalls::accept(listen_fd);
  }
  int connect(int fd, const std::string& path) override {
    if (take(failing_connects)) return errno = ECONNREFUSED, -1;
    return SocketCalls::connect(fd, path);
  }
};

struct FailureCase {
  const char* what;
  std::function<void(FailingCalls& server, FailingCalls& launch)> fail;
  bool handed_over;  // what the failing launch reports
};

// A socket call failing on either side costs at most that one launch: it says whether its
// hand-over arrived, and the next launch is served as if nothing happened.
TEST_F(Launches, AFailingSocketCallCostsOnlyItsOwnLaunch) {
  // A refused accept or connect is expected to be tried again, so those launches still arrive:
  // with 3 failing connects the fourth gets through. A failed send or read loses the launch, which
  // must then report false.
  const std::vector<FailureCase> cases{
      {"the launch cannot send", [](FailingCalls&, FailingCalls& l) { l.failing_sends = 1; }, false},
      {"the server cannot read", [](FailingCalls& s, FailingCalls&) { s.failing_recvs = 1; }, false},
      {"the server cannot accept once", [](FailingCalls& s, FailingCalls&) { s.failing_accepts = 1; }, true},
      {"the server is not listening yet", [](FailingCalls&, FailingCalls& l) { l.failing_connects = 3; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir dir{"vantorel-si-fail"};
    auto server_calls = std::make_shared<FailingCalls>();
    auto launch_calls = std::make_shared<FailingCalls>();
    std::mutex mutex;
    std::vector<std::string> actions;
    SingleInstance server(dir.path(), server_calls);
    ASSERT_FALSE(server.hand_over({"/", {"app"}}));  // the first instance
    server.serve(
        [&](Handover h) {
          std::lock_guard lock(mutex);
          actions.push_back(h.args.back());
        },
        [](std::function<void()> f) { f(); });
    // Set only once the server is serving, so its own start is not hit. Plain assignment also
    // overwrites any negative count left by earlier calls.
    c.fail(*server_calls, *launch_calls);

    EXPECT_EQ(SingleInstance(dir.path(), launch_calls).hand_over({"/", {"app", "--action=first"}}), c.handed_over);
    EXPECT_TRUE(SingleInstance(dir.path()).hand_over({"/", {"app", "--action=next"}}));
    // A launch that reported false must not show up here either, or its action would have run
    // although the launch believed it had not.
    const std::vector<std::string> expected = c.handed_over
                                                  ? std::vector<std::string>{"--action=first", "--action=next"}
                                                  : std::vector<std::string>{"--action=next"};
    std::lock_guard lock(mutex);
    EXPECT_EQ(actions, expected);
  }
}

}  // namespace
}  // namespace vantorel
