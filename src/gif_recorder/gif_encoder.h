#pragma once
// Turns the recording's PNG frames into one looping GIF. Frames are decoded, scaled and
// quantised on several threads (quantising at the finest setting is the slow part) and written
// in order; only a bounded window of frames is in memory at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace vantorel::gif_recorder {

// Called after each written frame with (frames written, frames in all).
using EncodeProgress = std::function<void(std::uint64_t current, std::uint64_t total)>;

// Creates `output` and writes every frame with the delay that `fps` gives. Throws GifError for
// the file and the encoder, std::runtime_error "Failed to read frame {path}: {text}" for a frame.
// `threads` 0 uses every processor.
void encode_gif(const std::vector<std::filesystem::path>& frames, const std::filesystem::path& output,
                std::uint32_t fps, const EncodeProgress& progress, unsigned threads = 0);

}  // namespace vantorel::gif_recorder
