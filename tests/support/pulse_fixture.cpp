#include "pulse_fixture.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace vantorel::testing {
namespace {

// Runs a program with extra environment entries; its output goes to `log`. The
// child dies with us.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
  if (FILE* f = std::freopen(log.c_str(), "a", stdout)) dup2(fileno(f), STDERR_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void end(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace

PulseDaemon::PulseDaemon() {
  if (const char* s = std::getenv("PULSE_SERVER")) {
    had_server_ = true;
    saved_server_ = s;
  }
  char pattern[] = "/tmp/vantorel-pulse-XXXXXX";
  if (!mkdtemp(pattern)) return;
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/runtime");
  std::filesystem::create_directories(dir_ + "/home");
  chmod((dir_ + "/runtime").c_str(), 0700);
  server_ = "unix:" + dir_ + "/runtime/native";

  // The socket is opened last, so a client that can connect finds every source
  // in place.
  std::ofstream script(dir_ + "/test.pa");
  script << "load-module module-null-sink sink_name=nullsink rate=48000 "
            "channels=2 "
            "sink_properties=device.description=NullSink\n"
         << "load-module module-remap-source source_name=testmic "
            "master=nullsink.monitor "
            "source_properties='device.description=\"Test Microphone\"'\n"
         << "load-module module-null-source source_name=widemic format=s24le "
            "rate=48000 channels=1 "
            "description='Wide Microphone'\n"
         // The tone comes from inside the daemon: a client playing a file underran on a busy
         // machine and left gaps of silence in the microphone, and it stopped after its file.
         << "load-module module-sine sink=nullsink frequency=1000\n"
         << "set-default-sink nullsink\n"
         << "set-default-source testmic\n"
         << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << dir_ << "/runtime/native\n";
  script.close();

  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir_ + "/runtime", "HOME=" + dir_ + "/home"};
  // Never exit when idle: tests may leave the daemon without clients for a
  // while.
  daemon_ = spawn({"pulseaudio", "-n", "-F", dir_ + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr"},
                  env, dir_ + "/pulse.log");
  if (daemon_ <= 0) return;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
      daemon_ = -1;
      return;
    }
    ready = pactl("info");
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ready) {
    end(daemon_);
    return;
  }
  setenv("PULSE_SERVER", server_.c_str(), 1);
}

PulseDaemon::~PulseDaemon() {
  end(daemon_);
  if (had_server_)
    setenv("PULSE_SERVER", saved_server_.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool PulseDaemon::pactl(const std::string& args) const {
  const std::string cmd = "PULSE_SERVER=" + server_ + " pactl " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void PulseDaemon::kill_daemon() { end(daemon_); }

}  // namespace vantorel::testing
