// The recognition symbol table and the dictionary file it is formed from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ocr_engine/result.h"

namespace vantorel::ocr {

// Index 0 the CTC blank (U+0000), then the first character of each non-empty dictionary line,
// then a space. A repeated symbol keeps all its entries; the index maps it to its last one.
struct CharacterDictionary {
  std::vector<char32_t> symbols;
  std::unordered_map<char32_t, std::size_t> symbol_index;

  std::size_t size() const { return symbols.size(); }
};

// Far above any real dictionary (the largest we ship is under 30 KB).
inline constexpr std::size_t kMaxDictionaryBytes = 16u << 20;

// The lines of a UTF-8 dictionary file: cut at line feeds, a carriage return right before a
// line feed removed with it, empty lines kept, no empty line after a final line feed. A
// leading byte-order mark is dropped (it is not a symbol).
// Only a regular file of at most kMaxDictionaryBytes is read.
Result<std::vector<std::string>> read_dictionary_lines(const std::string& path);

// Forms the table from the lines; without lines it uses the 36 digits and lower-case letters.
CharacterDictionary form_character_dictionary(const std::optional<std::vector<std::string>>& lines);

// Decodes valid UTF-8 into scalar values; nullopt when the bytes are not valid UTF-8.
std::optional<std::u32string> decode_utf8(const std::string& bytes);

void append_utf8(std::string& out, char32_t c);

}  // namespace vantorel::ocr
