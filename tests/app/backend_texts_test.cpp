// The front end's list of back-end texts (frontend/src/core/backendTexts.ts) is written apart from
// the back end: every text it lists must be one the back end's sources still send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel {
namespace {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BackendTexts, EveryListedTextIsOneTheBackEndSends) {
  const std::filesystem::path frontend(VANTOREL_FRONTEND_DIR);
  const std::string list = read_all(frontend / "src/core/backendTexts.ts");
  ASSERT_FALSE(list.empty());
  std::string sources;
  // The commands' own refusals, and the invoke channel's (the host's and the page guard's).
  for (const char* folder : {"src", "platform"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(frontend.parent_path() / folder)) {
      const auto ext = e.path().extension();
      if (ext == ".cpp" || ext == ".h" || ext == ".js") sources += read_all(e.path());
    }

  // `name: 'text'` or `name: "text"` entries.
  const std::regex entry(R"re(\n\s+\w+: (?:'([^']*)'|"([^"]*)"),)re");
  std::size_t checked = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
    const std::string text = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    EXPECT_NE(sources.find(text), std::string::npos) << "the back end no longer sends: " << text;
    ++checked;
  }
  EXPECT_GE(checked, 15u);
}

}  // namespace
}  // namespace vantorel
