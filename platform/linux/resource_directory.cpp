/*
 * Finds the folder of the running executable by resolving the /proc/self/exe link; a failed read
 * gives nullopt and the system's message in error.
 */
#include "platform/resource_directory.h"

#include <filesystem>

namespace vantorel::platform {

std::optional<std::string> resource_directory(std::string& error) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  return exe.parent_path().string();
}

}  // namespace vantorel::platform
