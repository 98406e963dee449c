#pragma once
// A private PulseAudio daemon for one test process, with a test microphone
// paced in real time. Sources it offers:
//   "testmic"  (description "Test Microphone"): s16le, 2 channels, 48000 Hz,
//   fed a 1 kHz tone;
//              the default source.
//   "widemic"  (description "Wide Microphone"): s24le, 1 channel, 48000 Hz,
//   silence. "nullsink.monitor": the monitor of the output "nullsink" (never a
//   microphone).
#include <sys/types.h>

#include <string>

namespace vantorel::testing {

class PulseDaemon {
 public:
  // Starts the daemon in a fresh temporary folder and points this process's
  // PULSE_SERVER at it. running() tells whether it came up; tests skip when it
  // did not.
  PulseDaemon();
  // Stops the daemon, waits for it, removes the folder, restores
  // PULSE_SERVER.
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  bool running() const { return daemon_ > 0; }
  const std::string& server() const { return server_; }

  // Runs `pactl ARGS` against this daemon; true when it exits with 0.
  bool pactl(const std::string& args) const;
  // Ends the daemon at once, as a crashed or stopped sound server would.
  void kill_daemon();

 private:
  std::string dir_;
  std::string server_;
  std::string saved_server_;
  bool had_server_ = false;
  pid_t daemon_ = -1;
};

}  // namespace vantorel::testing
