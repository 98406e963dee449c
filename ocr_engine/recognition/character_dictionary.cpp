/*
 * Reads a dictionary file into lines and builds the symbol table that the CTC decoder indexes by
 * class number, with the UTF-8 conversion both need. The file is validated as a whole before it is
 * cut into lines. The table's order is a contract with the decoder, which takes index 0 as the
 * blank and the last index as the space.
 */
#include "ocr_engine/recognition/character_dictionary.h"

#include "ocr_engine/runtime/bounded_file.h"

namespace vantorel::ocr {

std::optional<std::u32string> decode_utf8(const std::string& bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    char32_t c;
    std::size_t len;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so those lead
    // bytes fall through to the failure branch.
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F;
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07;
      len = 4;
    } else
      return std::nullopt;
    // A sequence cut off by the end of the input fails here, before its missing bytes are read.
    if (i + len > n) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
      return std::nullopt;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

Result<std::vector<std::string>> read_dictionary_lines(const std::string& path) {
  auto fail = [&](const std::string& why) {
    return OcrEngineError::invalid_input("Failed to read character dictionary from '" + path + "': " + why);
  };
  std::string error;
  auto read = read_bounded_file(path, kMaxDictionaryBytes, error);
  if (!read) return fail(error);
  std::string text = std::move(*read);
  if (!decode_utf8(text)) return fail("stream did not contain valid UTF-8");

  std::size_t start = 0;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) start = 3;  // a byte-order mark is not a symbol
  std::vector<std::string> lines;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t stop = end;
    // The stop > start test keeps an empty line from looking at a byte before its own start.
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

CharacterDictionary form_character_dictionary(const std::optional<std::vector<std::string>>& lines) {
  CharacterDictionary dict;
  dict.symbols.push_back(U'\0');
  if (lines) {
    for (const std::string& line : *lines) {
      // Skipped lines take no index: "a", "", "b" give blank, a, b, space, four symbols in all.
      if (line.empty()) continue;
      auto decoded = decode_utf8(line);
      if (!decoded || decoded->empty()) continue;
      dict.symbols.push_back((*decoded)[0]);
    }
  } else {
    for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyz")) dict.symbols.push_back(static_cast<char32_t>(c));
  }
  dict.symbols.push_back(U' ');
  // Ascending order lets a later duplicate overwrite an earlier one in the index.
  for (std::size_t i = 0; i < dict.symbols.size(); ++i) dict.symbol_index[dict.symbols[i]] = i;
  return dict;
}

}  // namespace vantorel::ocr
