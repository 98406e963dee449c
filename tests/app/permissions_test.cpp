/*
 * Exercises the gate that plug-in commands pass before they run. The table test checks the command
 * list itself; the fixture then builds a small home folder, derives the scope folders from it and
 * asks the gate about single calls. A call is judged by window label and command, then for some
 * commands by the address or path in its arguments. An empty result means allowed, and a string is
 * the refusal the page gets. Files or folders picked in a dialog widen the path scopes while the
 * permissions object lives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "context/capabilities.h"
#include "src/app/permissions.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(CapabilityTable, ResolvedCounts) {
  const auto& t = context::kAllowedCommands;
  // The numbers below hang together: 132 commands granted once and 7 granted twice give 132 + 14 =
  // 146 grants over 139 keys. A change to the table has to update them together.
  EXPECT_EQ(t.size(), 139u);
  int grants = 0, doubles = 0;
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < t.size(); ++i) {
    grants += t[i].grants;
    doubles += t[i].grants == 2;
    keys.insert(t[i].key);
    if (i > 0) {
      // Strictly ascending keys mean both sorted and free of duplicates.
      EXPECT_LT(t[i - 1].key, t[i].key);
    }
  }
  EXPECT_EQ(grants, 146);
  EXPECT_EQ(doubles, 7);
  EXPECT_EQ(keys.size(), 139u);
  EXPECT_TRUE(context::kDeniedCommands.empty());
}

struct Folders : ::testing::Test {
  testing::TempDir temp{"vantorel-perm"};
  // Must stay below temp, since members are initialised in the order they are declared and this
  // one reads temp.
  const fs::path root = temp.path();
  std::unique_ptr<PluginPermissions> perms;
  void SetUp() override {
    for (const char* d : {"tmp", "home/Desk top", "home/Downloads", "home/Docs/deep/er", "elsewhere"})
      fs::create_directories(root / d);
    // The download folder is left out so that its default name is used, and the desktop name has a
    // space so that quoting and matching are tested with one.
    const std::string user_dirs = "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    perms = std::make_unique<PluginPermissions>(scope_folders(root / "tmp", root / "home", user_dirs));
  }

  // Runs the gate alone, without the command behind it; nullopt means the call may go on.
  std::optional<std::string> call(const std::string& label, const std::string& key, json args = json::object()) {
    CommandRequest r;
    r.name = key;
    r.json = std::move(args);
    r.window_label = label;
    return check_plugin_permission(*perms, r);
  }
};

TEST_F(Folders, WindowAcl) {
  EXPECT_EQ(call("color-toast", "plugin:window|hide"), "Command plugin:window|hide not allowed by ACL");
  EXPECT_EQ(call("color-toast", "greet"), std::nullopt);  // the app's own commands are open
  EXPECT_EQ(call("main", "plugin:window|set_size"), std::nullopt);
  EXPECT_EQ(call("main", "plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(call("annotation-sidebar", "plugin:clipboard-manager|write_text"), std::nullopt);
  // Holds for each window in the capability list: clear is refused and emit_to is granted.
  for (auto label : context::kCapabilityWindows) {
    EXPECT_EQ(call(std::string(label), "plugin:clipboard-manager|clear"),
              "Command plugin:clipboard-manager|clear not allowed by ACL");
    EXPECT_EQ(call(std::string(label), "plugin:event|emit_to"), std::nullopt);
  }
  // Labels match exactly; what the page claims about itself counts for nothing.
  EXPECT_NE(call("Main", "plugin:window|show"), std::nullopt);
  // The label in the arguments names main, but the rights are those of the calling window,
  // gif-picker.
  EXPECT_NE(call("gif-picker", "plugin:window|show", {{"label", "main"}}), std::nullopt);
  EXPECT_NE(call("", "plugin:event|emit"), std::nullopt);
  EXPECT_EQ(call("main", "plugin:window|set_ignore_cursor_events"),
            "Command plugin:window|set_ignore_cursor_events not allowed by ACL");
}

TEST_F(Folders, OpenerAddresses) {
  EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "https://example.org/a b"}}), std::nullopt);
  // The scheme is matched without regard to case.
  EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "HTTP://example.org"}}), std::nullopt);
  EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "mailto:a@b.c"}}), std::nullopt);
  EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "tel:+123"}}), std::nullopt);
  EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_NE(call("main", "plugin:opener|open_url", {{"url", "javascript:alert(1)"}}), std::nullopt);
  EXPECT_NE(call("main", "plugin:opener|open_url", {{"url", "/usr/bin/xterm"}}), std::nullopt);
  EXPECT_EQ(call("main", "plugin:opener|open_path", {{"path", "/tmp"}}),
            "Command plugin:opener|open_path not allowed by ACL");
}

TEST_F(Folders, FileScopes) {
  const std::string desk = (root / "home/Desk top").string();
  struct Case {
    const char* key;
    std::string path;
    bool allowed;
  };
  // A target need not exist yet, as "new/x.pdf" shows. The path ending "/../../elsewhere/x.png"
  // climbs from "home/Desk top" to the root and lands outside, while "/../Desk top/ok.png" comes
  // back in. "Desk topper" begins with the same letters as "Desk top" but is another folder, so
  // whole path parts have to match, not text prefixes.
  const std::vector<Case> cases{
      {"plugin:fs|write_file", desk + "/shot.png", true},
      {"plugin:fs|write_file", (root / "home/Docs/deep/er/new/x.pdf").string(), true},
      {"plugin:fs|write_file", (root / "tmp/x").string(), true},
      {"plugin:fs|write_file", (root / "home/Downloads/x").string(), true},  // default name when unset
      {"plugin:fs|write_file", (root / "elsewhere/x.png").string(), false},
      {"plugin:fs|write_file", desk + "/../../elsewhere/x.png", false},
      {"plugin:fs|write_file", desk + "/../Desk top/ok.png", true},
      {"plugin:fs|write_file", "relative/x.png", false},
      {"plugin:fs|write_file", (root / "home/Desk topper/x").string(), false},
      {"plugin:fs|read_file", desk + "/a.png", true},
      {"plugin:fs|exists", desk + "/a.png", true},
      {"plugin:fs|remove", (root / "elsewhere/a").string(), false},
      // no scope of their own: only what a dialog picked
      {"plugin:fs|mkdir", desk + "/new", false},
      {"plugin:fs|read_dir", desk, false},
  };
  for (const auto& c : cases) {
    auto r = call("main", c.key, {{"path", c.path}});
    EXPECT_EQ(!r.has_value(), c.allowed) << c.key << " " << c.path;
    if (!c.allowed && r) {
      // The refusal repeats the path as the caller wrote it, not its resolved form.
      EXPECT_TRUE(*r == "forbidden path: " + c.path) << *r;
    }
  }
  // copy checks both ends
  EXPECT_EQ(
      call("main", "plugin:fs|copy_file", {{"fromPath", desk + "/a"}, {"toPath", (root / "elsewhere/b").string()}}),
      "forbidden path: " + (root / "elsewhere/b").string());
  // the raw write names its path in a header
  CommandRequest raw;
  raw.name = "plugin:fs|write_file";
  raw.is_raw = true;
  raw.window_label = "main";
  // The header is percent-encoded and is decoded before matching, so the refusal below shows
  // /etc/cron.d/x.
  raw.headers["path"] = "%2Fetc%2Fcron.d%2Fx";
  EXPECT_EQ(check_plugin_permission(*perms, raw), "forbidden path: /etc/cron.d/x");
}

TEST_F(Folders, LinksAreResolvedBeforeMatching) {
  // The link's own path lies in the desktop scope, but it leads to "elsewhere", so matching the
  // written path alone would let the write through.
  fs::create_directory_symlink(root / "elsewhere", root / "home/Desk top/escape");
  const std::string through = (root / "home/Desk top/escape/victim").string();
  EXPECT_EQ(call("main", "plugin:fs|write_file", {{"path", through}}), "forbidden path: " + through);
  EXPECT_NE(call("main", "plugin:fs|remove", {{"path", through}}), std::nullopt);
  // What comes back on success is the normalised path, here with "x/.." removed although x does
  // not exist.
  EXPECT_EQ(perms->admit_path("plugin:fs|write_file", (root / "home/Desk top/x/../y").string()),
            root / "home/Desk top/y");
}

TEST_F(Folders, DialogPicksStayUsable) {
  const fs::path picked = root / "elsewhere/export.pdf";
  EXPECT_NE(call("main", "plugin:fs|write_file", {{"path", picked.string()}}), std::nullopt);
  perms->admit_picked_file(picked);
  EXPECT_EQ(call("main", "plugin:fs|write_file", {{"path", picked.string()}}), std::nullopt);
  // Picking a file opens that file only; its neighbour in the same folder stays refused.
  EXPECT_NE(call("main", "plugin:fs|write_file", {{"path", (root / "elsewhere/other.pdf").string()}}), std::nullopt);
  // mkdir has no scope of its own, so the picked folder is what allows the call below.
  perms->admit_picked_folder(root / "elsewhere");
  EXPECT_EQ(call("main", "plugin:fs|mkdir", {{"path", (root / "elsewhere/sub").string()}}), std::nullopt);
}

TEST(ScopeFoldersTest, UserDirsAndSwitchedOffFolders) {
  // A folder set to "$HOME/" itself counts as switched off and gives an empty path, an absolute
  // value is taken as it is, and the missing documents entry falls back to "Documents" in the home
  // folder.
  auto f = scope_folders("/tmp", "/home/u", "# c\nXDG_DESKTOP_DIR=\"$HOME/\"\nXDG_DOWNLOAD_DIR=\"/data/dl\"\n");
  EXPECT_TRUE(f.desktop.empty());
  EXPECT_EQ(f.download, "/data/dl");
  EXPECT_EQ(f.document, "/home/u/Documents");
}

}  // namespace
}  // namespace vantorel
