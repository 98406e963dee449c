/*
 * Holds a process-wide list of save paths and tests whether a file is one of the recordings in the
 * temporary folder. A path is normalised the same way when it is stored and when it is looked up,
 * so both sides must go through normal(). That step may touch the disk, so it runs before the
 * mutex is taken.
 */
#include "src/core/recording_files.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <vector>

namespace vantorel {

namespace {

std::mutex chosen_mutex;
std::vector<std::filesystem::path> chosen;

// Links and ".." resolved as far as the path exists, so two spellings of one place compare equal.
std::filesystem::path normal(const std::filesystem::path& p) {
  std::error_code ec;
  auto c = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  // If resolving fails, the path is only tidied as text, with links left as they are.
  return ec ? p.lexically_normal() : c;
}

}  // namespace

void remember_chosen_save_path(const std::filesystem::path& path) {
  const auto p = normal(path);
  std::lock_guard lock(chosen_mutex);
  if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
}

bool was_chosen_save_path(const std::filesystem::path& path) {
  if (path.empty()) return false;
  const auto p = normal(path);
  std::lock_guard lock(chosen_mutex);
  return std::find(chosen.begin(), chosen.end(), p) != chosen.end();
}

void forget_chosen_save_paths() {
  std::lock_guard lock(chosen_mutex);
  chosen.clear();
}

bool is_app_recording(const std::filesystem::path& path, const std::filesystem::path& temp_folder) {
  static const std::regex kName(R"((gif_record_[0-9]+\.gif)|(voiceover_[0-9]+\.wav)|(recording_[0-9]+\.mp4))");
  if (path.empty() || temp_folder.empty()) return false;
  if (!std::regex_match(path.filename().string(), kName)) return false;
  std::error_code ec;
  // symlink_status does not follow a final link, so a well-named link to a regular file is
  // refused.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return false;
  const auto folder = std::filesystem::canonical(temp_folder, ec);
  if (ec) return false;
  // Only the parent is resolved and compared, so a file in a subfolder fails.
  const auto parent = std::filesystem::canonical(std::filesystem::absolute(path, ec).parent_path(), ec);
  return !ec && parent == folder;
}

}  // namespace vantorel
