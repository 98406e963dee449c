// Reading an image file into the engine's 8-bit RGB form.
#pragma once

#include <string>

#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/result.h"

namespace vantorel::ocr {

// The format is taken from the content. An orientation tag is not applied, so the pixels keep
// the size the header states. Failure is an ImageLoad error.
Result<RgbImage> load_rgb_image(const std::string& path);

}  // namespace vantorel::ocr
