/*
 * Checks the desktop files that put the app's tasks into a Linux launcher and start it at login.
 * The first test covers quoting of single Exec arguments; the others write entries below a
 * temporary folder and read them back as text. The jump list is built in one call that reports
 * trouble on stderr instead of throwing, while the autostart entry is switched on and off through
 * an object.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/xdg/desktop_entry.h"
#include "src/app/jump_list.h"
#include "platform/linux/xdg/autostart.h"
#include "tests/support/temp_dir.h"

namespace vantorel::jump_list {
namespace {

namespace fs = std::filesystem;

// Two layers of escaping apply in turn. Quoting puts a backslash before a reserved character, and
// the desktop file's string rules then double each backslash: $ becomes \$ and then \\$, and a
// single backslash ends up as four. A percent sign is doubled but needs no quotes, and an empty
// argument must stay visible as a pair of quotes.
TEST(ExecQuoting, ReservedCharactersAreQuotedAndEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/opt/vantorel/vantorel", "/opt/vantorel/vantorel"},
      {"--action=capture_rect", "--action=capture_rect"},
      {"/home/a b/vantorel", "\"/home/a b/vantorel\""},
      {"/x/$(id)", "\"/x/\\\\$(id)\""},
      {"/x/\"q\"", "\"/x/\\\\\"q\\\\\"\""},
      {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
      {"/x/`cmd`", "\"/x/\\\\`cmd\\\\`\""},
      {"/x/100%", "/x/100%%"},
      {"/x/50% off", "\"/x/50%% off\""},
      {"/x/new\nline", "\"/x/new\\nline\""},
      {"", "\"\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::xdg::exec_argument(in), out) << in;
}

struct Folder : ::testing::Test {
  // Declared before root, which is initialised from it.
  vantorel::testing::TempDir temp{"vantorel-jl"};
  const fs::path root = temp.path();
  // A test may leave the folder unwritable; it is removed all the same.
  void TearDown() override { chmod(root.c_str(), 0700); }
  static std::string read(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
  }
};

TEST_F(Folder, EntryWithEightActionsValidates) {
  // The space and the dollar sign force both quoting and escaping in each Exec line.
  const fs::path exe = "/opt/My Apps/vantorel $1";
  build_jump_list(root / "applications", exe);
  const fs::path file = root / "applications/com.vantorel.app.desktop";
  const std::string text = read(file);
  EXPECT_NE(text.find("Exec=\"/opt/My Apps/vantorel \\\\$1\"\n"), std::string::npos);
  EXPECT_NE(text.find("Actions=show;capture-full;capture-rect;capture-circle;capture-lasso;capture-scroll;record-gif;"
                      "record-video;\n"),
            std::string::npos);
  std::size_t at = 0;
  for (const auto& t : jump_tasks()) {
    const std::string section = "[Desktop Action " + std::string(t.action_key) + "]\nName=" + std::string(t.title) +
                                "\nExec=\"/opt/My Apps/vantorel \\\\$1\" " + std::string(t.argument) + "\n";
    // The search resumes at the previous hit, so the sections must appear in the order of
    // jump_tasks().
    const auto found = text.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  EXPECT_EQ(jump_tasks().size(), 8u);
  const std::string cmd = "desktop-file-validate '" + file.string() + "' >/dev/null 2>&1";
  // The file is also judged by desktop-file-validate, which must be installed: the shell returns a
  // non-zero status when it cannot find the command.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << text;
}

TEST_F(Folder, UnwritableFolderIsReportedAndStartUpGoesOn) {
  // Mode 0500 allows reading and entering but not writing, so the "applications" folder cannot be
  // created. Root is not held back by these bits, hence the skip.
  chmod(root.c_str(), 0500);
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  ::testing::internal::CaptureStderr();
  build_jump_list(root / "applications", "/usr/bin/vantorel");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Only the prefix is compared, since the rest of the message depends on the cause.
  EXPECT_EQ(err.rfind("[jump_list] registration failed: ", 0), 0u) << err;
}

TEST_F(Folder, BrokenFolderPathIsReportedNotThrown) {
  // A regular file stands where a parent folder is needed, so creating the folder fails for root
  // too.
  std::ofstream(root / "file") << "x";
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(build_jump_list(root / "file" / "applications", "/usr/bin/vantorel"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("[jump_list] registration failed: ", 0), 0u) << err;
}

TEST_F(Folder, AutostartEntryRoundTrip) {
  platform::XdgAutostart a(std::string(kAppId), root, "/opt/a b/vantorel");
  EXPECT_FALSE(a.is_enabled());
  a.enable();
  EXPECT_TRUE(a.is_enabled());
  EXPECT_NE(read(root / "autostart/com.vantorel.app.desktop").find("Exec=\"/opt/a b/vantorel\"\n"), std::string::npos);
  a.disable();
  EXPECT_FALSE(a.is_enabled());
  a.disable();  // already off: fine
  fs::create_directories(root / "autostart");
  // The entry exists but is marked hidden, so is_enabled() cannot go by the file's presence alone.
  std::ofstream(root / "autostart/com.vantorel.app.desktop") << "[Desktop Entry]\nHidden=true\n";
  EXPECT_FALSE(a.is_enabled());
}

}  // namespace
}  // namespace vantorel::jump_list
