#include "platform/linux/shared_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace vantorel::platform {
namespace {

struct Loaded {
  std::mutex mutex;
  std::map<std::string, const void*, std::less<>> tables;  // by file and entry
};

Loaded& loaded() {
  static Loaded state;
  return state;
}

std::string dl_text(const char* fallback) {
  const char* text = ::dlerror();
  return text ? text : fallback;
}

void* open_module(const std::string& file, std::string& error) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // RTLD_LOCAL: the module's libraries never stand in for the program's own symbols.
  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
  if (!ec) {
    const std::filesystem::path beside = exe.parent_path() / file;
    if (std::filesystem::exists(beside, ec)) {
      if (void* handle = ::dlopen(beside.c_str(), kFlags)) return handle;
      error = dl_text("cannot load the module");
      return nullptr;
    }
  }
  if (void* handle = ::dlopen(file.c_str(), kFlags)) return handle;
  error = dl_text("cannot load the module");
  return nullptr;
}

}  // namespace

const void* module_table(const std::string& file, const char* entry) {
  const std::string key = file + '\n' + entry;
  Loaded& state = loaded();
  {
    std::lock_guard lock(state.mutex);
    if (auto it = state.tables.find(key); it != state.tables.end()) return it->second;
  }
  // Loading runs the module's constructors and may take a while: two first callers may both load,
  // and the loader hands both the same module.
  std::string error;
  void* handle = open_module(file, error);
  if (!handle) throw ModuleError("Cannot load " + file + ": " + error);
  ::dlerror();
  auto* get = reinterpret_cast<const void* (*)()>(::dlsym(handle, entry));
  if (!get) throw ModuleError("Cannot load " + file + ": " + dl_text("no entry"));
  const void* table = get();
  if (!table) throw ModuleError("Cannot load " + file + ": its entry gave no table");
  std::lock_guard lock(state.mutex);
  return state.tables.emplace(key, table).first->second;
}

}  // namespace vantorel::platform
