// The voice recorder over a fake microphone and a hand-moved clock.
#include "src/voice_recorder/voice_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/fakes/fake_audio_input.h"
#include "src/voice_recorder/wav.h"

namespace vantorel::voice_recorder {
namespace {

using platform::FakeAudioInput;
using platform::SampleFormat;
using namespace std::chrono_literals;

// Time stands still unless a test adds to now_ms_, so elapsed times can be compared exactly.
// Settings such as drain_limit_ must be made before the first call of recorder(), which copies
// them into the recorder.
class VoiceRecorderTest : public testing::Test {
 protected:
  VoiceRecorderTest() {
    // The process id and the counter give each test its own folder, even when several test
    // processes run at once.
    dir_ = std::filesystem::temp_directory_path() /
           ("vantorel-voice-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    // The two sources differ in format, rate and channels, so a test picks its input path by
    // choosing a device. Ids are matched against the descriptions set below, while opened()
    // reports the names.
    input_->source_list = {FakeAudioInput::mic("mic-a"), FakeAudioInput::mic("mic-b", SampleFormat::F32, 44100, 1)};
    input_->source_list[0].description = "Desk Mic";
    input_->source_list[1].description = "Headset";
    input_->default_name = "mic-a";
  }
  ~VoiceRecorderTest() override { std::filesystem::remove_all(dir_); }

  // Builds the recorder on first use and returns the same one afterwards, so max_samples counts
  // only in the first call of a test. With 0 the long delivery test still keeps all of its
  // 1,200,002 samples.
  VoiceRecorder& recorder(std::uint64_t max_samples = 0) {
    if (!recorder_) {
      VoicePlatform p;
      p.input = input_;
      p.temp_folder = dir_;
      p.now = [this] { return Clock::time_point(std::chrono::milliseconds(now_ms_.load())); };
      // The microphone stamps sound with the same clock the recorder reads. It is set here, so a
      // test must call recorder() before it uses input_->clock.
      input_->clock = p.now;
      p.drain_limit = drain_limit_;
      p.emit = [this](const std::string& event, const nlohmann::json& payload) {
        // Events can arrive on another thread than the test's, so both sides take this mutex
        // around events_.
        std::lock_guard lock(events_mutex_);
        events_.emplace_back(event, payload);
      };
      p.max_samples = max_samples;
      recorder_ = std::make_unique<VoiceRecorder>(std::move(p));
    }
    return *recorder_;
  }

  // Returns the refusal text, or an empty string when the start succeeded. A successful start is
  // cancelled at once, or the next one would be refused as already in progress.
  std::string start_error(const std::optional<std::string>& id) {
    try {
      recorder().start(id);
      recorder().cancel();
      return "";
    } catch (const VoiceError& e) {
      return e.what();
    }
  }

  static int counter_;
  std::filesystem::path dir_;
  std::shared_ptr<FakeAudioInput> input_ = std::make_shared<FakeAudioInput>();
  // Atomic because the test moves it while the recorder's threads may be reading it.
  std::atomic<std::int64_t> now_ms_{1'000'000};
  std::chrono::milliseconds drain_limit_{0};
  std::mutex events_mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  // Declared last so that it is destroyed first: its callbacks use the clock, the mutex and the
  // event list above.
  std::unique_ptr<VoiceRecorder> recorder_;
};
int VoiceRecorderTest::counter_ = 0;

TEST_F(VoiceRecorderTest, DeviceIdsChooseTheSource) {
  struct Case {
    std::optional<std::string> id;
    std::string opened;
  };
  // An absent, empty, "default" or "none" id opens the default source. Descriptions match by exact
  // case, so "headset" finds nothing and falls back to the default, as an unknown name does.
  for (const Case& c : {Case{std::nullopt, "mic-a"}, Case{"", "mic-a"}, Case{"default", "mic-a"}, Case{"none", "mic-a"},
                        Case{"Headset", "mic-b"}, Case{"headset", "mic-a"}, Case{"Gone Mic", "mic-a"}}) {
    SCOPED_TRACE(c.id.value_or("(absent)"));
    EXPECT_EQ(start_error(c.id), "");
    ASSERT_FALSE(input_->opened().empty());
    EXPECT_EQ(input_->opened().back().name, c.opened);
  }
}

TEST_F(VoiceRecorderTest, StartRefusalsGiveTheirTexts) {
  // Without a default there is nothing to fall back to, and the text then depends on the id: a
  // named device is reported by its name. A device that is found needs no default.
  input_->default_name.reset();
  EXPECT_EQ(start_error(std::nullopt), "No default input device");
  EXPECT_EQ(start_error("Gone Mic"), "Audio device not found: Gone Mic");
  EXPECT_EQ(start_error("Headset"), "");

  input_->source_list.push_back(FakeAudioInput::mic("mic-c", SampleFormat::Other));
  input_->source_list.back().description = "Studio";
  EXPECT_EQ(start_error("Studio"), "Unsupported sample format: s24le");

  input_->list_error = "Connection refused";
  EXPECT_EQ(start_error("Headset"), "Connection refused");
  // Cleared so that the next start gets past listing and reaches the failure to open.
  input_->list_error.reset();
  input_->open_error = "Access denied";
  EXPECT_EQ(start_error("Headset"), "Access denied");
  // A failed start leaves the recorder idle.
  EXPECT_FALSE(recorder().recording());
  EXPECT_EQ(input_->running(), 0u);
}

TEST_F(VoiceRecorderTest, RacingStartsOpenOneStream) {
  // Built before the threads start, because the lazy construction in recorder() takes no lock.
  auto& r = recorder();
  std::atomic<int> ok{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      try {
        r.start(std::nullopt);
        ++ok;
      } catch (const VoiceError& e) {
        EXPECT_STREQ(e.what(), "Voice recording already in progress");
        ++refused;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(input_->opened().size(), 1u);
  r.cancel();
}

TEST_F(VoiceRecorderTest, IdleCommandsAnswerNotInProgress) {
  auto& r = recorder();
  EXPECT_THROW(r.pause(), VoiceError);
  EXPECT_THROW(r.resume(), VoiceError);
  try {
    r.stop();
    FAIL();
  } catch (const VoiceError& e) {
    EXPECT_STREQ(e.what(), "No voice recording in progress");
  }
  // Unlike the other commands, cancel accepts an idle recorder, so callers can use it for clean-up
  // without checking first.
  EXPECT_NO_THROW(r.cancel());
}

TEST_F(VoiceRecorderTest, StopBeforeAnySampleWritesAHeaderOnlyFile) {
  auto& r = recorder();
  r.start(std::nullopt);
  const VoiceResult result = r.stop();
  EXPECT_EQ(result.file_size, 44u);
  EXPECT_EQ(std::filesystem::path(result.file_path).parent_path(), dir_);
  EXPECT_TRUE(std::filesystem::path(result.file_path).filename().string().starts_with("voiceover_"));
  EXPECT_EQ(input_->running(), 0u);
}

TEST_F(VoiceRecorderTest, PausesLeaveSamplesAndTimeOut) {
  auto& r = recorder();
  r.start(std::nullopt);
  input_->push_samples(std::vector<std::int16_t>(400, 5));
  now_ms_ += 10'000;
  r.pause();
  r.pause();                                                // counted once
  input_->push_samples(std::vector<std::int16_t>(400, 9));  // dropped
  now_ms_ += 20'000;
  // The 20 seconds that passed while paused are left out, and the second pause() did not move the
  // start of the pause.
  EXPECT_EQ(r.elapsed_ms(), 10'000u);
  r.resume();
  input_->push_samples(std::vector<std::int16_t>(200, 6));
  now_ms_ += 1'000;
  r.pause();  // still paused at stop: counts as paused up to now
  now_ms_ += 5'000;
  const VoiceResult result = r.stop();
  // The length is what the file holds: 300 stereo frames at 48 kHz.
  EXPECT_EQ(result.duration_ms, 6u);
  EXPECT_EQ(result.file_size, 44u + 2 * 600);
  EXPECT_FALSE(result.size_limit_reached);

  // A new recording's clock starts from 0.
  r.start(std::nullopt);
  EXPECT_EQ(r.elapsed_ms(), 0u);
  r.cancel();
}

// The server hands sound on later than it heard it. A recording holds exactly the time between
// Record and Stop: silence for the moments before the first sound came, the sound still on its
// way at Stop waited for, and sound heard after Stop left out.
TEST_F(VoiceRecorderTest, TheFileHoldsTheTimeBetweenRecordAndStop) {
  // Lets stop() wait for late sound; the fixture's default of 0 does not.
  drain_limit_ = 5s;
  auto& r = recorder();
  const auto t0 = input_->clock();
  r.start(std::nullopt);
  // Counted in samples, not frames: 9,600 for both channels together.
  const std::size_t tenth = 2 * 4800;  // 100 ms of 48 kHz stereo
  // First heard 250 ms after Record.
  input_->push_samples_at(std::vector<std::int16_t>(tenth, 7), t0 + 250ms);
  now_ms_ += 400;
  VoiceResult result;
  // stop() blocks until the remaining sound arrives, so it runs on its own thread while this one
  // delivers it. The clock already stands at 400 ms, the moment of Stop.
  std::thread stopper([&] { result = r.stop(); });
  // Stop waits for what was heard before it; what came after it stays out.
  std::this_thread::sleep_for(50ms);
  // This delivery covers 350 to 450 ms, so only its first half belongs to the recording. The next
  // one begins after Stop and is left out whole.
  input_->push_samples_at(std::vector<std::int16_t>(tenth, 8), t0 + 350ms);
  input_->push_samples_at(std::vector<std::int16_t>(tenth, 9), t0 + 450ms);
  stopper.join();
  EXPECT_EQ(result.duration_ms, 400u);
  ASSERT_EQ(result.file_size, 44u + 2 * 4 * tenth);
  std::ifstream in(result.file_path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto at = [&](std::size_t i) {
    std::int16_t v;
    std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
    return v;
  };
  // The file holds 250 ms of silence (samples 0 to 23,999), then 100 ms of sevens from 24,000,
  // then 50 ms of eights from 33,600 up to 38,399.
  EXPECT_EQ(at(0), 0);
  EXPECT_EQ(at(tenth * 5 / 2 - 1), 0);
  EXPECT_EQ(at(tenth * 5 / 2), 7);
  EXPECT_EQ(at(tenth * 7 / 2), 8);
  EXPECT_EQ(at(4 * tenth - 1), 8);
}

TEST_F(VoiceRecorderTest, FloatInputIsConverted) {
  auto& r = recorder();
  r.start("Headset");
  // Values beyond full scale are clamped, NaN becomes silence, and the scale is 32767 on both
  // sides, so -1.0 gives -32767 and not -32768.
  input_->push_samples(std::vector<float>{1.5f, -1.0f, 0.49999f, NAN});
  now_ms_ += 1'000;
  const VoiceResult result = r.stop();
  std::ifstream in(result.file_path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 52u);
  std::int16_t s[4];
  std::memcpy(s, bytes.data() + 44, 8);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32767);
  EXPECT_EQ(s[2], 16383);
  EXPECT_EQ(s[3], 0);
}

TEST_F(VoiceRecorderTest, FullBufferEndsTheRecordingCleanly) {
  auto& r = recorder(/*max_samples=*/1001);  // rounded down to whole stereo frames: 1000
  r.start(std::nullopt);
  input_->push_samples(std::vector<std::int16_t>(600, 1));
  // Only the first 400 of these still fit after the 600 before them, and the third delivery is
  // dropped whole.
  input_->push_samples(std::vector<std::int16_t>(600, 2));
  input_->push_samples(std::vector<std::int16_t>(600, 3));
  now_ms_ += 60'000;
  const VoiceResult result = r.stop();
  EXPECT_TRUE(result.size_limit_reached);
  EXPECT_EQ(result.file_size, 44u + 2 * 1000);
  // 500 stereo frames at 48 kHz: the clock stops where the sound does.
  EXPECT_EQ(result.duration_ms, 10u);
  std::ifstream in(result.file_path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // The header must describe the 1,000 samples kept, not the 1,800 delivered.
  const auto header = wav_header(48000, 2, 1000);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
}

TEST_F(VoiceRecorderTest, LongDeliveriesCrossBufferBlocksIntact) {
  auto& r = recorder();
  r.start(std::nullopt);
  std::vector<std::int16_t> samples(1'200'000);
  // The remainder stays below 32,767, so the cast loses nothing, and its period does not divide a
  // power of two, so a block written in the wrong place would show.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i % 30011);
  input_->push_samples(samples);
  input_->push_samples(std::vector<std::int16_t>{-5, -6});
  now_ms_ += 13'000;
  const VoiceResult result = r.stop();
  ASSERT_EQ(result.file_size, 44u + 2 * 1'200'002);
  std::ifstream in(result.file_path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Samples are compared at both ends, on either side of 524,288 and at twice that index.
  for (std::size_t i :
       {std::size_t{0}, std::size_t{524287}, std::size_t{524288}, std::size_t{1'048'576}, std::size_t{1'199'999}}) {
    std::int16_t v;
    std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
    EXPECT_EQ(v, samples[i]) << i;
  }
  std::int16_t last;
  std::memcpy(&last, bytes.data() + bytes.size() - 2, 2);
  // The short second delivery must follow the long one directly, so its last value ends the file.
  EXPECT_EQ(last, -6);
}

TEST_F(VoiceRecorderTest, CancelKeepsNothingAndReportsStop) {
  auto& r = recorder();
  r.start(std::nullopt);
  input_->push_samples(std::vector<std::int16_t>(100, 1));
  r.cancel();
  EXPECT_FALSE(r.recording());
  EXPECT_EQ(input_->running(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_THROW(r.stop(), VoiceError);
}

TEST_F(VoiceRecorderTest, TickerReportsElapsedAndPause) {
  auto& r = recorder();
  r.start(std::nullopt);
  now_ms_ += 1'500;
  r.pause();
  nlohmann::json paused_event;
  // Progress arrives in real time though the clock is moved by hand, so this polls for up to 5
  // seconds. The lock is taken after the sleep and released each round, which lets new events in.
  for (int i = 0; i < 100 && paused_event.is_null(); ++i) {
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(events_mutex_);
    for (const auto& [name, payload] : events_) {
      EXPECT_EQ(name, "voice-recording-progress");
      if (payload["is_paused"] == true) paused_event = payload;
    }
  }
  r.cancel();
  ASSERT_FALSE(paused_event.is_null());
  EXPECT_EQ(paused_event["elapsed_ms"], 1500);
}

}  // namespace
}  // namespace vantorel::voice_recorder
