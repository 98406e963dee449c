#pragma once
// Writing freedesktop.org desktop entries: the jump list's actions and the autostart entry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::platform::xdg {

// One argument of an Exec key, quoted by the Desktop Entry rules and escaped as a string value,
// so that the launcher hands exactly `arg` to the program.
std::string exec_argument(std::string_view arg);
std::string exec_line(const std::vector<std::string>& argv);

// The running executable (/proc/self/exe); nothing when it cannot be read.
std::optional<std::filesystem::path> executable_path(std::string* error = nullptr);

// Writes through a temporary file and a rename, so a reader never sees half an entry.
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

// $XDG_DATA_HOME or ~/.local/share; $XDG_CONFIG_HOME or ~/.config. Empty when neither is known.
std::filesystem::path data_home();
std::filesystem::path config_home();

}  // namespace vantorel::platform::xdg
