#pragma once
// Native file dialogs and message boxes. Each call blocks until the user answers; implementations
// run the dialog on the UI thread.
#include <optional>
#include <string>
#include <vector>

namespace vantorel::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
  std::string title;
  std::string default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;   // open only
  bool directory = false;  // open only
  std::string parent;      // label of the window the dialog belongs to
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  std::string ok_label, cancel_label;  // empty: the usual words
  std::string parent;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Nothing when cancelled.
  virtual std::optional<std::vector<std::string>> open(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> save(const FileDialogOptions& options) = 0;
  // True for Ok/Yes.
  virtual bool message(const MessageOptions& options) = 0;
};

}  // namespace vantorel::platform
