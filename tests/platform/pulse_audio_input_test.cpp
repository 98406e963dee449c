// The PulseAudio input layer against a private daemon with a paced test
// microphone.
#include "platform/linux/pulse_audio_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "pulse_fixture.h"

namespace vantorel::platform {
namespace {

using namespace std::chrono_literals;
using testing::PulseDaemon;

// Collects what a capture delivers and lets the test wait for an amount of it.
struct Sink {
  // Guards the fields below, which the callbacks write while the test thread waits or reads.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> chunk_sizes;
  // Both run parallel to chunk_sizes: index i describes the same chunk in all three.
  std::vector<std::chrono::steady_clock::time_point> captured_at, arrived_at;
  std::string error;

  // The callback keeps a pointer to this Sink, so the Sink must outlive the capture. The tests
  // declare it first, which destroys it last.
  AudioDataCallback data() {
    return [this](const void* p, std::size_t n, std::chrono::steady_clock::time_point at) {
      std::lock_guard lock(mutex);
      auto* b = static_cast<const std::uint8_t*>(p);
      bytes.insert(bytes.end(), b, b + n);
      chunk_sizes.push_back(n);
      captured_at.push_back(at);
      arrived_at.push_back(std::chrono::steady_clock::now());
      cv.notify_all();
    };
  }
  AudioErrorCallback errors() {
    return [this](const std::string& text) {
      std::lock_guard lock(mutex);
      error = text;
      cv.notify_all();
    };
  }
  bool wait_bytes(std::size_t n, std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    // The predicate is checked before waiting, so data that came earlier counts. The result is
    // false if the limit passes first.
    return cv.wait_for(lock, limit, [&] { return bytes.size() >= n; });
  }
  bool wait_error(std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, [&] { return !error.empty(); });
  }
};

class PulseInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon_.running()) GTEST_SKIP() << "no PulseAudio daemon could be started";
  }
  PulseDaemon daemon_;
  // Declared after daemon_, so it is created once the daemon's constructor has run and is
  // destroyed before the daemon.
  std::shared_ptr<AudioInput> input_ = make_pulse_audio_input();
};

TEST_F(PulseInputTest, ListsMicrophonesWithTheirFormatsAndLeavesMonitorsOut) {
  const auto sources = input_->sources();
  std::vector<std::string> names;
  for (const auto& s : sources) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"testmic", "widemic"}));
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].description, "Test Microphone");
  EXPECT_EQ(sources[0].format, SampleFormat::S16);
  EXPECT_EQ(sources[0].format_name, "s16le");
  EXPECT_EQ(sources[0].rate, 48000u);
  EXPECT_EQ(sources[0].channels, 2u);
  // A format without its own enum value is still listed, as Other, and format_name keeps the
  // server's name for it.
  EXPECT_EQ(sources[1].format, SampleFormat::Other);
  EXPECT_EQ(sources[1].format_name, "s24le");
  EXPECT_EQ(sources[1].channels, 1u);
}

TEST_F(PulseInputTest, DefaultSourceIsNeverAMonitor) {
  auto def = input_->default_source();
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(def->name, "testmic");

  ASSERT_TRUE(daemon_.pactl("set-default-source nullsink.monitor"));
  // With a monitor as the server's default the answer is empty; it does not fall back to testmic,
  // which is still there.
  EXPECT_FALSE(input_->default_source().has_value());
}

// Zero crossings of the first channel over the last `frames` frames of
// interleaved s16 stereo.
int crossings(const std::vector<std::uint8_t>& bytes, std::size_t frames) {
  // A frame is two channels of two bytes. The caller must ask for no more frames than there are,
  // or the unsigned start index below wraps around.
  const std::size_t total = bytes.size() / 4;
  int count = 0;
  std::int16_t prev = 0;
  for (std::size_t i = total - frames; i < total; ++i) {
    std::int16_t v;
    std::memcpy(&v, bytes.data() + i * 4, 2);
    // The first sample has no predecessor to compare with. Zero counts as positive, so a sample
    // that lands on it adds no extra crossing.
    if (i > total - frames && ((prev < 0) != (v < 0))) ++count;
    prev = v;
  }
  return count;
}

TEST_F(PulseInputTest, CapturesWholeFramesOfTheTone) {
  auto source = input_->default_source();
  ASSERT_TRUE(source.has_value());
  Sink sink;
  auto capture = input_->open(*source, sink.data(), sink.errors());
  // Two seconds of s16 stereo; the first data can come more than a second late.
  ASSERT_TRUE(sink.wait_bytes(2 * 48000 * 4, 15s));
  capture->stop();

  std::lock_guard lock(sink.mutex);
  for (std::size_t n : sink.chunk_sizes) EXPECT_EQ(n % 4, 0u) << "a chunk cut a frame";
  // 1 kHz over a quarter second: 500 crossings.
  const int c = crossings(sink.bytes, 12000);
  // A tone crosses zero twice per cycle, so these bounds over a quarter second allow roughly 960
  // to 1040 Hz.
  EXPECT_GT(c, 480);
  EXPECT_LT(c, 520);
  EXPECT_TRUE(sink.error.empty());
}

// Each block is dated by when its sound was heard: never after it arrived, never before the
// stream was opened, and each block starts where the one before it ended.
TEST_F(PulseInputTest, BlocksCarryTheTimeTheirSoundWasCaptured) {
  Sink sink;
  const auto opened = std::chrono::steady_clock::now();
  auto capture = input_->open(*input_->default_source(), sink.data(), sink.errors());
  ASSERT_TRUE(sink.wait_bytes(48000 * 4, 15s));
  capture->stop();
  std::lock_guard lock(sink.mutex);
  // 48000 frames of 4 bytes make 192000 bytes a second, so a block of 1920 bytes lasts 10 ms.
  const auto seconds = [](std::size_t bytes) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(bytes / 192000.0));
  };
  ASSERT_GE(sink.captured_at.size(), 2u);
  EXPECT_GE(sink.captured_at.front(), opened - 50ms);
  // Once the server's first wake-ups are behind, the dates run on without jumps.
  const auto settled = sink.captured_at.front() + 500ms;
  for (std::size_t i = 0; i < sink.captured_at.size(); ++i) {
    // captured_at dates the start of a block, so its duration is added to get the moment its last
    // sound was heard; that may lie at most 2 ms past the arrival.
    EXPECT_LE(sink.captured_at[i] + seconds(sink.chunk_sizes[i]), sink.arrived_at[i] + 2ms) << "block " << i;
    if (i == 0 || sink.captured_at[i] < settled) continue;
    // Where the previous block ended. The start of this one may differ by up to 15 ms either way,
    // and the first half second is left out.
    const auto expected = sink.captured_at[i - 1] + seconds(sink.chunk_sizes[i - 1]);
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(sink.captured_at[i] - expected).count();
    EXPECT_LE(std::abs(gap), 15) << "block " << i;
  }
}

TEST_F(PulseInputTest, NoCallbackAfterStop) {
  Sink sink;
  auto capture = input_->open(*input_->default_source(), sink.data(), sink.errors());
  // 4800 bytes are 25 ms of sound, enough to know that the stream is delivering before it is
  // stopped.
  ASSERT_TRUE(sink.wait_bytes(4800, 15s));
  capture->stop();
  std::size_t after_stop;
  {
    // The lock is released before the sleep; held through it, it would block a late callback and
    // hide the very thing this test looks for.
    std::lock_guard lock(sink.mutex);
    after_stop = sink.bytes.size();
  }
  std::this_thread::sleep_for(300ms);
  std::lock_guard lock(sink.mutex);
  EXPECT_EQ(sink.bytes.size(), after_stop);
}

TEST_F(PulseInputTest, AVanishingServerBreaksTheStream) {
  Sink sink;
  auto capture = input_->open(*input_->default_source(), sink.data(), sink.errors());
  // Killed without waiting for data. The loss has to arrive through the error callback, since
  // open() has already returned.
  daemon_.kill_daemon();
  ASSERT_TRUE(sink.wait_error(10s));
  std::lock_guard lock(sink.mutex);
  EXPECT_EQ(sink.error, "Connection terminated");
}

TEST(PulseInputNoServer, EveryCallFailsWithTheServersText) {
  const char* saved = std::getenv("PULSE_SERVER");
  // Copied, because setenv below may invalidate the pointer getenv returned. The variable is put
  // back at the end, or removed if it was not set, so that later tests see the same environment.
  const std::string keep = saved ? saved : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/vantorel/native", 1);
  auto input = make_pulse_audio_input();
  try {
    input->sources();
    ADD_FAILURE() << "sources() did not fail";
  } catch (const AudioInputError& e) {
    EXPECT_STREQ(e.what(), "Connection refused");
  }
  EXPECT_THROW(input->default_source(), AudioInputError);
  // Built by hand, as no server is there to list one; open() has to fail on the connection, not on
  // the source.
  AudioSource mic{"x", "x", SampleFormat::S16, "s16le", 48000, 2};
  EXPECT_THROW(input->open(mic, {}, {}), AudioInputError);
  if (saved)
    setenv("PULSE_SERVER", keep.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace vantorel::platform
