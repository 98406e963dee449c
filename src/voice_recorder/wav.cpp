/*
 * Turns 16-bit samples into a PCM WAV file whose header is complete before the first sample is
 * written. The sample count is summed over all parts first, the 44-byte header is built from it,
 * and the samples follow in small converted chunks. Nothing is patched afterwards, so the count
 * must already lie within the limit that the size calculation here gives.
 */
#include "src/voice_recorder/wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vantorel::voice_recorder {

namespace {

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::size_t kChunkSamples = 8192;

}  // namespace

// For two channels: (4294967295 - 36) / 2 = 2147483629 samples, cut to 2147483628 so that the last
// frame is whole. Zero channels count as one to avoid dividing by zero.
std::uint64_t max_wav_samples(std::uint16_t channels) {
  // The RIFF size (36 + data bytes) is the larger of the two fields.
  const std::uint64_t samples = (std::uint64_t{std::numeric_limits<std::uint32_t>::max()} - 36) / 2;
  const std::uint64_t frame = channels == 0 ? 1 : channels;
  return samples / frame * frame;
}

std::array<std::uint8_t, kWavHeaderBytes> wav_header(std::uint32_t sample_rate, std::uint16_t channels,
                                                     std::uint64_t samples) {
  // Past the limit this cast would wrap and the header would describe a shorter file.
  const auto data_bytes = static_cast<std::uint32_t>(samples * 2);
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put32(&h[4], 36 + data_bytes);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  put32(&h[16], 16);
  put16(&h[20], 1);
  put16(&h[22], channels);
  put32(&h[24], sample_rate);
  // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
  put32(&h[28], sample_rate * channels * 2u);
  put16(&h[32], static_cast<std::uint16_t>(channels * 2));
  put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], data_bytes);
  return h;
}

std::optional<std::string> write_wav_file(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                                          std::uint32_t sample_rate, std::uint16_t channels) {
  return write_wav_file(path, std::vector<std::span<const std::int16_t>>{samples}, sample_rate, channels);
}

std::optional<std::string> write_wav_file(const std::filesystem::path& path,
                                          const std::vector<std::span<const std::int16_t>>& parts,
                                          std::uint32_t sample_rate, std::uint16_t channels) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return std::strerror(errno);
  std::uint64_t total = 0;
  for (const auto& part : parts) total += part.size();
  const auto header = wav_header(sample_rate, channels, total);
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return std::strerror(errno);

  std::vector<std::uint8_t> chunk;
  chunk.reserve(kChunkSamples * 2);
  for (const auto& samples : parts) {
    for (std::size_t at = 0; at < samples.size(); at += kChunkSamples) {
      const std::size_t n = std::min(kChunkSamples, samples.size() - at);
      chunk.resize(n * 2);
      // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF on a host of
      // either byte order.
      for (std::size_t i = 0; i < n; ++i) put16(&chunk[i * 2], static_cast<std::uint16_t>(samples[at + i]));
      if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) return std::strerror(errno);
    }
  }
  // Closing flushes what is still buffered, so a full disk may show up only here. The pointer is
  // released first because its deleter would drop that result, and would otherwise close the file
  // a second time.
  FILE* raw = file.release();
  if (std::fclose(raw) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace vantorel::voice_recorder
