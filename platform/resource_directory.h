#pragma once
// The folder the application's resource files are delivered in.
#include <optional>
#include <string>

namespace vantorel::platform {

// On Linux the folder of the running executable; nullopt with `error` set when it cannot be read.
std::optional<std::string> resource_directory(std::string& error);

}  // namespace vantorel::platform
