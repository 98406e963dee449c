#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

std::string base64_encode(std::span<const std::uint8_t> bytes);

class Base64Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict: only the standard alphabet, padding only at the end, length a multiple of 4.
std::vector<std::uint8_t> base64_decode(std::string_view text);

}  // namespace vantorel
