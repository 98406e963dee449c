#pragma once
// Building log and error texts from pieces (the compiler here has no std::format).
#include <sstream>
#include <string>

namespace vantorel::capture {

template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream s;
  s.setf(std::ios::boolalpha);
  (s << ... << parts);
  return s.str();
}

}  // namespace vantorel::capture
