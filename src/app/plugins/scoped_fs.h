#pragma once
// File work for the fs plug-in, held inside an admitted folder. Every step from the folder down
// is opened relative to the step above and never through a link, so the path that was checked is
// the path that is used: a link planted or swapped in after the check cannot lead elsewhere.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel {

// A folder the caller trusts and a path below it ("" for the folder itself).
struct ScopedPath {
  std::filesystem::path root;
  std::filesystem::path relative;
};

// A step of the path is a link, or the path leaves its folder.
class ScopeEscape : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Failures carry the system's reason (strerror text); a ScopeEscape is thrown for links.
class ScopedIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DirEntryInfo {
  std::string name;  // the name's bytes as stored
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false;
};

namespace scoped_fs {

bool exists(const ScopedPath& p);
// Regular files only, so a device or a pipe cannot make a read endless.
std::vector<std::uint8_t> read(const ScopedPath& p);
void write(const ScopedPath& p, const std::uint8_t* data, std::size_t size);
std::vector<DirEntryInfo> list(const ScopedPath& p);
void make_dir(const ScopedPath& p, bool recursive);
// The folder itself (an empty relative path) is never removed.
void remove(const ScopedPath& p, bool recursive);

}  // namespace scoped_fs
}  // namespace vantorel
