#pragma once
// What the recording and annotation windows have in common: built hidden without a frame, on top
// and off the task bar, and placed in physical pixels.
#include <string>

#include "platform/window_host.h"

namespace vantorel::video_recorder {

// `takes_keys`: whether X may give the window the keyboard focus.
platform::WindowOptions floating_window(const std::string& url, const std::string& title, bool transparent,
                                        bool takes_keys);

// The window's scale factor, 1 when it cannot be read: window positions and sizes are logical.
double scale_of(platform::WindowHost& w, const std::string& label);

}  // namespace vantorel::video_recorder
