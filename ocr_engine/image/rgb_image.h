// Images as the engine holds them: 8-bit RGB (channel order red, green, blue) in a continuous
// OpenCV matrix, shared read-only between the stages through a reference-counted handle.
#pragma once

#include <opencv2/core.hpp>

#include <memory>

namespace vantorel::ocr {

using RgbImage = cv::Mat;  // CV_8UC3, red first, rows packed
using SharedRgbImage = std::shared_ptr<const RgbImage>;

inline SharedRgbImage share(RgbImage image) { return std::make_shared<const RgbImage>(std::move(image)); }

// Any pixel format as 8-bit RGB: grey is spread to three channels, alpha is dropped, wider
// sample types are scaled to 0..255. An 8-bit RGB image is returned as it is.
RgbImage to_rgb8(const cv::Mat& image);

// A packed copy when the rows are not continuous; the image itself otherwise.
RgbImage packed(const RgbImage& image);

}  // namespace vantorel::ocr
