/*
 * Orders strings without regard to case, so "Accept" and "accept" are one key.
 */
#include "platform/transport.h"

#include <strings.h>

namespace vantorel::platform {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

}  // namespace vantorel::platform
