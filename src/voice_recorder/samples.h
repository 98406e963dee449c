/*
 * Converts a raw capture buffer to signed 16-bit samples and appends them to the caller's vector,
 * choosing the conversion by format. The limit counts samples, not bytes, and an incomplete sample
 * at the end is ignored.
 */
#pragma once
// Microphone samples of any taken format turned into signed 16-bit.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio_input.h"

namespace vantorel::voice_recorder {

// Moves the midpoint to zero: 0 becomes -32768, 32768 becomes 0 and 65535 becomes 32767.
inline std::int16_t from_u16(std::uint16_t v) { return static_cast<std::int16_t>(static_cast<int>(v) - 32768); }

inline std::int16_t from_f32(float v) {
  // Clamping leaves NaN unchanged, and converting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  // The fraction is dropped: 0.5 gives 16383. Full scale is symmetric, so -1 gives -32767.
  return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

// Appends at most `limit` converted samples of `bytes` of `format` to `out`; gives how many.
inline std::size_t append_converted(platform::SampleFormat format, const void* data, std::size_t bytes,
                                    std::vector<std::int16_t>& out, std::size_t limit) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  switch (format) {
    case platform::SampleFormat::S16: {
      const std::size_t n = std::min(bytes / 2, limit);
      const std::size_t at = out.size();
      out.resize(at + n);
      std::memcpy(out.data() + at, p, n * 2);
      return n;
    }
    case platform::SampleFormat::U16: {
      const std::size_t n = std::min(bytes / 2, limit);
      for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t v;
        // Copied bytewise because the buffer need not be aligned for the sample type.
        std::memcpy(&v, p + i * 2, 2);
        out.push_back(from_u16(v));
      }
      return n;
    }
    case platform::SampleFormat::F32: {
      const std::size_t n = std::min(bytes / 4, limit);
      for (std::size_t i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, p + i * 4, 4);
        out.push_back(from_f32(v));
      }
      return n;
    }
    // Nothing is appended for a format without a conversion, and the count is 0.
    case platform::SampleFormat::Other:
      break;
  }
  return 0;
}

}  // namespace vantorel::voice_recorder
