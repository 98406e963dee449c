#include "src/media/media_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "src/core/recording_files.h"
#include "src/core/vocabulary.h"

namespace vantorel::media {

namespace fs = std::filesystem;

namespace {

// The path itself, with no link on the way and no "." or ".." step: what the server will open.
bool is_plain_absolute(const fs::path& p) {
  if (!p.is_absolute() || p.lexically_normal() != p) return false;
  std::error_code ec;
  const fs::path real = fs::canonical(p, ec);
  return !ec && real == p;
}

}  // namespace

bool looks_like_media(const std::string& head) {
  if (head.rfind("GIF87a", 0) == 0 || head.rfind("GIF89a", 0) == 0) return true;
  if (head.size() >= 4 && static_cast<unsigned char>(head[0]) == 0x1A && static_cast<unsigned char>(head[1]) == 0x45 &&
      static_cast<unsigned char>(head[2]) == 0xDF && static_cast<unsigned char>(head[3]) == 0xA3)
    return true;  // Matroska / WebM
  // ISO base media (MP4, MOV): a box size, then "ftyp" (or, in old QuickTime files, "moov"/"mdat").
  if (head.size() >= 8) {
    const std::string box = head.substr(4, 4);
    return box == "ftyp" || box == "moov" || box == "mdat" || box == "wide";
  }
  return false;
}

MediaAccess::MediaAccess(fs::path temp_folder, PathTest picked, PathTest in_scope)
    : temp_folder_(std::move(temp_folder)), picked_(std::move(picked)), in_scope_(std::move(in_scope)) {}

bool MediaAccess::admits(const fs::path& path) const {
  if (!is_plain_absolute(path)) return false;
  if (is_app_recording(path, temp_folder_) || was_chosen_save_path(path) || (picked_ && picked_(path))) return true;
  std::lock_guard lock(mutex_);
  return std::find(named_.begin(), named_.end(), path) != named_.end();
}

std::optional<std::string> MediaAccess::admit_named_media(const fs::path& path) {
  // The scope is decided on the path's text before the file is touched: whether something exists
  // out there, and what it holds, is never told.
  if (!path.is_absolute() || path.lexically_normal() != path || !in_scope_ || !in_scope_(path) ||
      !is_plain_absolute(path))
    return std::string(kNotAdmittedText);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string(kNotAdmittedText);
  struct stat st {};
  std::string head(16, '\0');
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t n = regular ? ::pread(fd, head.data(), head.size(), 0) : -1;
  ::close(fd);
  if (n <= 0) return std::string(kNotAdmittedText);
  head.resize(static_cast<std::size_t>(n));
  if (!looks_like_media(head)) return std::string("This file is not a video or GIF");
  std::lock_guard lock(mutex_);
  if (std::find(named_.begin(), named_.end(), path) == named_.end()) named_.push_back(path);
  return std::nullopt;
}

}  // namespace vantorel::media

namespace vantorel {

void register_media_commands(CommandRegistry& registry, media::MediaServices services) {
  registry.add({"media_url", CommandMode::Async, [services](CommandContext& ctx) -> nlohmann::ordered_json {
                  const std::string text = ctx.args.required<std::string>("path");
                  if (text.find('\0') != std::string::npos) throw CommandError("Invalid path");
                  const std::filesystem::path path(text);
                  if (!services.server || !services.access)
                    throw CommandError("Local media cannot be played: the media server is not running");
                  // Only the main window opens recordings and projects; other pages get what is
                  // already admitted.
                  if (!services.access->admits(path)) {
                    if (ctx.request.window_label != kMainWindow) throw CommandError(media::kNotAdmittedText);
                    if (auto why = services.access->admit_named_media(path)) throw CommandError(*why);
                  }
                  auto url = services.server->url_for(path);
                  if (!url) throw CommandError("Local media cannot be played: the media server is not running");
                  return *url;
                }});
}

}  // namespace vantorel
