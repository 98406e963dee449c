#pragma once
// NeuQuant colour quantisation: a one-dimensional self-organising map of `colours` neurons that
// learns the colours of an image, then maps every pixel to its nearest neuron.
//
// Sampling factor 1 (every pixel of the image is learnt from) gives the most exact palette; the
// sampled pixels are visited in a prime stride so that neighbouring pixels are not learnt from
// in a row.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::gif_recorder {

class NeuQuant {
 public:
  // `rgb`: three bytes per pixel. `colours` from 2 to 256; `sample_factor` from 1 to 30.
  NeuQuant(std::span<const std::uint8_t> rgb, int colours, int sample_factor = 1);

  int colours() const { return static_cast<int>(network_.size()); }
  // Palette entry i as r, g, b.
  std::array<std::uint8_t, 3> colour(int i) const;
  // The palette entry nearest to a colour.
  int index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

 private:
  struct Neuron {
    std::int32_t b, g, r;
  };

  void learn(std::span<const std::uint8_t> rgb, int sample_factor);
  int contest(std::int32_t b, std::int32_t g, std::int32_t r);
  void alter_single(std::int32_t alpha, int i, std::int32_t b, std::int32_t g, std::int32_t r);
  void alter_neighbours(int radius, int i, std::int32_t b, std::int32_t g, std::int32_t r);
  void build_index();

  std::vector<Neuron> network_;
  // The contest reads every neuron once per sample: its inputs are kept as separate arrays so
  // that the loop runs on vector units.
  std::vector<std::int32_t> nb_, ng_, nr_;
  std::vector<std::int32_t> bias_;
  std::vector<std::int32_t> freq_;
  std::vector<std::int32_t> radpower_;
  std::vector<std::int32_t> spread_;
  // After learning: the neurons sorted by green, each with its palette index, and for each green
  // value where its search starts.
  std::vector<Neuron> sorted_;
  std::vector<int> sorted_index_;
  std::array<int, 256> green_start_{};
};

}  // namespace vantorel::gif_recorder
