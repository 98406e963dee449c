#include "ocr_engine/float_format.h"

#include <charconv>
#include <cmath>

namespace vantorel::ocr {

std::string format_float(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  // Fixed notation: the plain form never switches to an exponent (0.0001 stays 0.0001).
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec == std::errc{} ? std::string(buffer, end) : std::string();
}

}  // namespace vantorel::ocr
