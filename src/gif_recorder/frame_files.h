#pragma once
// The recording's frames on disk: numbered 8-bit RGBA PNG files in the frame folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/screen_source.h"

namespace vantorel::gif_recorder {

// "frame_000042.png"
std::string frame_file_name(std::uint64_t number);

// Writes quickly rather than small: frames live only until the GIF is made. Nothing on success,
// else the codec's text.
std::optional<std::string> write_frame_png(const std::filesystem::path& path, const platform::RgbaImage& image);

// Any PNG as 8-bit RGBA. Throws std::runtime_error with the decoder's text.
platform::RgbaImage read_frame_png(const std::filesystem::path& path);

// The folder's entries with the extension exactly "png", in byte order of their names.
// Throws std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<std::filesystem::path> list_frames(const std::filesystem::path& folder);

}  // namespace vantorel::gif_recorder
