/*
 * Decodes an image file into 8-bit RGB, or gives an ImageLoad error when decoding throws.
 */
#include "ocr_engine/image/image_file.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vantorel::ocr {

Result<RgbImage> load_rgb_image(const std::string& path) {
  cv::Mat bgr;
  try {
    bgr = cv::imread(path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception& e) {
    return OcrEngineError(OcrEngineError::ImageLoad{make_cause(e.what())});
  }
  // imread reports a missing or undecodable file by an empty matrix, not by an exception.
  if (bgr.empty()) return OcrEngineError(OcrEngineError::ImageLoad{make_cause("the image could not be decoded")});
  RgbImage rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return rgb;
}

}  // namespace vantorel::ocr
