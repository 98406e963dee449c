/*
 * Tests the plug-in commands for windows, files, dialogs, shortcuts, links and the clipboard from
 * request to reply. A request passes the permission gate first and is then dispatched to the
 * command, which works on fakes for the desktop and on real files in a temporary folder. The gate
 * and the commands share one permissions object, which is how a path picked in a dialog becomes
 * usable for later file calls. Replies carry JSON text on success and a plain message on failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>

#include "platform/fakes/fake_plugin_services.h"
#include "src/core/base64.h"
#include "src/app/plugins/shell_plugins.h"
#include "src/core/recording_files.h"
#include "tests/app/command_harness.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plug-in calls as the host makes them: the gate first, then the command.
struct PluginHarness : ::testing::Test {
  testing::CommandHarness h;
  testing::TempDir temp{"vantorel-plug"};
  // Reads temp, so it has to stay declared after it.
  const fs::path root = temp.path();
  std::unique_ptr<PluginPermissions> perms;
  platform::FakeDialogs dialogs;
  platform::FakeClipboard clipboard;
  platform::FakeGlobalShortcuts shortcuts;
  std::unique_ptr<PluginServices> services;
  CommandRegistry plugins;

  void SetUp() override {
    fs::create_directories(root / "home/Desktop");
    fs::create_directories(root / "outside");
    // With no user folder settings the default names apply, so the desktop scope is home/Desktop,
    // created above; "outside" belongs to no scope.
    perms = std::make_unique<PluginPermissions>(scope_folders(root / "tmp", root / "home", ""));
    // The gate in send and the commands must use the same permissions object; with two, a dialog
    // pick would never reach the gate.
    services =
        std::make_unique<PluginServices>(PluginServices{*perms, h.autostart, h.desktop, dialogs, clipboard, shortcuts});
    register_shell_plugins(plugins, *services);
    h.windows.add_window("main");
    h.windows.add_window("annotation-overlay");
    h.windows.add_window("color-toast");
  }

  // Returns the gate's refusal without running anything, a "not found" reply when no command has
  // that name, or else the command's own reply.
  CommandReply send(CommandRequest r) {
    // An unset label means main, so this helper cannot test a call without a window.
    if (r.window_label.empty()) r.window_label = "main";
    if (auto refused = check_plugin_permission(*perms, r)) return {false, *refused};
    // A promise cannot be copied, so the reply callback holds it through a shared pointer, which
    // also keeps it alive until the reply arrives.
    auto done = std::make_shared<std::promise<CommandReply>>();
    auto fut = done->get_future();
    // Copied now because the request is moved away before the "not found" text is built.
    const std::string name = r.name;
    if (!dispatch_command(plugins, h.app, std::move(r), [done](CommandReply x) { done->set_value(std::move(x)); }))
      return {false, "Command " + name + " not found"};
    // Blocks until the command answers; one that never replies would hang the test here.
    return fut.get();
  }
  CommandReply call(const std::string& name, json args = json::object(), const std::string& label = "main") {
    CommandRequest r;
    r.name = name;
    r.json = std::move(args);
    r.window_label = label;
    return send(std::move(r));
  }
};

TEST_F(PluginHarness, WindowOperationsOnOwnOrNamedWindow) {
  EXPECT_TRUE(call("plugin:window|hide").ok);
  // Without a label argument the command acts on the calling window; the next call comes from main
  // but names the overlay, and the record below shows the overlay changed.
  EXPECT_TRUE(call("plugin:window|set_size", {{"size", {{"width", 640}, {"height", 480}}}}, "annotation-overlay").ok);
  EXPECT_TRUE(call("plugin:window|set_always_on_top", {{"value", true}, {"label", "annotation-overlay"}}).ok);
  // A null size removes the minimum, recorded as "none".
  EXPECT_TRUE(call("plugin:window|set_min_size", {{"size", nullptr}}).ok);
  EXPECT_TRUE(call("plugin:window|start_dragging").ok);
  EXPECT_EQ(call("plugin:window|is_maximized").body, "false");
  // is_maximized only asks, so it leaves no entry: six calls, five operations.
  EXPECT_EQ(h.windows.operations(), (std::vector<std::string>{"hide main", "set_size annotation-overlay 640x480",
                                                              "set_always_on_top annotation-overlay true",
                                                              "set_min_size main none", "start_dragging main"}));
  EXPECT_EQ(call("plugin:window|set_size", {{"size", {{"width", 640}}}}).body,
            "invalid args `size` for command `plugin:window|set_size`: missing field `height`");
  // Refused by the gate because of the calling window, while the call after it passes the gate and
  // fails in the command, which finds no such window.
  EXPECT_EQ(call("plugin:window|show", json::object(), "color-toast").body,
            "Command plugin:window|show not allowed by ACL");
  EXPECT_EQ(call("plugin:window|show", {{"label", "nope"}}).body, "window not found");
}

TEST_F(PluginHarness, FilesInsideScopeAndDialogPicks) {
  const std::string inside = (root / "home/Desktop/shot.png").string();
  CommandRequest w;
  w.name = "plugin:fs|write_file";
  w.is_raw = true;
  // Contains 0 and 255 so that treating the bytes as text would show up when they are read back.
  w.raw = {1, 2, 3, 0, 255};
  // The leading slash is dropped and put back as %2F; if the header were not decoded, the path
  // would be relative and refused.
  w.headers["path"] = "%2F" + inside.substr(1);  // percent-encoded like the page sends it
  ASSERT_TRUE(send(w).ok) << send(w).body;
  EXPECT_EQ(call("plugin:fs|exists", {{"path", inside}}).body, "true");
  const auto read = call("plugin:fs|read_file", {{"path", inside}});
  // A file's bytes come back as base64 inside a JSON string, so both layers are undone before
  // comparing.
  EXPECT_EQ(base64_decode(json::parse(read.body).get<std::string>()), w.raw);

  const std::string outside = (root / "outside/export.pdf").string();
  w.headers["path"] = outside;
  // The baseline: this same request succeeds further down, and the only thing in between that can
  // open the path is the save dialog.
  EXPECT_EQ(send(w).body, "forbidden path: " + outside);
  EXPECT_FALSE(was_chosen_save_path(outside));
  // Sets what the fake dialog answers, as if the user had chosen this path.
  dialogs.next_save = outside;
  EXPECT_EQ(
      call("plugin:dialog|save", {{"defaultPath", "x.pdf"}, {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}})
          .body,
      json(outside).dump());
  EXPECT_EQ(dialogs.file_requests.back().filters.at(0).extensions, std::vector<std::string>{"pdf"});
  // The dialog belongs to the window that made the call.
  EXPECT_EQ(dialogs.file_requests.back().parent, "main");
  EXPECT_TRUE(send(w).ok);
  EXPECT_TRUE(fs::exists(outside));
  // A recording may be moved there too.
  EXPECT_TRUE(was_chosen_save_path(outside));

  EXPECT_EQ(call("plugin:fs|remove", {{"path", inside}}).body, "null");
  EXPECT_FALSE(fs::exists(inside));
  // No answer stands for a cancelled dialog, which is a successful reply of null and not an error.
  dialogs.next_save.reset();
  EXPECT_EQ(call("plugin:dialog|save").body, "null");
}

// An account whose desktop folder was never made: a copy there makes it, as the desktop's own
// tools do, and reading from a missing folder still fails.
TEST_F(PluginHarness, AWriteIntoAMissingNamedFolderMakesIt) {
  // Removes the folder that SetUp made, so the copy has to create it.
  fs::remove_all(root / "home/Desktop");
  fs::create_directories(root / "tmp");
  const std::string wav = (root / "tmp/voiceover.wav").string();
  { std::ofstream(wav) << "RIFF"; }
  const std::string target = (root / "home/Desktop/voiceover_1.wav").string();
  // A failed read must not create the folder as a side effect, which the next line checks.
  EXPECT_FALSE(call("plugin:fs|read_file", {{"path", (root / "home/Desktop/none.wav").string()}}).ok);
  EXPECT_FALSE(fs::exists(root / "home/Desktop"));
  const auto copied = call("plugin:fs|copy_file", {{"fromPath", wav}, {"toPath", target}});
  ASSERT_TRUE(copied.ok) << copied.body;
  EXPECT_TRUE(fs::is_directory(root / "home/Desktop"));
  // The four bytes of "RIFF" written above.
  EXPECT_EQ(fs::file_size(target), 4u);
}

// Hostile layouts inside the scope: nothing may be written, read or removed outside it, and the
// scope folder itself stays.
TEST_F(PluginHarness, FileCommandsNeverLeaveTheScope) {
  const fs::path desk = root / "home/Desktop";
  const fs::path outside = root / "outside";
  // The link targets do not exist, so a write that followed a link would create them outside the
  // scope; the checks that they are still absent catch that even if the reply looked right.
  fs::create_symlink(outside / "planted", desk / "dangling");
  fs::create_symlink(outside / "planted2", desk / "dangling2");
  std::ofstream(desk / "a.txt") << "abc";

  CommandRequest w;
  w.name = "plugin:fs|write_file";
  w.is_raw = true;
  w.raw = {1, 2, 3};
  w.headers["path"] = (desk / "dangling").string();
  EXPECT_EQ(send(w).body, "forbidden path: " + (desk / "dangling").string());
  EXPECT_EQ(
      call("plugin:fs|copy_file", {{"fromPath", (desk / "a.txt").string()}, {"toPath", (desk / "dangling2").string()}})
          .body,
      "forbidden path: " + (desk / "dangling2").string());
  EXPECT_FALSE(fs::exists(outside / "planted"));
  EXPECT_FALSE(fs::exists(outside / "planted2"));

  // A folder that passed the check and is swapped for a link before the body runs.
  fs::create_directory(desk / "sub");
  w.headers["path"] = (desk / "sub/x.png").string();
  w.window_label = "main";
  // Gate and command are called separately here, because send leaves no gap between them in which
  // the folder could be swapped.
  ASSERT_EQ(check_plugin_permission(*perms, w), std::nullopt);
  fs::remove(desk / "sub");
  fs::create_directory_symlink(outside, desk / "sub");
  auto done = std::make_shared<std::promise<CommandReply>>();
  ASSERT_TRUE(dispatch_command(plugins, h.app, w, [done](CommandReply x) { done->set_value(std::move(x)); }));
  // The command checks the path again when it runs, so having passed the gate earlier does not
  // help once "sub" leads outside.
  EXPECT_EQ(done->get_future().get().body, "forbidden path: " + (desk / "sub/x.png").string());
  EXPECT_FALSE(fs::exists(outside / "x.png"));

  // "/**" admits what is below the folder, not the folder.
  EXPECT_EQ(call("plugin:fs|remove", {{"path", desk.string()}, {"recursive", true}}).body,
            "forbidden path: " + desk.string());
  // The trailing slash must not make the folder count as something below itself.
  EXPECT_EQ(call("plugin:fs|remove", {{"path", desk.string() + "/"}, {"recursive", true}}).body,
            "forbidden path: " + desk.string() + "/");
  EXPECT_TRUE(fs::exists(desk / "a.txt"));
  // A link to a folder outside is refused as that folder, and what it points at stays.
  fs::create_directories(outside / "keep");
  fs::create_directory_symlink(outside / "keep", desk / "to-keep");
  // Were the link followed, the recursive remove would delete the outside folder.
  EXPECT_FALSE(call("plugin:fs|remove", {{"path", (desk / "to-keep").string()}, {"recursive", true}}).ok);
  EXPECT_TRUE(fs::exists(outside / "keep"));

  // Reading goes to regular files only, and a NUL never cuts a path short.
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", (desk / "dangling").string()}}).body,
            "forbidden path: " + (desk / "dangling").string());
  // Cut at the NUL this would be a.txt, an existing file inside the scope, so the read would
  // succeed on a file the caller did not name in full.
  const std::string with_nul = (desk / "a.txt").string() + std::string(1, '\0') + "/x";
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", with_nul}}).body, "forbidden path: " + with_nul);
  // Opening a pipe for reading normally waits for a writer, so a plain open would hang here; the
  // expected reply is an error instead.
  ASSERT_EQ(mkfifo((desk / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", (desk / "pipe").string()}}).body,
            "failed to open file at path: " + (desk / "pipe").string() + " with error: Invalid argument");
}

TEST_F(PluginHarness, LinksThatStayInsideTheScopeStillWork) {
  const fs::path desk = root / "home/Desktop";
  fs::create_directories(desk / "real");
  // Both ends lie on the desktop, so resolving the link still gives a path in scope: links are not
  // refused as such.
  fs::create_directory_symlink(desk / "real", desk / "link");
  CommandRequest w;
  w.name = "plugin:fs|write_file";
  w.is_raw = true;
  w.raw = {7, 8};
  w.headers["path"] = (desk / "link/x.bin").string();
  ASSERT_TRUE(send(w).ok) << send(w).body;
  // The file is found under the real folder, which shows the write went through the link.
  EXPECT_TRUE(fs::exists(desk / "real/x.bin"));
}

TEST_F(PluginHarness, ReadDirListsNamesThatAreNotUtf8) {
  const fs::path dir = root / "outside/listing";
  fs::create_directories(dir);
  std::ofstream(dir / "plain.txt") << "x";
  // These two bytes cannot occur in UTF-8, and JSON text has to be valid. Each is replaced by
  // U+FFFD, written EF BF BD, so two bad bytes give two replacement characters in the expected
  // name.
  std::ofstream(dir / std::string("bad\xff\xfe.png")) << "x";
  fs::create_directory(dir / "sub");
  // read_dir has no scope of its own, so the folder has to be picked before it can be listed.
  perms->admit_picked_folder(dir);
  const auto reply = call("plugin:fs|read_dir", {{"path", dir.string()}});
  ASSERT_TRUE(reply.ok) << reply.body;
  std::vector<std::string> names;
  for (const auto& e : json::parse(reply.body))
    names.push_back(e["name"].get<std::string>() + (e["isDirectory"] ? "/" : ""));
  // The system lists a folder in no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad\xEF\xBF\xBD\xEF\xBF\xBD.png", "plain.txt", "sub/"}));
  // Compares the raw text because parsing would hide the order of the fields, which is fixed here
  // with the name first.
  EXPECT_NE(reply.body.find(R"({"name":"plain.txt","isDirectory":false,"isFile":true,"isSymlink":false})"),
            std::string::npos);
}

TEST_F(PluginHarness, MessageBoxes) {
  dialogs.next_answer = false;
  // The preset answer false comes back as the body of a successful reply; declining is not an
  // error.
  EXPECT_EQ(call("plugin:dialog|confirm", {{"message", "Delete?"}, {"kind", "warning"}}).body, "false");
  EXPECT_EQ(dialogs.messages.back().buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(dialogs.messages.back().kind, platform::MessageKind::Warning);
  // A plain message has no answer to give, so the reply is null even though the preset answer is
  // still false.
  EXPECT_EQ(call("plugin:dialog|message", {{"message", "Hi"}}).body, "null");
  EXPECT_EQ(
      call("plugin:dialog|ask", json::object()).body,
      "invalid args `message` for command `plugin:dialog|ask`: command plugin:dialog|ask missing required key message");
}

TEST_F(PluginHarness, ShortcutEventsGoToTheRegisteringWindow) {
  EXPECT_TRUE(call("plugin:global-shortcut|register", {{"shortcut", "Ctrl+Shift+F"}}).ok);
  EXPECT_EQ(call("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+Shift+F"}}).body, "true");
  // One press produces two events, Pressed and then Released, both sent to main because main
  // registered the shortcut.
  shortcuts.press("Ctrl+Shift+F");
  const auto emitted = h.windows.emitted();
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].target, "main");
  EXPECT_EQ(emitted[0].event, kShortcutEvent);
  EXPECT_EQ(emitted[0].payload, (json{{"shortcut", "Ctrl+Shift+F"}, {"state", "Pressed"}}));
  EXPECT_EQ(emitted[1].payload["state"], "Released");
  // Makes the fake behave as if another application held this combination.
  shortcuts.taken = "Ctrl+Shift+S";
  EXPECT_EQ(call("plugin:global-shortcut|register", {{"shortcut", "Ctrl+Shift+S"}}).body,
            "shortcut Ctrl+Shift+S is already registered by another application");
  EXPECT_TRUE(call("plugin:global-shortcut|unregister_all").ok);
  EXPECT_TRUE(shortcuts.registered.empty());
}

TEST_F(PluginHarness, OpenerAndClipboard) {
  // The address holds characters a shell would act on. It must reach xdg-open as one unchanged
  // argument, as the list below shows, so that "$(id)" stays plain text.
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://example.org/?q=$(id)&x=1"}}).ok);
  ASSERT_EQ(h.desktop.spawned.size(), 1u);
  EXPECT_EQ(h.desktop.spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/?q=$(id)&x=1"}));
  EXPECT_EQ(call("plugin:opener|open_url", {{"url", "file:///bin/sh"}}).body, "Not allowed to open url file:///bin/sh");
  // Still one: the refused address started no program.
  EXPECT_EQ(h.desktop.spawned.size(), 1u);

  // A path is read as a path: a NUL would cut it short at the system call and act on another file.
  const auto nul = call("plugin:opener|reveal_item_in_dir", {{"path", std::string("/etc/hostname\0/x", 16)}});
  EXPECT_EQ(
      nul.body,
      "invalid args `path` for command `plugin:opener|reveal_item_in_dir`: a path cannot contain a NUL character");
  EXPECT_EQ(h.desktop.spawned.size(), 1u);
  EXPECT_TRUE(h.desktop.shown_uris.empty());

  // Nothing has been copied yet, and an empty clipboard is a failed read, not an empty text.
  EXPECT_FALSE(call("plugin:clipboard-manager|read_text").ok);
  // Written by one window and read by another: the clipboard is shared, and the accent checks that
  // text beyond ASCII survives the way through JSON.
  EXPECT_TRUE(call("plugin:clipboard-manager|write_text", {{"text", "héllo"}}, "annotation-sidebar").ok);
  EXPECT_EQ(call("plugin:clipboard-manager|read_text").body, json("héllo").dump());
  EXPECT_EQ(call("plugin:clipboard-manager|clear").body, "Command plugin:clipboard-manager|clear not allowed by ACL");
  // Four bytes are no complete picture, so the command has to pass the data on without decoding
  // it; in base64 they become the eight characters "iVBORw==".
  clipboard.image = platform::ClipboardImage{2, 1, {0x89, 'P', 'N', 'G'}};
  EXPECT_EQ(json::parse(call("plugin:clipboard-manager|read_image").body),
            (json{{"width", 2}, {"height", 1}, {"png", "iVBORw=="}}));
}

}  // namespace
}  // namespace vantorel
