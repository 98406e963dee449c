// Greedy CTC decoding of one row of the recogniser's (batch, time, vocabulary) output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ocr_engine/recognition/character_dictionary.h"

namespace vantorel::ocr {

// A strided view of a (batch, time, vocabulary) float tensor.
struct ScoreView {
  const float* data = nullptr;
  std::size_t batch = 0, time = 0, vocabulary = 0;
  std::ptrdiff_t batch_stride = 0, time_stride = 0, vocabulary_stride = 1;

  static ScoreView contiguous(const float* data, std::size_t batch, std::size_t time, std::size_t vocabulary);
  float at(std::size_t b, std::size_t t, std::size_t v) const {
    return data[static_cast<std::ptrdiff_t>(b) * batch_stride + static_cast<std::ptrdiff_t>(t) * time_stride +
                static_cast<std::ptrdiff_t>(v) * vocabulary_stride];
  }
};

struct CtcDecodeResult {
  std::string text;
  std::vector<float> character_positions;    // t / T per emitted character (positions variant)
  std::vector<std::size_t> character_steps;  // t per emitted character (positions variant)
  float confidence = 0.0f;
  std::size_t step_count = 0;  // T (positions variant)
};

struct CtcText {
  std::string text;
  float confidence = 0.0f;
};

CtcText ctc_greedy_decode(const ScoreView& scores, std::size_t row, const CharacterDictionary& dictionary);
CtcDecodeResult ctc_greedy_decode_with_positions(const ScoreView& scores, std::size_t row,
                                                 const CharacterDictionary& dictionary);

}  // namespace vantorel::ocr
