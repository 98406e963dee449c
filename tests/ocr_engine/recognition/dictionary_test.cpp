/*
 * Checks how the bytes of a dictionary file become the symbol table that decoded indices point
 * into. The reader turns a file into validated lines or an error, and the table builder keeps the
 * first character of each non-empty line between a leading blank and a closing space. The file
 * cases go through real files on disk, so that line ends, byte-order marks and broken UTF-8 reach
 * the reader unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ocr_engine/pipeline/pipeline_builder.h"
#include "ocr_engine/recognition/character_dictionary.h"
#include "tests/ocr_engine/test_support.h"
#include "tests/support/temp_dir.h"

namespace vantorel::ocr {
namespace {

// On a read failure the marker text is returned, so the caller's comparison fails under its case
// name and the remaining cases still run. ASSERT macros cannot be used here because they need a
// function returning void.
std::u32string symbols_of(const std::string& file_bytes) {
  test::TempFile file(file_bytes);
  auto lines = read_dictionary_lines(file.path());
  EXPECT_TRUE(lines.ok()) << (lines.ok() ? "" : lines.error().text());
  if (!lines) return U"<error>";
  const CharacterDictionary d = form_character_dictionary(lines.value());
  return std::u32string(d.symbols.begin(), d.symbols.end());
}

TEST(CharacterDictionary, FileTable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string symbols;
  };
  // Built by count because a literal holding just the zero character would be taken as an empty C
  // string, and the blank would be lost.
  const std::u32string blank(1, U'\0');
  const std::vector<Case> cases = {
      {"crlf, empty line, no final line feed", "a\r\nb\n\nc", blank + U"abc "},
      {"final line feed adds nothing", "a\nb\n", blank + U"ab "},
      {"first character of a line", "ab\ncd\n", blank + U"ac "},
      {"line of one space", "a\n \n", blank + U"a  "},
      {"empty file", "", blank + U" "},
      {"carriage return inside a line stays", "\rx\n", blank + U"\r "},
      {"leading byte-order mark is dropped", "\xEF\xBB\xBFx\ny\n", blank + U"xy "},
      {"byte-order mark on its own line", "\xEF\xBB\xBF\nx", blank + U"x "},
      {"multi-byte symbols", "\xC3\xA9\n\xE4\xB8\xAD\n\xF0\x9F\x98\x80", blank + U"\u00E9\u4E2D\U0001F600 "},
  };
  for (const auto& c : cases) EXPECT_EQ(symbols_of(c.bytes), c.symbols) << c.name;
}

TEST(CharacterDictionary, RepeatedSymbolMapsToItsLastIndex) {
  // Index 0 is the blank, the empty line adds nothing, and both copies of a stay, at 1 and 3.
  // Dropping the repeat would shift the symbols after it away from the class numbers the model
  // scores.
  const CharacterDictionary d = form_character_dictionary(std::vector<std::string>{"a", "", "bc", "a"});
  EXPECT_EQ(d.symbols, (std::vector<char32_t>{U'\0', U'a', U'b', U'a', U' '}));
  EXPECT_EQ(d.symbol_index.at(U'a'), 3u);
  EXPECT_EQ(d.symbol_index.at(U' '), 4u);

  const CharacterDictionary spaces = form_character_dictionary(std::vector<std::string>{" ", "x"});
  EXPECT_EQ(spaces.symbols.size(), 4u);
  EXPECT_EQ(spaces.symbol_index.at(U' '), 3u);

  // Without a dictionary the table holds 38 entries: the blank, 36 symbols from 0 at index 1 to z
  // at index 36, and the space.
  const CharacterDictionary fallback = form_character_dictionary(std::nullopt);
  EXPECT_EQ(fallback.symbols.size(), 38u);
  EXPECT_EQ(fallback.symbols[1], U'0');
  EXPECT_EQ(fallback.symbols[36], U'z');
}

TEST(CharacterDictionary, ReadFailures) {
  // One bad line fails the whole file, even though the line before it is valid.
  test::TempFile bad("ok\n\xFF\xFE\n");
  auto invalid = read_dictionary_lines(bad.path());
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().text(), "invalid input: Failed to read character dictionary from '" + bad.path() +
                                        "': stream did not contain valid UTF-8");
  // These bytes have the form of UTF-8 but are forbidden by it: the first would decode to the
  // surrogate U+D800, and C0 AF below is a two-byte spelling of the slash.
  test::TempFile surrogate("\xED\xA0\x80");
  EXPECT_FALSE(read_dictionary_lines(surrogate.path()).ok());
  test::TempFile overlong("\xC0\xAF");
  EXPECT_FALSE(read_dictionary_lines(overlong.path()).ok());

  auto missing = read_dictionary_lines("/nonexistent/en_dict.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(
      missing.error().text(),
      "invalid input: Failed to read character dictionary from '/nonexistent/en_dict.txt': No such file or directory");
}

// Anything but a bounded regular file is refused with the engine's error, at once: no abort
// on a folder, no endless read of a device, no wait on a FIFO without a writer.
TEST(CharacterDictionary, OnlyBoundedRegularFilesAreRead) {
  const vantorel::testing::TempDir dir("vantorel-dict");
  const std::string folder = dir.str();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = folder + "/large.txt";
  {
    std::ofstream out(large, std::ios::binary);
    // Seeking to the limit and writing one byte gives a file exactly one byte too long without
    // writing its whole content. The enclosing scope closes the stream, so the size is on disk
    // before the file is read.
    out.seekp(static_cast<std::streamoff>(kMaxDictionaryBytes));
    out.put('a');
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder, "Is a directory"},
      {"/dev/zero", "not a regular file"},
      {fifo, "not a regular file"},
      {large, "file larger than " + std::to_string(kMaxDictionaryBytes) + " bytes"},
  };
  for (const auto& [path, why] : cases) {
    auto lines = read_dictionary_lines(path);
    ASSERT_FALSE(lines.ok()) << path;
    EXPECT_EQ(lines.error().text(), "invalid input: Failed to read character dictionary from '" + path + "': " + why);
  }
}

TEST(CharacterDictionary, ApplicationDictionaryMatchesTheModelWidth) {
  auto lines = read_dictionary_lines(test::dictionary());
  ASSERT_TRUE(lines.ok());
  // The 6625 includes the blank and the added space, so the file itself supplies 6623 symbols. The
  // recognition stage refuses a model whose class count differs from this size.
  EXPECT_EQ(form_character_dictionary(lines.value()).size(), 6625u);
}

}  // namespace
}  // namespace vantorel::ocr
