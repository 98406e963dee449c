/*
 * Converts a matrix to packed 8-bit RGB in two steps, samples first and channels second, so the
 * channel step only meets bytes.
 */
#include "ocr_engine/image/rgb_image.h"

#include <opencv2/imgproc.hpp>

namespace vantorel::ocr {

RgbImage to_rgb8(const cv::Mat& image) {
  if (image.type() == CV_8UC3) return packed(image);
  cv::Mat bytes;
  switch (image.depth()) {
    case CV_8U:
      bytes = image;
      break;
    case CV_16U:
      // 65535 / 257 is exactly 255, so the full 16-bit range fills the byte range.
      image.convertTo(bytes, CV_8U, 1.0 / 257.0);
      break;
    case CV_32F:
    case CV_64F:
      image.convertTo(bytes, CV_8U, 255.0);
      break;
    default:
      image.convertTo(bytes, CV_8U);
      break;
  }
  cv::Mat rgb;
  switch (bytes.channels()) {
    case 1:
      cv::cvtColor(bytes, rgb, cv::COLOR_GRAY2RGB);
      break;
    case 4:
      cv::cvtColor(bytes, rgb, cv::COLOR_RGBA2RGB);
      break;
    case 3:
      rgb = bytes;
      break;
    default: {
      // Two channels become three by repeating the second; of five or more, the first three are
      // kept.
      std::vector<cv::Mat> planes;
      cv::split(bytes, planes);
      while (planes.size() < 3) planes.push_back(planes.back());
      planes.resize(3);
      cv::merge(planes, rgb);
    }
  }
  return packed(rgb);
}

RgbImage packed(const RgbImage& image) { return image.isContinuous() ? image : image.clone(); }

}  // namespace vantorel::ocr
