/*
 * Converts between bytes and base64 text. Encoding sizes the output first, so that pieces can be
 * written to their own places in parallel, and handles the last one or two bytes apart. Decoding
 * runs in one pass through a table and throws at the first bad symbol.
 */
#include "src/lib/base64.h"

#include <array>

#include "src/lib/parallel.h"

namespace vantorel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Large inputs are split in pieces of whole 3-byte groups and encoded on several threads.
constexpr std::size_t kPieceBytes = 3 * 1024 * 1024;

// Reads 3 and writes 4 bytes per group, so both buffers must be large enough. "Man" becomes the
// 24-bit value 0x4D616E, split into 19, 22, 5 and 46: "TWFu".
void encode_groups(const std::uint8_t* in, std::size_t groups, char* out) {
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = kAlphabet[(v >> 6) & 63];
    out[3] = kAlphabet[v & 63];
  }
}

// Symbols outside the alphabet map to -1, "=" included. The loop stops at 64 to leave out the
// string's terminating zero.
constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  const std::size_t groups = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  // Filled with "=" from the start, so padding never has to be written.
  std::string out((groups + (rest ? 1 : 0)) * 4, '=');
  const std::size_t piece_groups = kPieceBytes / 3;
  // Rounded up: 1,500,000 groups make two pieces, of 1,048,576 and 451,424. Pieces share no output
  // bytes, so they need no lock.
  const std::size_t pieces = (groups + piece_groups - 1) / piece_groups;
  parallel_for(pieces, [&](std::size_t p) {
    const std::size_t first = p * piece_groups;
    const std::size_t count = std::min(piece_groups, groups - first);
    encode_groups(bytes.data() + first * 3, count, out.data() + first * 4);
  });
  // One byte left gives two symbols, two give three, with the missing bits as zero: "M" becomes
  // "TQ==".
  if (rest) {
    const std::uint8_t* in = bytes.data() + groups * 3;
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
    char* o = out.data() + groups * 4;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) throw Base64Error("invalid length " + std::to_string(text.size()));
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      // Padding counts as zero bits. A "=" anywhere else reaches the table and throws.
      if (last && k >= 4 - pad) {
        v <<= 6;
        continue;
      }
      const int d = kDecode[c];
      if (d < 0) throw Base64Error("invalid symbol at offset " + std::to_string(i + k));
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    // Drops the bytes that padding stands for: "TQ==" yields 0x4D alone, and a single "=" leaves
    // two bytes.
    if (!(last && pad == 2)) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (!(last && pad >= 1)) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace vantorel
