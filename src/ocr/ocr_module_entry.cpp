// The entry of libvantorel-ocr.so (src/ocr/ocr_module.h).
#include "src/ocr/ocr_module.h"

namespace {

vantorel::ocr::OcrOutcome run(const vantorel::ocr::ResourceDirectory& resources, std::string_view data_url,
                              const vantorel::ocr::PartialRegions* on_partial) {
  // The runtime is named because on_partial comes after it in the parameter list.
  return vantorel::ocr::ocr_worker(resources, data_url, vantorel::ocr::ocr_runtime(), on_partial);
}

}  // namespace

// C linkage keeps the symbol name unmangled for lookup by name, and the static table outlives the
// call.
extern "C" __attribute__((visibility("default"))) const vantorel::ocr::OcrModule* vantorel_ocr_module() {
  static const vantorel::ocr::OcrModule table{run};
  return &table;
}
