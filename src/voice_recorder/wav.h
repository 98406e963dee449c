#pragma once
// 16-bit PCM WAV files: the 44-byte header and the writer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantorel::voice_recorder {

inline constexpr std::size_t kWavHeaderBytes = 44;

// The most samples (all channels counted) whose size the header's 32-bit fields can still
// describe, rounded down to whole frames of `channels`.
std::uint64_t max_wav_samples(std::uint16_t channels);

// The header for `samples` 16-bit samples; the caller keeps samples within max_wav_samples.
std::array<std::uint8_t, kWavHeaderBytes> wav_header(std::uint32_t sample_rate, std::uint16_t channels,
                                                     std::uint64_t samples);

// Creates or truncates `path` and writes the header and the samples (little-endian). Nothing on
// success, else the failure's own text; a partly written file stays.
std::optional<std::string> write_wav_file(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                                          std::uint32_t sample_rate, std::uint16_t channels);
// The same for samples kept in several consecutive parts.
std::optional<std::string> write_wav_file(const std::filesystem::path& path,
                                          const std::vector<std::span<const std::int16_t>>& parts,
                                          std::uint32_t sample_rate, std::uint16_t channels);

}  // namespace vantorel::voice_recorder
