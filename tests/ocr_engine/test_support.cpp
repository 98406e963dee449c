/*
 * Locates the OCR resources, generates small ONNX models, draws text images and compares strings
 * for the engine tests. The model and dictionary paths all go through resource, which prefixes a
 * folder fixed at build time. The helpers can be called in any order; the only state kept between
 * calls is the folder that synthetic_model fills on its first use.
 */
#include "test_support.h"

#include "ocr_engine/pipeline/app_settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace vantorel::ocr::test {

TextDetectionOptions worker_detection() { return application_detection_options(); }

std::string resource(const std::string& name) { return std::string(VANTOREL_OCR_RESOURCE_DIR) + "/" + name; }
std::string detection_model() { return resource("pp-ocrv4_mobile_det.onnx"); }
std::string recognition_model() { return resource("en_pp-ocrv4_mobile_rec.onnx"); }
std::string dictionary() { return resource("en_dict.txt"); }

std::string synthetic_model(const std::string& name) {
  static std::once_flag once;
  static std::optional<vantorel::testing::TempDir> dir;  // removed when the process ends
  static std::string folder;
  // Concurrent first callers wait here until the script has finished. A failed run is not
  // repeated: the folder stays empty, and each later call reports the failure again.
  std::call_once(once, [] {
    dir.emplace("vantorel-ocr-models");
    folder = dir->str();
    const std::string command =
        std::string(VANTOREL_PYTHON) + " " + VANTOREL_OCR_TEST_DIR + "/make_models.py " + folder;
    if (std::system(command.c_str()) != 0) folder.clear();
  });
  if (folder.empty()) ADD_FAILURE() << "make_models.py failed (python3-onnx missing?)";
  return folder + "/" + name;
}

RgbImage render_lines(int width, int height, const std::vector<RenderedLine>& lines, cv::Scalar background) {
  cv::Mat canvas(height, width, CV_8UC3, background);
  auto ft = cv::freetype::createFreeType2();
  ft->loadFontData(VANTOREL_TEST_FONT, 0);
  for (const RenderedLine& line : lines) {
    // Thickness -1 fills the glyphs, and the final true makes y the bottom of the text instead of
    // its top.
    ft->putText(canvas, line.text, cv::Point(line.x, line.baseline), line.height, line.colour, -1, cv::LINE_AA, true);
  }
  return canvas;  // colours given as RGB
}

std::string fold(const std::string& text) {
  std::string out;
  // The unsigned type matters: isspace and tolower are undefined for negative values, which bytes
  // above 127 can give as plain char.
  for (unsigned char c : text) {
    if (!std::isspace(c)) out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

std::size_t edit_distance(const std::string& a, const std::string& b) {
  // One row stands for the whole table: after round i, row[j] is the distance between the first i
  // characters of a and the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      // The three choices are deletion, insertion and substitution. For "ab" against "b" the row
      // goes from 0,1 to 1,1 to 2,1, so the distance is 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

TempFile::TempFile(const std::string& bytes) {
  char pattern[] = "/tmp/vantorel-ocr-XXXXXX";
  // mkstemp creates the file and writes its unique name into the array, so the path may be copied
  // only afterwards.
  const int fd = ::mkstemp(pattern);
  path_ = pattern;
  ::close(fd);
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // the constructor returns.
  std::ofstream(path_, std::ios::binary) << bytes;
}

TempFile::~TempFile() { std::filesystem::remove(path_); }

}  // namespace vantorel::ocr::test
