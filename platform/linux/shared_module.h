#pragma once
// The program's own libraries that are loaded the first time they are needed, so that start-up
// maps only what the launcher uses. A module lies beside the executable as lib<name>.so and hands
// out one table of functions through an extern "C" entry; it stays loaded until the process ends.
#include <stdexcept>
#include <string>

namespace vantorel::platform {

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The table `entry` returns in module `file`, loading it on the first call (from the executable's
// folder, else through the loader's search path). Thread-safe. Throws ModuleError with the
// loader's text when the module or its entry cannot be found.
const void* module_table(const std::string& file, const char* entry);

template <class Table>
const Table& module_table(const std::string& file, const char* entry) {
  return *static_cast<const Table*>(module_table(file, entry));
}

}  // namespace vantorel::platform
