#pragma once
// What travels between a page and the back end: a request by command name and its one reply.
// The shell host builds requests; the command dispatcher answers them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel::platform {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct CommandRequest {
  std::string name;
  nlohmann::json json;            // the argument object; null for a raw body
  std::vector<std::uint8_t> raw;  // the raw body
  bool is_raw = false;
  std::map<std::string, std::string, CaseInsensitiveLess> headers;
  std::string window_label;  // from the host's own map of web views
};

// Success carries the JSON text of the result; failure the plain error text.
struct CommandReply {
  bool ok = false;
  std::string body;
};
using Responder = std::function<void(CommandReply)>;

}  // namespace vantorel::platform
