#pragma once
// What the recording and annotation windows have in common besides their preset
// (platform::WindowOptions::floating): they are placed in physical pixels.
#include <string>

#include "platform/window_host.h"

namespace vantorel {

// The window's scale factor, 1 when it cannot be read: window positions and sizes are logical.
double scale_of(platform::WindowHost& w, const std::string& label);

}  // namespace vantorel
