/*
 * Stands in for dialogs, clipboard and global shortcuts with plain members that a test sets
 * beforehand and reads afterwards. Dialog calls store their options and return the prepared answer
 * at once, the clipboard hands back what was last put in, and shortcut callbacks run on the thread
 * that calls press(). There is no locking here.
 */
#pragma once
// In-memory dialogs, clipboard and global shortcuts for plug-in tests.
#include <map>
#include <mutex>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/global_shortcuts.h"

namespace vantorel::platform {

class FakeDialogs : public Dialogs {
 public:
  // Stays in place after a call, so repeated dialogs get the same answer; left unset, it reads as
  // a cancelled dialog.
  std::optional<std::vector<std::string>> next_open;
  std::optional<std::string> next_save;
  bool next_answer = true;
  // Shared by open() and save(), in call order.
  std::vector<FileDialogOptions> file_requests;
  std::vector<MessageOptions> messages;

  std::optional<std::vector<std::string>> open(const FileDialogOptions& o) override {
    file_requests.push_back(o);
    return next_open;
  }
  std::optional<std::string> save(const FileDialogOptions& o) override {
    file_requests.push_back(o);
    return next_save;
  }
  bool message(const MessageOptions& o) override {
    messages.push_back(o);
    return next_answer;
  }
};

class FakeClipboard : public Clipboard {
 public:
  std::optional<std::string> text;
  std::optional<ClipboardImage> image;
  std::optional<std::string> read_text() override { return text; }
  void write_text(const std::string& t) override { text = t; }
  std::optional<ClipboardImage> read_image() override { return image; }
  // The bytes are kept undecoded, so a following read_image() reports 0 by 0 with exactly these
  // bytes.
  void write_image(const std::vector<std::uint8_t>& encoded) override { image = ClipboardImage{0, 0, encoded}; }
};

class FakeGlobalShortcuts : public GlobalShortcuts {
 public:
  std::map<std::string, std::function<void(ShortcutState)>> registered;
  std::string taken;  // a combination another program holds

  void register_shortcut(const std::string& a, std::function<void(ShortcutState)> cb) override {
    if (a == taken) throw std::runtime_error("shortcut " + a + " is already registered by another application");
    // Registering the same combination again replaces its callback.
    registered[a] = std::move(cb);
  }
  void unregister_shortcut(const std::string& a) override { registered.erase(a); }
  bool is_registered(const std::string& a) override { return registered.count(a) != 0; }
  void unregister_all() override { registered.clear(); }
  void press(const std::string& a) {
    // at() throws std::out_of_range when the combination is not registered.
    registered.at(a)(ShortcutState::Pressed);
    registered.at(a)(ShortcutState::Released);
  }
};

}  // namespace vantorel::platform
