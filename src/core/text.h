#pragma once
// Text helpers: building log and error texts from pieces (the compiler here has no std::format),
// and making outside bytes safe to send as JSON text.
#include <sstream>
#include <string>
#include <string_view>

namespace vantorel {

template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream s;
  s.setf(std::ios::boolalpha);
  (s << ... << parts);
  return s.str();
}

// The text unchanged when it is valid UTF-8; else each byte that is not part of a valid sequence
// becomes U+FFFD, so the reader sees that something could not be shown.
std::string utf8_or_replaced(std::string_view text);

// True when the text holds a NUL: such a text cannot name a file or address, and the part before
// the NUL must never be taken for the whole.
inline bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace vantorel
