#pragma once
// Text recognition as the app runs it: the engine and its libraries (ONNX Runtime, OpenCV,
// Clipper) live in the module libvantorel-ocr.so, loaded on the first recognition; the command
// reaches it through an OcrRunner, and tests run ocr_worker in their own process.
#include <functional>
#include <string_view>

#include "src/ocr/ocr_worker.h"

namespace vantorel::ocr {

// What the module hands out.
struct OcrModule {
  OcrOutcome (*run)(const ResourceDirectory& resources, std::string_view data_url, const PartialRegions* on_partial);
};

inline constexpr const char* kOcrModuleFile = "libvantorel-ocr.so";
inline constexpr const char* kOcrModuleEntry = "vantorel_ocr_module";

// One recognition: ocr_worker's contract. It may throw; the command answers with the text.
// `on_partial` may be null.
using OcrRunner = std::function<OcrOutcome(const ResourceDirectory& resources, std::string_view data_url,
                                           const PartialRegions* on_partial)>;

}  // namespace vantorel::ocr
