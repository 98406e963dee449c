#pragma once
// A screen whose grabs leave out the windows excluded from capture: those that meet the grabbed
// rectangle are taken off the screen for the grab and put back right after, also when it fails.
#include <memory>

#include "platform/capture_exclusion.h"
#include "platform/screen_source.h"

namespace vantorel::capture {

// `exclusion` must outlive every grab made through the result.
std::shared_ptr<platform::ScreenSource> excluding_windows(std::shared_ptr<platform::ScreenSource> screen,
                                                          platform::CaptureExclusion& exclusion);

}  // namespace vantorel::capture
