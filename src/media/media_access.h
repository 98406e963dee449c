#pragma once
// Which local files a page may load through the media server: the app's own recordings, what the
// user picked or saved through a dialog in this run, and media files a project names that lie in
// the file scopes once they are checked to be media. Nothing else on the machine is served,
// whatever the page asks for, and a path outside gets one answer whether or not it exists.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media_server.h"
#include "src/core/command.h"

namespace vantorel::media {

inline constexpr char kNotAdmittedText[] =
    "This file cannot be opened here: it was not recorded or chosen in this session";

class MediaAccess {
 public:
  using PathTest = std::function<bool(const std::filesystem::path&)>;
  // `picked` answers whether the user chose the path in a file dialog during this run; `in_scope`
  // whether it lies below one of the file scopes' folders.
  MediaAccess(std::filesystem::path temp_folder, PathTest picked, PathTest in_scope);

  // Asked by the server for every request, with a lexically clean absolute path.
  bool admits(const std::filesystem::path& path) const;

  // A file that a project names: admitted when it lies in the file scopes and is a regular file
  // (not a link) whose first bytes are those of an MP4/QuickTime, Matroska/WebM or GIF file. The
  // text says why not otherwise; outside the scopes the file is never looked at.
  std::optional<std::string> admit_named_media(const std::filesystem::path& path);

 private:
  std::filesystem::path temp_folder_;
  PathTest picked_;
  PathTest in_scope_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> named_;
};

// True when `head` (a file's first bytes) starts as one of the media formats pages can play.
bool looks_like_media(const std::string& head);

struct MediaServices {
  std::shared_ptr<MediaAccess> access;
  std::shared_ptr<platform::MediaServer> server;
};

}  // namespace vantorel::media

namespace vantorel {
// `media_url`: the address through which a page loads a local file.
void register_media_commands(CommandRegistry& registry, media::MediaServices services);
}  // namespace vantorel
