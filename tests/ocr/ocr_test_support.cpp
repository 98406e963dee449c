/*
 * Draws text into images, wraps encoded images as data URLs and fills temporary folders with links
 * to the model files. Together these let a test choose both the picture a worker receives and the
 * resources it can find.
 */
#include "tests/ocr/ocr_test_support.h"

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <filesystem>

#include "src/core/base64.h"

namespace vantorel::ocr::test {

namespace fs = std::filesystem;

cv::Mat render_text(int width, int height, const std::vector<std::string>& lines, int pixel_height,
                    const std::string& font, int line_step) {
  cv::Mat canvas(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
  auto ft = cv::freetype::createFreeType2();
  ft->loadFontData(std::string(VANTOREL_TEST_FONT_DIR) + "/" + font, 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // With 22-pixel text and a step of 40, the first two lines are placed at y = 42 and y = 82.
    ft->putText(canvas, lines[i], {20, 20 + pixel_height + static_cast<int>(i) * line_step}, pixel_height,
                cv::Scalar(20, 20, 20), -1, cv::LINE_AA, true);
  }
  return canvas;
}

std::string data_url_of_bytes(const std::vector<std::uint8_t>& bytes, const std::string& media) {
  return "data:" + media + ";base64," + vantorel::base64_encode(bytes);
}

// The media type is not derived from the extension, so a test can label a JPEG as PNG.
std::string data_url_of(const cv::Mat& bgr, const std::string& extension, const std::string& media) {
  std::vector<std::uint8_t> bytes;
  cv::imencode(extension, bgr, bytes);
  return data_url_of_bytes(bytes, media);
}

void TempFolder::link_resource(const std::string& name, const std::string& sub) const {
  const fs::path folder = sub.empty() ? fs::path(path_) : fs::path(path_) / sub;
  fs::create_directories(folder);
  // Throws if the name already exists there, so a test must remove its own file first.
  fs::create_symlink(fs::path(VANTOREL_OCR_RESOURCE_DIR) / name, folder / name);
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace vantorel::ocr::test
