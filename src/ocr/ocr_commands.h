#pragma once
// run_ocr_on_image: one image from the front end, read on the blocking pool.
#include <string>

#include <nlohmann/json.hpp>

#include "src/core/command.h"
#include "src/ocr/ocr_module.h"

namespace vantorel::ocr {

struct RunOcrRequest {
  std::string data_url;
  // The page's name for this call, given back with the lines read before the answer; without
  // one nothing is sent before the answer.
  std::string stream;
};

// Longest stream name taken; a longer one is refused.
inline constexpr std::size_t kMaxStreamName = 64;

// From {"dataUrl": …, "stream": …} or ["…"]; throws ArgMismatch.
RunOcrRequest read_run_ocr_request(const nlohmann::json& value);

}  // namespace vantorel::ocr

namespace vantorel {

// `resources` finds the folder the models are delivered in; `run` recognises one image (the app's
// loads the OCR module, tests may run ocr_worker itself).
void register_ocr_commands(CommandRegistry& registry, ocr::ResourceDirectory resources, ocr::OcrRunner run);

}  // namespace vantorel
