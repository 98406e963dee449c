// CPU use of a running voice recording: the recorder on the test microphone of a private
// PulseAudio daemon for a number of seconds, this process's CPU time against the wall clock.
// Usage: voice_bench [SECONDS]

#include <chrono>
#include <cstdio>
#include <thread>

#include "cpu_time.h"
#include "platform/linux/pulse_audio_input.h"
#include "pulse_fixture.h"
#include "src/voice_recorder/voice_recorder.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  vantorel::testing::PulseDaemon daemon;
  if (!daemon.running()) {
    std::fprintf(stderr, "no PulseAudio daemon\n");
    return 1;
  }
  vantorel::voice_recorder::VoicePlatform p;
  p.input = vantorel::platform::make_pulse_audio_input();
  p.emit = [](const std::string&, const nlohmann::json&) {};
  vantorel::voice_recorder::VoiceRecorder recorder(std::move(p));
  recorder.start(std::nullopt);
  // Let the stream settle before measuring.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double cpu0 = process_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = process_cpu_seconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const auto result = recorder.stop();
  std::filesystem::remove(result.file_path);
  std::printf("voice recording  %.1f s  cpu %.3f s  = %.2f %% of one core  (%llu bytes)\n", wall, cpu, 100 * cpu / wall,
              static_cast<unsigned long long>(result.file_size));
  return 0;
}
