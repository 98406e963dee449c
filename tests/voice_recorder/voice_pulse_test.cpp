// The voice commands against a private PulseAudio daemon with a paced test microphone.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/linux/pulse_audio_input.h"
#include "pulse_fixture.h"
#include "src/voice_recorder/voice_commands.h"
#include "tests/app/command_harness.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;

class VoicePulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon_.running()) GTEST_SKIP() << "no PulseAudio daemon could be started";
    harness_.emplace([](CommandServices& s) { s.voice_input = platform::make_pulse_audio_input(); });
  }
  void TearDown() override {
    if (harness_) harness_->call("cancel_voice_recording");
  }

  CommandReply call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return *harness_->call(name, std::move(args));
  }

  testing::PulseDaemon daemon_;
  std::optional<testing::CommandHarness> harness_;
};

TEST_F(VoicePulseTest, RecordPauseRecordStop) {
  using Clock = std::chrono::steady_clock;
  // Each call is timed on both sides: the recorded length must lie between what surely ran and
  // what may have run, however long a busy machine takes over the calls.
  const auto started = Clock::now();
  ASSERT_TRUE(call("start_voice_recording", {{"audioDeviceId", nullptr}}).ok);
  const auto running = Clock::now();
  const auto second = call("start_voice_recording");
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.body, "Voice recording already in progress");

  std::this_thread::sleep_for(1s);
  const auto pausing = Clock::now();
  ASSERT_TRUE(call("pause_voice_recording").ok);
  const auto paused = Clock::now();
  std::this_thread::sleep_for(1s);
  const auto resuming = Clock::now();
  ASSERT_TRUE(call("resume_voice_recording").ok);
  const auto resumed = Clock::now();
  std::this_thread::sleep_for(1s);
  const auto stopping = Clock::now();
  const auto stop = call("stop_voice_recording");
  const auto stopped = Clock::now();
  ASSERT_TRUE(stop.ok) << stop.body;

  const auto result = nlohmann::json::parse(stop.body);
  const std::string path = result["file_path"];
  const std::uint64_t size = result["file_size"];
  const std::uint64_t duration = result["duration_ms"];
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // Every sample heard while recording is kept. This daemon's sine renders up to 2 s ahead of
  // time, so sound of the paused second can reach the recorder before Pause was pressed: the file
  // may hold up to that much more (the end-to-end case checks a source paced in real time).
  EXPECT_GE(static_cast<std::int64_t>(duration), ms((pausing - running) + (stopping - resumed)) - 50);
  EXPECT_LE(static_cast<std::int64_t>(duration), ms((paused - started) + (stopped - resuming)) + 2000);
  EXPECT_EQ(result["size_limit_reached"], false);

  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), size);
  ASSERT_GE(bytes.size(), 44u);
  const auto u32 = [&](std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
  };
  EXPECT_EQ(u32(24), 48000u);                // the test microphone's rate
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 2);  // and its channels
  EXPECT_EQ(u32(40), size - 44);             // 44 + 2n
  EXPECT_EQ((size - 44) % 4, 0u);            // whole stereo frames
  // The paused second holds no sound, and the reported length is the file's.
  const double audio_ms = (size - 44) / 4.0 / 48.0;
  EXPECT_NEAR(audio_ms, static_cast<double>(duration), 1.0);
  std::filesystem::remove(path);
}

TEST_F(VoicePulseTest, UnsupportedFormatAndMissingDeviceGiveTheirTexts) {
  auto wide = call("start_voice_recording", {{"audioDeviceId", "Wide Microphone"}});
  EXPECT_FALSE(wide.ok);
  EXPECT_EQ(wide.body, "Unsupported sample format: s24le");

  ASSERT_TRUE(daemon_.pactl("set-default-source nullsink.monitor"));
  auto none = call("start_voice_recording", {{"audioDeviceId", "none"}});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.body, "No default input device");
  auto missing = call("start_voice_recording", {{"audioDeviceId", "Gone Mic"}});
  EXPECT_EQ(missing.body, "Audio device not found: Gone Mic");

  daemon_.kill_daemon();
  auto refused = call("start_voice_recording");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.body, "Connection refused");
}

}  // namespace
}  // namespace vantorel
