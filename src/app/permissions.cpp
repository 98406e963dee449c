/*
 * Decides whether a page's plugin command may run, and which paths and URLs it may name. check()
 * lets names without the "plugin:" prefix through, then demands a grant for the command and a
 * covered window, and finally tests the paths or the URL in the request. Paths are resolved first
 * and compared component by component with the folders given at construction and with those
 * admitted as picked. The picked lists grow at run time, so they are read and written under
 * picked_mutex_.
 */
#include "src/app/permissions.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "context/capabilities.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Binary search: the generated table must be sorted by key, or a granted command could be missed
// and refused.
const context::GrantedCommand* find_grant(std::string_view key) {
  const auto& table = context::kAllowedCommands;
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const context::GrantedCommand& g, std::string_view k) { return g.key < k; });
  return it != table.end() && it->key == key ? &*it : nullptr;
}

bool window_covered(std::string_view label) {
  return std::find(context::kCapabilityWindows.begin(), context::kCapabilityWindows.end(), label) !=
         context::kCapabilityWindows.end();
}

std::optional<fs::path> normalise(const std::string& text) {
  // A NUL is refused because system calls stop reading there, so the path tested would differ from
  // the one opened.
  if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
  const fs::path p(text);
  if (!p.is_absolute()) return std::nullopt;
  std::error_code ec;
  // Resolves every link of the part that exists and folds "." and ".." in what follows.
  fs::path resolved = fs::weakly_canonical(p, ec);
  if (ec) return std::nullopt;
  return resolved.lexically_normal();
}

// The part of `path` below `folder`, when it is inside it ("" for the folder itself).
std::optional<fs::path> below(const fs::path& path, const fs::path& folder) {
  // An empty folder would count as a prefix of every path. The walk below compares whole
  // components, so "/tmp/ab" is not below "/tmp/a", while "/tmp/a/b/c.png" gives "b/c.png".
  if (folder.empty()) return std::nullopt;
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) break;  // trailing separator
    if (p == path.end() || *p != *f) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p)
    if (!p->empty()) rest /= *p;
  return rest;
}

bool strictly_inside(const fs::path& path, const fs::path& folder) {
  auto rest = below(path, folder);
  return rest && !rest->empty();
}

// An empty result marks a folder that cannot be used; the constructor leaves it out.
fs::path canonical_folder(const fs::path& p) {
  if (p.empty() || !p.is_absolute()) return {};
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? fs::path() : c.lexically_normal();
}

// The paths a file command names: its path arguments, or the header of a raw write.
std::vector<std::string> named_paths(const CommandRequest& r) {
  std::vector<std::string> out;
  if (!r.is_raw && r.json.is_object()) {
    for (const char* k : {"path", "fromPath", "toPath"}) {
      auto it = r.json.find(k);
      if (it != r.json.end() && it->is_string()) out.push_back(it->get<std::string>());
    }
  }
  // The header is decoded before the test, so that the check sees the path itself and not its
  // escaped form.
  auto h = r.headers.find("path");
  if (h != r.headers.end()) out.push_back(percent_decode(h->second));
  return out;
}

}  // namespace

// Scans the user-dirs text for each name and takes the first line with a usable value. With home
// "/home/u", the line XDG_DOWNLOAD_DIR="$HOME/dl" loses its quotes, then the five characters of
// $HOME, and becomes "/home/u/dl". Values that neither start with $HOME nor are absolute are
// skipped; without a usable line the fallback below home applies.
ScopeFolders scope_folders(const fs::path& temp, const fs::path& home, std::string_view user_dirs) {
  auto lookup = [&](std::string_view name, const char* fallback) -> fs::path {
    std::istringstream in{std::string(user_dirs)};
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(std::string(name) + "=", 0) != 0) continue;
      std::string value = line.substr(name.size() + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      fs::path p;
      if (value.rfind("$HOME", 0) == 0)
        p = home.string() + value.substr(5);
      else if (!value.empty() && value[0] == '/')
        p = value;
      else
        continue;
      // A folder switched off in user-dirs points at the home folder; that must not open all of it.
      if (p.lexically_normal() == home.lexically_normal() ||
          (p / "").lexically_normal() == (home / "").lexically_normal())
        return {};
      return p;
    }
    return home.empty() ? fs::path() : home / fallback;
  };
  return {temp, lookup("XDG_DESKTOP_DIR", "Desktop"), lookup("XDG_DOWNLOAD_DIR", "Downloads"),
          lookup("XDG_DOCUMENTS_DIR", "Documents")};
}

ScopeFolders scope_folders_from_environment() {
  const char* tmp = std::getenv("TMPDIR");
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path home_path = home != nullptr ? fs::path(home) : fs::path();
  fs::path config_dir = config != nullptr && config[0] == '/' ? fs::path(config) : home_path / ".config";
  std::ifstream in(config_dir / "user-dirs.dirs");
  std::stringstream text;
  // A missing file leaves the text empty, so the lookups end in their fallbacks.
  text << in.rdbuf();
  return scope_folders(tmp != nullptr && tmp[0] == '/' ? fs::path(tmp) : fs::path("/tmp"), home_path, text.str());
}

// named_ keeps the folders as given, for named_folder; folders_ holds them resolved, because the
// paths compared with them are resolved too and a folder reached through a link would otherwise
// not match.
PluginPermissions::PluginPermissions(ScopeFolders f) : named_(f) {
  for (const auto& p : {f.temp, f.desktop, f.download, f.document}) {
    fs::path c = canonical_folder(p);
    if (!c.empty()) folders_.push_back(std::move(c));
  }
}

fs::path PluginPermissions::named_folder(std::string_view name) const {
  if (name == "temp") return named_.temp;
  if (name == "desktop") return named_.desktop;
  if (name == "download") return named_.download;
  if (name == "document") return named_.document;
  return {};
}

std::optional<fs::path> PluginPermissions::admit_path(std::string_view key, const std::string& path) const {
  auto at = locate(key, path);
  if (!at) return std::nullopt;
  // A picked folder itself has an empty remainder, and joining that would add a trailing
  // separator.
  return at->relative.empty() ? at->root : at->root / at->relative;
}

// Splits an admitted path into its root and the rest below it. The scope folders count only for a
// grant with a non-zero scope, and only for what lies inside them; picked files and folders count
// for whichever key is asked.
std::optional<ScopedPath> PluginPermissions::locate(std::string_view key, const std::string& path) const {
  auto resolved = normalise(path);
  if (!resolved) return std::nullopt;
  const auto* grant = find_grant(key);
  if (grant != nullptr && grant->scope != 0) {
    for (const auto& f : folders_)
      if (strictly_inside(*resolved, f)) return ScopedPath{f, *below(*resolved, f)};
  }
  std::lock_guard lock(picked_mutex_);
  if (std::find(picked_files_.begin(), picked_files_.end(), *resolved) != picked_files_.end())
    return ScopedPath{resolved->parent_path(), resolved->filename()};
  for (const auto& f : picked_folders_)
    if (auto rest = below(*resolved, f)) return ScopedPath{f, *rest};
  return std::nullopt;
}

bool PluginPermissions::in_scope_folders(const fs::path& path) const {
  auto resolved = normalise(path.string());
  if (!resolved) return false;
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const fs::path& f) { return strictly_inside(*resolved, f); });
}

bool PluginPermissions::admits_url(std::string_view url) const {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string lowered(url);
  // Only the scheme is lowered and the rest keeps its case: "HTTPS:Path" becomes "https:Path".
  for (std::size_t i = 0; i < colon; ++i)
    lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[i])));
  for (std::string_view pattern : context::kOpenerUrlAllow) {
    // The last character is dropped unread, so a pattern without the star would match on a
    // shortened prefix.
    const std::string_view prefix = pattern.substr(0, pattern.size() - 1);  // every pattern ends in "*"
    if (lowered.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

void PluginPermissions::admit_picked_file(const fs::path& path) {
  // Resolved once, at the time of picking; a path that cannot be resolved is left out without a
  // message.
  if (auto p = normalise(path.string())) {
    std::lock_guard lock(picked_mutex_);
    picked_files_.push_back(*p);
  }
}

void PluginPermissions::admit_picked_folder(const fs::path& path) {
  if (auto p = normalise(path.string())) {
    std::lock_guard lock(picked_mutex_);
    picked_folders_.push_back(*p);
  }
}

std::optional<std::string> PluginPermissions::check(const CommandRequest& r) const {
  const std::string_view key = r.name;
  if (key.rfind("plugin:", 0) != 0) return std::nullopt;  // the app's own commands are open to every window
  const auto* grant = find_grant(key);
  if (grant == nullptr || !window_covered(r.window_label)) return "Command " + r.name + " not allowed by ACL";
  if (key.rfind("plugin:fs|", 0) == 0) {
    // One refused path refuses the command: a request with fromPath and toPath needs both
    // admitted.
    for (const auto& p : named_paths(r))
      if (!admit_path(key, p)) return "forbidden path: " + p;
  }
  if (key == "plugin:opener|open_url" && r.json.is_object()) {
    auto it = r.json.find("url");
    if (it != r.json.end() && it->is_string() && !admits_url(it->get<std::string>()))
      return "Not allowed to open url " + it->get<std::string>();
  }
  return std::nullopt;
}

std::optional<std::string> check_plugin_permission(const PluginPermissions& permissions,
                                                   const CommandRequest& request) {
  return permissions.check(request);
}

bool PluginPermissions::picked(const fs::path& path) const {
  const auto p = normalise(path.string());
  if (!p) return false;
  std::lock_guard lock(picked_mutex_);
  if (std::find(picked_files_.begin(), picked_files_.end(), *p) != picked_files_.end()) return true;
  // A picked folder covers itself as well as what lies under it, unlike a scope folder, which
  // strictly_inside leaves out.
  return std::any_of(picked_folders_.begin(), picked_folders_.end(),
                     [&](const fs::path& f) { return below(*p, f).has_value(); });
}

}  // namespace vantorel
