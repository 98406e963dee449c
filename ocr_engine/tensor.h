// Owned float arrays in row-major order as they pass between the stages and the models.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vantorel::ocr {

struct Array4f {
  std::array<std::size_t, 4> shape{0, 0, 0, 0};
  std::vector<float> data;

  std::size_t index(std::size_t a, std::size_t b, std::size_t c, std::size_t d) const {
    return ((a * shape[1] + b) * shape[2] + c) * shape[3] + d;
  }
  float at(std::size_t a, std::size_t b, std::size_t c, std::size_t d) const { return data[index(a, b, c, d)]; }
};

}  // namespace vantorel::ocr
