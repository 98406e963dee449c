/*
 * Builds Exec values, finds the running executable and the user's base folders, and replaces files
 * in one step. Exec text passes through two layers, first argument quoting and then string
 * escaping, and their order matters because the second must also escape the backslashes the first
 * one adds.
 */
#include "platform/linux/xdg/desktop_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vantorel::platform::xdg {

namespace fs = std::filesystem;

// For example, a$b is first quoted as "a\$b" and then escaped to "a\\$b", while 100% needs no
// quotes and becomes 100%%.
std::string exec_argument(std::string_view arg) {
  static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  // An empty argument needs its quotes, or it would vanish from the line.
  if (arg.empty() || arg.find_first_of(reserved) != std::string_view::npos) {
    quoted += '"';
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  } else {
    quoted = arg;
  }
  // Field codes begin with "%", so a literal one is doubled; then the string-value escapes.
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '%':
        out += "%%";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string exec_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& a : argv) {
    // Testing out works as a separator check because even an empty argument yields two quotes.
    if (!out.empty()) out += ' ';
    out += exec_argument(a);
  }
  return out;
}

std::optional<fs::path> executable_path(std::string* error) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) {
    if (error != nullptr) *error = "executable path lookup failed: " + (ec ? ec.message() : std::string("empty path"));
    return std::nullopt;
  }
  return p;
}

void write_file_atomically(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary file sits beside its target so that the rename stays within one file system, and
  // the process id keeps two processes from sharing it.
  const fs::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first makes a failed write of buffered text show up in the check below.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string() + ": " + std::strerror(errno));
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp);
    throw std::runtime_error("cannot write " + path.string() + ": " + ec.message());
  }
}

namespace {
fs::path xdg_home(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // A relative value is ignored as if the variable were unset.
  if (v != nullptr && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return fs::path(home) / fallback;
}
}  // namespace

fs::path data_home() { return xdg_home("XDG_DATA_HOME", ".local/share"); }
fs::path config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }

}  // namespace vantorel::platform::xdg
