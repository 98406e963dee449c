#pragma once
// The pointer of the X display ($DISPLAY) through XFixes. The connection is opened on first use,
// on the thread that uses the source.
#include <memory>

#include "platform/pointer_source.h"

namespace vantorel::platform {

std::unique_ptr<PointerSource> make_x11_pointer_source();

}  // namespace vantorel::platform
