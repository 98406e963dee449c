// The descriptive record every stage carries.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel::ocr {

enum class StageKind : std::uint8_t {
  TextDetection = 0,
  TextRecognition = 1,
  DocumentOrientation = 2,
  TextLineOrientation = 3,
  DocumentRectification = 4,
};

struct StageInfo {
  std::string name;
  std::string description;
  StageKind kind = StageKind::TextDetection;
};

}  // namespace vantorel::ocr
