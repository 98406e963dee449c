// Floats in the shortest decimal form that reads back as the same 32-bit value
// (1.0 is written as 1, 0.15f as 0.15), never with an exponent (0.0001 stays 0.0001).
#pragma once

#include <string>

namespace vantorel::ocr {

std::string format_float(float value);

}  // namespace vantorel::ocr
