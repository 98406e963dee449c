// Shared helpers of the OCR engine tests: model paths, synthetic models, rendered text.
#pragma once

#include <string>
#include <vector>

#include "ocr_engine/geometry.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/pipeline/stage_config.h"

namespace vantorel::ocr::test {

std::string resource(const std::string& name);  // resources/ocr/<name>
std::string detection_model();
std::string recognition_model();
std::string dictionary();

// The detection options the application's worker gives the builder (application_detection_options).
TextDetectionOptions worker_detection();

// Small ONNX models written by make_models.py into a temporary folder, once per process.
std::string synthetic_model(const std::string& name);

// A white image with black text lines drawn in DejaVu Sans.
struct RenderedLine {
  std::string text;
  int x = 0;
  int baseline = 0;
  int height = 0;  // font height in pixels
  cv::Scalar colour{0, 0, 0};
};
RgbImage render_lines(int width, int height, const std::vector<RenderedLine>& lines,
                      cv::Scalar background = {255, 255, 255});

// Case-folded, spaces removed.
std::string fold(const std::string& text);
std::size_t edit_distance(const std::string& a, const std::string& b);

// A temporary file with the given bytes; removed by the destructor.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vantorel::ocr::test
