/*
 * Runs microphone access against a fake audio input, so no sound device is needed. Raw bytes of
 * several sample formats are turned into floats, and devices are listed and opened by the name
 * shown to the user. Samples pushed into the fake come out of the callback given to open, while
 * failures surface as exceptions whose text is compared exactly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/fakes/fake_audio_input.h"
#include "src/native_recorder/microphone.h"

namespace vantorel::native_recorder {
namespace {

using platform::FakeAudioInput;
using platform::SampleFormat;

TEST(Microphone, SamplesOfEachFormatBecomeFloats) {
  std::vector<float> out;
  const std::vector<std::int16_t> s16{0, 16384, -32768, 32767};
  // Nine bytes hold four whole samples. Dividing by 32768 maps 16384 to 0.5 and -32768 to exactly
  // -1.
  samples_to_float(SampleFormat::S16, s16.data(), s16.size() * 2 + 1, out);  // a stray byte is ignored
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
  // Unsigned samples are centred on 32768, so 49152 becomes (49152 - 32768) / 32768 = 0.5.
  const std::vector<std::uint16_t> u16{32768, 0, 49152};
  samples_to_float(SampleFormat::U16, u16.data(), u16.size() * 2, out);
  EXPECT_EQ(out, (std::vector<float>{0.0f, -1.0f, 0.5f}));
  const std::vector<float> f32{0.25f, -0.75f};
  samples_to_float(SampleFormat::F32, f32.data(), f32.size() * 4, out);
  EXPECT_EQ(out, f32);
  // An unsupported format must also clear what the previous conversion left in out.
  samples_to_float(SampleFormat::Other, f32.data(), 8, out);
  EXPECT_TRUE(out.empty());
}

TEST(Microphone, DevicesByFriendlyNameAndWhyOneCannotBeUsed) {
  auto input = std::make_shared<FakeAudioInput>();
  auto headset = FakeAudioInput::mic("alsa_input.headset", SampleFormat::S16, 44'100, 1);
  headset.description = "Headset";
  auto nameless = FakeAudioInput::mic("alsa_input.unnamed");
  nameless.description.clear();
  input->source_list = {headset, nameless, FakeAudioInput::mic("wide", SampleFormat::Other)};
  const auto access = microphone_access(input);
  EXPECT_EQ(access.list(), (std::vector<std::string>{"Headset", "Unknown", "wide"}));

  MicrophoneFormat format;
  std::vector<float> got;
  std::chrono::steady_clock::time_point got_at;
  auto stream = access.open(
      "Headset", format,
      [&](std::span<const float> s, std::chrono::steady_clock::time_point at) {
        got.assign(s.begin(), s.end());
        got_at = at;
      },
      [](const std::string&) {});
  EXPECT_EQ(format.sample_rate, 44'100u);
  EXPECT_EQ(format.channels, 1u);
  // A time in the past shows that the callback gets the capture time passed in, not the moment of
  // delivery.
  const auto heard = std::chrono::steady_clock::now() - std::chrono::milliseconds(70);
  input->push_samples_at(std::vector<std::int16_t>{16384, -16384}, heard);
  EXPECT_EQ(got, (std::vector<float>{0.5f, -0.5f}));
  EXPECT_EQ(got_at, heard);
  // Destroying the stream is what stops the capture.
  stream.reset();
  EXPECT_EQ(input->running(), 0u);

  // Turns the outcome into text, so a device that opens by mistake fails the comparison as
  // "opened".
  const auto refused = [&](const std::string& name) {
    try {
      access.open(
          name, format, [](std::span<const float>, std::chrono::steady_clock::time_point) {},
          [](const std::string&) {});
      return std::string("opened");
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(refused("Unknown"), "no input device named \"Unknown\"");  // a name that could not be read
  EXPECT_EQ(refused("wide"), "the device's sample format s24le is not supported");
  // The device is still listed here, so this failure comes from opening it; the next one comes
  // from listing.
  input->open_error = "Connection refused";
  EXPECT_EQ(refused("Headset"), "Connection refused");
  input->list_error = "Connection refused";
  EXPECT_THROW(access.list(), platform::AudioInputError);
}

}  // namespace
}  // namespace vantorel::native_recorder
