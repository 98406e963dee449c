#pragma once
// Which page may call which plug-in command, and on which paths and addresses. The calling
// window's label is the host's own record of the web view, never anything the page sent.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/invoke_request.h"
#include "src/core/command.h"
#include "src/app/plugins/scoped_fs.h"

namespace vantorel {

// The folders behind $TEMP, $DESKTOP, $DOWNLOAD and $DOCUMENT. An empty path admits nothing.
struct ScopeFolders {
  std::filesystem::path temp;
  std::filesystem::path desktop;
  std::filesystem::path download;
  std::filesystem::path document;
};

// From TMPDIR, HOME and the user's XDG folder names (user-dirs.dirs under XDG_CONFIG_HOME).
ScopeFolders scope_folders_from_environment();
// `user_dirs` is the text of user-dirs.dirs; a folder set to the home folder itself counts as unset.
ScopeFolders scope_folders(const std::filesystem::path& temp, const std::filesystem::path& home,
                           std::string_view user_dirs);

using platform::percent_decode;

class PluginPermissions {
 public:
  explicit PluginPermissions(ScopeFolders folders);

  // Nothing when the call may run; else the text the page's call fails with.
  std::optional<std::string> check(const CommandRequest& request) const;

  // The normalised path a file command may work on (links resolved, no ".."), or nothing when
  // its scope does not admit it.
  std::optional<std::filesystem::path> admit_path(std::string_view key, const std::string& path) const;
  // The same decision as the folder that admits the path and the path below it, for a body that
  // works from that folder down. A scope folder admits what is below it, never itself.
  std::optional<ScopedPath> locate(std::string_view key, const std::string& path) const;
  bool admits_url(std::string_view url) const;

  // The folder behind "temp", "desktop", "download" or "document", as configured (may be empty).
  std::filesystem::path named_folder(std::string_view name) const;

  // What the user picked in a file dialog stays usable by every file command.
  void admit_picked_file(const std::filesystem::path& path);
  void admit_picked_folder(const std::filesystem::path& path);
  // Whether the path lies below one of the scopes' folders (temp, desktop, downloads, documents).
  bool in_scope_folders(const std::filesystem::path& path) const;
  // Whether the user picked this file, or a folder above it, in a dialog during this run.
  bool picked(const std::filesystem::path& path) const;

 private:
  ScopeFolders named_;
  std::vector<std::filesystem::path> folders_;  // canonical
  mutable std::mutex picked_mutex_;
  std::vector<std::filesystem::path> picked_files_;
  std::vector<std::filesystem::path> picked_folders_;
};

// The host's gate for every "plugin:" command.
std::optional<std::string> check_plugin_permission(const PluginPermissions& permissions, const CommandRequest& request);

}  // namespace vantorel
