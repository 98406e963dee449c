#pragma once
// run_ocr_on_image: one image from the front end, read on the blocking pool.
#include <string>

#include <nlohmann/json.hpp>

#include "src/lib/command.h"
#include "src/ocr/ocr_module.h"

namespace vantorel::ocr {

// The request's data URL, from {"dataUrl": …} or ["…"]; throws ArgMismatch.
std::string read_run_ocr_request(const nlohmann::json& value);

}  // namespace vantorel::ocr

namespace vantorel {

// `resources` finds the folder the models are delivered in; `run` recognises one image (the app's
// loads the OCR module, tests may run ocr_worker itself).
void register_ocr_commands(CommandRegistry& registry, ocr::ResourceDirectory resources, ocr::OcrRunner run);

}  // namespace vantorel
