#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <cstdint>
#include <optional>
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

// Why a text was refused; `offset` and `symbol` name the character at fault where there is one.
struct Base64Fault {
  enum class Kind { Symbol, Length, Padding, LastSymbol };
  Kind kind = Kind::Symbol;
  std::size_t offset = 0;
  unsigned char symbol = 0;
};

// The one decoder under both forms: padding is the run of "=" at the very end and must make the
// length a multiple of 4. With `zero_tail_bits` the bits of the last symbol that fall past the
// last byte must be zero, so that each byte string has exactly one accepted text.
std::optional<std::vector<std::uint8_t>> base64_decode_checked(std::string_view text, bool zero_tail_bits,
                                                               Base64Fault& fault);

}  // namespace vantorel
