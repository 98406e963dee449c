#pragma once
// Looks inside MP4 files the way a player would: ffprobe's report, and decoding through FFmpeg's
// libraries for pixels and sound.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel::testing {

struct Probe {
  nlohmann::json video;  // the first video stream's entries, or null
  nlohmann::json audio;  // the first audio stream's entries, or null
  double duration = 0;   // the container's
  std::string errors;    // what ffprobe complained about
  int exit_code = -1;
};
// Counts frames by decoding (nb_read_frames), so a torn or unplayable file shows.
Probe ffprobe(const std::string& path);

// "30/1" → 30.
double rate_of(const nlohmann::json& text);

struct DecodedAudio {
  int sample_rate = 0;
  int channels = 0;
  std::vector<float> first_channel;
};
DecodedAudio decode_audio(const std::string& path);
// The pitch of a clean tone, from its zero crossings (the median over 0.1 s windows).
double tone_hz(const std::vector<float>& samples, int sample_rate);

// RGB of the pixel (x, y) of the video's first decoded picture.
std::array<int, 3> first_frame_pixel(const std::string& path, int x, int y);

// Whether the first picture shows red at (x, top_y) and blue at (x, bottom_y): upright and with
// red and blue in their places.
::testing::AssertionResult red_over_blue(const std::string& path, int x, int top_y, int bottom_y);

}  // namespace vantorel::testing
