/*
 * Converts bytes to base64 text and back. Encoding sizes the output first, so parallel_for can
 * fill separate stretches of it with encode_groups, and then writes the leftover one or two bytes
 * itself. Decoding checks symbols, length and padding before it converts anything; base64_decode
 * wraps that checked decoder and turns its faults into exceptions. The decode table is built from
 * the encoding alphabet, so the two cannot disagree.
 */
#include "src/core/base64.h"

#include <array>

#include "src/core/parallel.h"

namespace vantorel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Large inputs are split in pieces of whole 3-byte groups and encoded on several threads.
constexpr std::size_t kPieceBytes = 3 * 1024 * 1024;

void encode_groups(const std::uint8_t* in, std::size_t groups, char* out) {
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    // Three bytes become a 24-bit number cut into four 6-bit indexes: 0x4D, 0x61, 0x6E give 19,
    // 22, 5 and 46, or "TWFu".
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = kAlphabet[(v >> 6) & 63];
    out[3] = kAlphabet[v & 63];
  }
}

constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> t{};
  // -1 marks bytes outside the alphabet, '=' among them, so padding in mid-text is refused as a
  // bad symbol.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  const std::size_t groups = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  // Filled with '=' so that the tail code below need write only real symbols.
  std::string out((groups + (rest ? 1 : 0)) * 4, '=');
  const std::size_t piece_groups = kPieceBytes / 3;
  const std::size_t pieces = (groups + piece_groups - 1) / piece_groups;
  parallel_for(pieces, [&](std::size_t p) {
    const std::size_t first = p * piece_groups;
    const std::size_t count = std::min(piece_groups, groups - first);
    encode_groups(bytes.data() + first * 3, count, out.data() + first * 4);
  });
  if (rest) {
    const std::uint8_t* in = bytes.data() + groups * 3;
    // Missing bytes count as zero: a lone 0x4D gives indexes 19 and 16, so "TQ==".
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
    char* o = out.data() + groups * 4;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode_checked(std::string_view text, bool zero_tail_bits,
                                                               Base64Fault& fault) {
  using Kind = Base64Fault::Kind;
  std::size_t symbols = text.size();
  while (symbols > 0 && text[symbols - 1] == '=') --symbols;
  for (std::size_t i = 0; i < symbols; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (kDecode[c] < 0) {
      fault = {Kind::Symbol, i, c};
      return std::nullopt;
    }
  }
  const std::size_t rest = symbols % 4;
  // One symbol left over holds 6 bits, too few for a byte.
  if (rest == 1) {
    fault = {Kind::Length, text.size(), 0};
    return std::nullopt;
  }
  // Remainders 0, 2 and 3 need 0, 2 and 1 padding signs; "TQ=" fails here, and so does a text of
  // "=" alone.
  if (text.size() - symbols != (4 - rest) % 4) {
    fault = {Kind::Padding, symbols, 0};
    return std::nullopt;
  }
  const auto value = [&](std::size_t i) {
    return static_cast<std::uint32_t>(kDecode[static_cast<unsigned char>(text[i])]);
  };
  std::vector<std::uint8_t> out(symbols / 4 * 3 + (rest == 0 ? 0 : rest - 1));
  std::uint8_t* o = out.data();
  std::size_t i = 0;
  for (; i + 4 <= symbols; i += 4, o += 3) {
    const std::uint32_t v = (value(i) << 18) | (value(i + 1) << 12) | (value(i + 2) << 6) | value(i + 3);
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }
  if (rest > 0) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < rest; ++k) v = (v << 6) | value(i + k);
    // Two symbols carry 12 bits for one byte, leaving 4; three carry 18 for two, leaving 2. "TR=="
    // leaves 1 there, so it is refused under zero_tail_bits and otherwise decodes to 0x4D like
    // "TQ==".
    const std::uint32_t unused = rest == 2 ? (v & 0xF) : (v & 0x3);
    if (zero_tail_bits && unused != 0) {
      const std::size_t last = i + rest - 1;
      fault = {Kind::LastSymbol, last, static_cast<unsigned char>(text[last])};
      return std::nullopt;
    }
    if (rest == 2) {
      o[0] = static_cast<std::uint8_t>(v >> 4);
    } else {
      o[0] = static_cast<std::uint8_t>(v >> 10);
      o[1] = static_cast<std::uint8_t>(v >> 2);
    }
  }
  return out;
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
  Base64Fault fault;
  // With false, stray tail bits are accepted and LastSymbol cannot occur, so the final throw
  // covers Length alone.
  auto out = base64_decode_checked(text, false, fault);
  if (out) return std::move(*out);
  if (fault.kind == Base64Fault::Kind::Symbol)
    throw Base64Error("invalid symbol at offset " + std::to_string(fault.offset));
  if (fault.kind == Base64Fault::Kind::Padding) throw Base64Error("invalid padding");
  throw Base64Error("invalid length " + std::to_string(text.size()));
}

}  // namespace vantorel
