// WAV headers and files, and the sample conversions.
#include "src/voice_recorder/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "src/voice_recorder/samples.h"

namespace vantorel::voice_recorder {
namespace {

// The top byte is widened first: shifted by 24 as a plain int, a value of 128 or more would reach
// the sign bit.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

TEST(WavHeader, FieldsForEachLayout) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint64_t samples;
  };
  for (const Case c : {Case{48000, 2, 0}, Case{44100, 1, 1}, Case{48000, 2, 96000}, Case{16000, 6, 12}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.samples);
    const auto h = wav_header(c.rate, c.channels, c.samples);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length field, so it is 44 - 8 = 36
    // plus the sample bytes.
    EXPECT_EQ(u32(&h[4]), 36 + 2 * c.samples);
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(&h[16]), 16u);
    EXPECT_EQ(u16(&h[20]), 1u);
    EXPECT_EQ(u16(&h[22]), c.channels);
    EXPECT_EQ(u32(&h[24]), c.rate);
    // Bytes per second: 48,000 Hz in stereo gives 48000 * 2 * 2 = 192,000. The next field is the
    // bytes of one frame, 4 in that case.
    EXPECT_EQ(u32(&h[28]), c.rate * c.channels * 2);
    EXPECT_EQ(u16(&h[32]), c.channels * 2);
    EXPECT_EQ(u16(&h[34]), 16u);
    EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    EXPECT_EQ(u32(&h[40]), 2 * c.samples);
  }
}

// The limit is where the 32-bit RIFF size runs out. For stereo it is 2,147,483,628 samples; one
// more frame would push 36 + 2n past the maximum. The sums use 64 bits so that they can exceed it.
TEST(WavHeader, LargestDescribableSizeIsWholeFrames) {
  for (std::uint16_t ch : {1, 2, 3, 6}) {
    const std::uint64_t n = max_wav_samples(ch);
    EXPECT_EQ(n % ch, 0u);
    EXPECT_LE(36 + 2 * n, std::uint64_t{std::numeric_limits<std::uint32_t>::max()});
    EXPECT_GT(36 + 2 * (n + ch), std::uint64_t{std::numeric_limits<std::uint32_t>::max()});
  }
}

// The folder is only named here. Tests that write files create it themselves, and removing it when
// it does not exist is no error.
class WavFile : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("vantorel-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
};

TEST_F(WavFile, EmptyRecordingIsHeaderOnly) {
  std::filesystem::create_directories(dir_);
  // write_wav_file returns an error text on failure, so an empty optional means success.
  EXPECT_FALSE(write_wav_file(dir_ / "a.wav", std::span<const std::int16_t>{}, 48000, 2).has_value());
  EXPECT_EQ(std::filesystem::file_size(dir_ / "a.wav"), 44u);
}

TEST_F(WavFile, SamplesFollowTheHeaderLittleEndianAcrossChunks) {
  std::filesystem::create_directories(dir_);
  std::vector<std::int16_t> samples(20000);
  // Neighbouring samples differ by 7, so a shift by one sample would show. The unsigned arithmetic
  // wraps, and the cast keeps the low 16 bits, which covers negative and positive values.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 30000);
  ASSERT_FALSE(write_wav_file(dir_ / "b.wav", samples, 48000, 1).has_value());
  std::ifstream in(dir_ / "b.wav", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
  // The first and last samples, and the pair on either side of index 8,192.
  for (std::size_t i : {std::size_t{0}, std::size_t{8191}, std::size_t{8192}, std::size_t{19999}})
    EXPECT_EQ(static_cast<std::int16_t>(u16(&bytes[44 + 2 * i])), samples[i]) << i;
}

TEST_F(WavFile, PartsFollowEachOther) {
  std::filesystem::create_directories(dir_);
  // The empty part in the middle must add nothing: four samples make 8 data bytes and a file of 44
  // + 8 = 52.
  const std::vector<std::int16_t> a{1, -2}, b{}, c{3, 4};
  ASSERT_FALSE(write_wav_file(dir_ / "p.wav", {a, b, c}, 8000, 2).has_value());
  std::ifstream in(dir_ / "p.wav", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(u32(&bytes[40]), 8u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<std::int16_t>(u16(&bytes[44 + 2 * i])), (std::array<std::int16_t, 4>{1, -2, 3, 4}[i]));
}

TEST_F(WavFile, UnwritablePathGivesTheSystemsText) {
  // Nothing creates dir_ in this test, so the parent folder is absent and opening the file fails.
  const auto error = write_wav_file(dir_ / "missing" / "c.wav", std::span<const std::int16_t>{}, 48000, 1);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "No such file or directory");
}

TEST(SampleConversion, UnsignedAndFloatTables) {
  // Unsigned samples are centred on 32,768, which is subtracted, so the full range maps onto the
  // signed one without clamping.
  EXPECT_EQ(from_u16(0), -32768);
  EXPECT_EQ(from_u16(32768), 0);
  EXPECT_EQ(from_u16(65535), 32767);
  struct Case {
    float in;
    std::int16_t out;
  };
  for (const Case c : {Case{1.5f, 32767}, Case{-1.0f, -32767}, Case{0.49999f, 16383}, Case{NAN, 0}, Case{-7.0f, -32767},
                       Case{0.0f, 0}, Case{-0.49999f, -16383}})
    EXPECT_EQ(from_f32(c.in), c.out) << c.in;
}

TEST(SampleConversion, AppendStopsAtTheLimit) {
  const std::vector<float> in{0.5f, -0.5f, 1.0f, 0.25f};
  std::vector<std::int16_t> out{7};
  // The limit of 3 counts the samples added, not the length of out, which already holds one and
  // ends with four. The input size is given in bytes.
  EXPECT_EQ(append_converted(platform::SampleFormat::F32, in.data(), in.size() * 4, out, 3), 3u);
  // 0.5 * 32767 is 16383.5 and is cut towards zero, giving 16383 and -16383.
  EXPECT_EQ(out, (std::vector<std::int16_t>{7, 16383, -16383, 32767}));
  const std::vector<std::int16_t> s16{1, -2, 3};
  EXPECT_EQ(append_converted(platform::SampleFormat::S16, s16.data(), 6, out, 10), 3u);
  EXPECT_EQ(out.back(), 3);
  // A format without a conversion adds nothing and returns 0.
  EXPECT_EQ(append_converted(platform::SampleFormat::Other, s16.data(), 6, out, 10), 0u);
}

}  // namespace
}  // namespace vantorel::voice_recorder
