#pragma once
// Shared helpers of the back-end OCR tests: rendered images as data URLs, resource folders.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vantorel::ocr::test {

// Black text on white in the given font (a path below /usr/share/fonts/truetype), BGR.
cv::Mat render_text(int width, int height, const std::vector<std::string>& lines, int pixel_height = 22,
                    const std::string& font = "dejavu/DejaVuSans.ttf", int line_step = 40);

// "data:<media>;base64,<bytes>" of the image encoded as ".png" or ".jpg".
std::string data_url_of(const cv::Mat& bgr, const std::string& extension = ".png",
                        const std::string& media = "image/png");
std::string data_url_of_bytes(const std::vector<std::uint8_t>& bytes, const std::string& media = "image/png");

// A fresh folder, removed with everything in it by the destructor.
class TempFolder {
 public:
  const std::string& path() const { return path_; }
  // Links the shipped model file `name` to <folder>/<sub>/name.
  void link_resource(const std::string& name, const std::string& sub = "ocr") const;
  std::vector<std::string> entries() const;

 private:
  vantorel::testing::TempDir dir_{"vantorel-ocr-test"};
  std::string path_ = dir_.str();
};

}  // namespace vantorel::ocr::test
