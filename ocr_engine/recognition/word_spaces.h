// Word spaces the recogniser left out. Our recogniser reads Chinese and English and often
// runs English words together; the time steps between two decoded characters still show the
// gap: a space where the model gave the space class a say there, or where the run of blank
// steps is clearly wider than the line's usual letter gap.
#pragma once

#include <cstddef>
#include <vector>

namespace vantorel::ocr {

struct DecodedCharacter {
  char32_t symbol = 0;
  std::size_t first_step = 0;  // first time step of the character's run
  std::size_t last_step = 0;   // last time step of the run
  float space_score = 0.0f;    // highest space score between the previous character and this one
};

// Indices i (1 ≤ i < size) before which a space belongs: between characters i − 1 and i.
// Never next to a space the model emitted, and never between characters of scripts written
// without spaces.
std::vector<std::size_t> word_space_positions(const std::vector<DecodedCharacter>& characters);

}  // namespace vantorel::ocr
