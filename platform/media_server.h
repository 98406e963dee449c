#pragma once
// The address through which a page loads a local file. WebKitGTK's media player loads nothing from
// a custom scheme, so recordings reach <video> over loopback HTTP; what may be served is decided by
// the caller, never by the request.
#include <filesystem>
#include <optional>
#include <string>

namespace vantorel::platform {

class MediaServer {
 public:
  virtual ~MediaServer() = default;
  // The URL of an absolute file path, or nothing while the server is not running. The URL only
  // addresses the file: whether it is served is decided per request.
  virtual std::optional<std::string> url_for(const std::filesystem::path& path) const = 0;
};

}  // namespace vantorel::platform
