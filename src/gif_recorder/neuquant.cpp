#include "src/gif_recorder/neuquant.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "src/gif_recorder/neuquant_contest.h"

namespace vantorel::gif_recorder {

namespace {

constexpr int kCycles = 100;  // learning cycles: alpha and the radius shrink after each

constexpr std::int32_t kIntBias = 1 << kIntBiasShift;
constexpr std::int32_t kBeta = kIntBias >> kBetaShift;  // 1/1024
constexpr std::int32_t kBetaGamma = kIntBias << (kGammaShift - kBetaShift);

// The neighbourhood starts at an eighth of the network and shrinks by 1/30 per cycle.
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDec = 30;

// The learning rate starts at 1.0 (10 fractional bits).
constexpr int kAlphaBiasShift = 10;
constexpr std::int32_t kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr std::int32_t kRadBias = 1 << kRadBiasShift;
constexpr std::int32_t kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);

// Strides through the pixels: the first prime that does not divide the pixel count.
constexpr std::array<std::size_t, 4> kPrimes = {499, 491, 487, 503};

}  // namespace

NeuQuant::NeuQuant(std::span<const std::uint8_t> rgb, int colours, int sample_factor) {
  colours = std::clamp(colours, 2, 256);
  sample_factor = std::clamp(sample_factor, 1, 30);
  network_.resize(colours);
  // Padded to whole vectors; the padding has no frequency and lies out of reach.
  const int padded = (colours + 7) & ~7;
  bias_.assign(padded, 0);
  freq_.assign(padded, 0);
  std::fill_n(freq_.begin(), colours, kIntBias / colours);
  for (int i = 0; i < colours; ++i) {
    // Start on the grey diagonal, evenly spread.
    const std::int32_t v = (i << (kNetBiasShift + 8)) / colours;
    network_[i] = {v, v, v};
  }
  constexpr std::int32_t kFar = 1 << 20;
  nb_.assign(padded, kFar);
  ng_.assign(padded, kFar);
  nr_.assign(padded, kFar);
  for (int i = 0; i < colours; ++i) nb_[i] = ng_[i] = nr_[i] = network_[i].b;
  if (rgb.size() >= 3) learn(rgb, sample_factor);
  for (int i = 0; i < colours; ++i) network_[i] = {nb_[i], ng_[i], nr_[i]};
  for (auto& n : network_) {
    n.b = std::clamp((n.b + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255);
    n.g = std::clamp((n.g + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255);
    n.r = std::clamp((n.r + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255);
  }
  build_index();
}

std::array<std::uint8_t, 3> NeuQuant::colour(int i) const {
  const Neuron& n = network_[i];
  return {static_cast<std::uint8_t>(n.r), static_cast<std::uint8_t>(n.g), static_cast<std::uint8_t>(n.b)};
}

void NeuQuant::learn(std::span<const std::uint8_t> rgb, int sample_factor) {
  const std::size_t pixels = rgb.size() / 3;
  const int colours = static_cast<int>(network_.size());
  const std::int32_t alpha_dec = 30 + (sample_factor - 1) / 3;
  const std::size_t samples = std::max<std::size_t>(1, pixels / sample_factor);
  const std::size_t delta = std::max<std::size_t>(1, samples / kCycles);

  std::int32_t alpha = kInitAlpha;
  std::int32_t radius = (colours >> 3) * kRadiusBias;
  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  radpower_.assign(static_cast<std::size_t>(colours >> 3) + 2, 0);
  spread_.assign(radpower_.size() * 2 + 1, 0);
  const auto set_radpower = [&] {
    for (int i = 0; i < rad; ++i) radpower_[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    for (int d = 1; d < rad; ++d) spread_[rad + d] = spread_[rad - d] = radpower_[d];
    spread_[rad] = 0;
  };
  set_radpower();

  std::size_t step = 1;
  if (pixels > kPrimes[3]) {
    step = kPrimes[3];
    for (std::size_t p : kPrimes)
      if (pixels % p != 0) {
        step = p;
        break;
      }
  }

  std::size_t pix = 0;
  for (std::size_t i = 0; i < samples;) {
    const std::uint8_t* p = &rgb[pix * 3];
    const std::int32_t r = std::int32_t{p[0]} << kNetBiasShift;
    const std::int32_t g = std::int32_t{p[1]} << kNetBiasShift;
    const std::int32_t b = std::int32_t{p[2]} << kNetBiasShift;
    const int j = contest(b, g, r);
    alter_single(alpha, j, b, g, r);
    if (rad > 0) alter_neighbours(rad, j, b, g, r);

    pix += step;
    if (pix >= pixels) pix -= pixels;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alpha_dec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      set_radpower();
    }
  }
}

// The neuron that learns from a colour: the nearest one, less a bias against neurons that win
// too often, so that rarely used neurons are drawn into play. The nearest one gains frequency
// and loses bias.
int NeuQuant::contest(std::int32_t b, std::int32_t g, std::int32_t r) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const int n = static_cast<int>(nb_.size());
  const ContestWinners w =
      avx2 ? contest_avx2(n, nb_.data(), ng_.data(), nr_.data(), bias_.data(), freq_.data(), b, g, r)
           : contest_scalar(n, nb_.data(), ng_.data(), nr_.data(), bias_.data(), freq_.data(), b, g, r);
  freq_[w.nearest] += kBeta;
  bias_[w.nearest] -= kBetaGamma;
  return w.biased;
}

void NeuQuant::alter_single(std::int32_t alpha, int i, std::int32_t b, std::int32_t g, std::int32_t r) {
  nb_[i] -= alpha * (nb_[i] - b) / kInitAlpha;
  ng_[i] -= alpha * (ng_[i] - g) / kInitAlpha;
  nr_[i] -= alpha * (nr_[i] - r) / kInitAlpha;
}

// Neighbours in the map move too, less the farther they are: the weights of `spread_` are
// centred on the winner (whose own weight is 0: it has moved already).
void NeuQuant::alter_neighbours(int radius, int i, std::int32_t b, std::int32_t g, std::int32_t r) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const int n = static_cast<int>(network_.size());
  const int lo = std::max(i - radius + 1, 0);
  const int hi = std::min(i + radius, n);
  const std::int32_t* w = spread_.data() + (lo - i + radius);
  if (avx2)
    pull_avx2(hi - lo, nb_.data() + lo, ng_.data() + lo, nr_.data() + lo, w, b, g, r);
  else
    pull_scalar(hi - lo, nb_.data() + lo, ng_.data() + lo, nr_.data() + lo, w, b, g, r);
}

void NeuQuant::build_index() {
  const int n = static_cast<int>(network_.size());
  sorted_index_.resize(n);
  std::iota(sorted_index_.begin(), sorted_index_.end(), 0);
  std::stable_sort(sorted_index_.begin(), sorted_index_.end(),
                   [&](int a, int b) { return network_[a].g < network_[b].g; });
  sorted_.resize(n);
  for (int i = 0; i < n; ++i) sorted_[i] = network_[sorted_index_[i]];
  // For each green value, the first neuron whose green is not below it.
  int at = 0;
  for (int gv = 0; gv < 256; ++gv) {
    while (at < n && sorted_[at].g < gv) ++at;
    green_start_[gv] = std::min(at, n - 1);
  }
}

// Searches outwards from the colour's green in the green-sorted list; a side stops once its
// green difference alone exceeds the best distance found.
int NeuQuant::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  const int n = static_cast<int>(sorted_.size());
  std::int32_t best = INT32_MAX;
  int best_pos = 0;
  int i = green_start_[g], j = i - 1;
  while (i < n || j >= 0) {
    if (i < n) {
      const Neuron& p = sorted_[i];
      std::int32_t dist = std::abs(p.g - g);
      if (dist >= best) {
        i = n;
      } else {
        ++i;
        dist += std::abs(p.b - b);
        if (dist < best) {
          dist += std::abs(p.r - r);
          if (dist < best) {
            best = dist;
            best_pos = i - 1;
          }
        }
      }
    }
    if (j >= 0) {
      const Neuron& p = sorted_[j];
      std::int32_t dist = std::abs(g - p.g);
      if (dist >= best) {
        j = -1;
      } else {
        --j;
        dist += std::abs(p.b - b);
        if (dist < best) {
          dist += std::abs(p.r - r);
          if (dist < best) {
            best = dist;
            best_pos = j + 1;
          }
        }
      }
    }
  }
  return sorted_index_[best_pos];
}

}  // namespace vantorel::gif_recorder
