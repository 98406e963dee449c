#pragma once
// The body of one run_ocr_on_image call: the process-wide engine, built once from the model
// files in the resource folder, and one image read from a data URL into an OcrResponse.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ocr_engine/pipeline_builder.h"
#include "src/ocr/ocr_response.h"

namespace vantorel::ocr {

inline constexpr const char* kDetectionModelFile = "pp-ocrv4_mobile_det.onnx";
inline constexpr const char* kRecognitionModelFile = "en_pp-ocrv4_mobile_rec.onnx";
inline constexpr const char* kDictionaryFile = "en_dict.txt";

// The application's resource folder; nullopt with `error` set when it cannot be found.
using ResourceDirectory = std::function<std::optional<std::string>(std::string& error)>;

struct ResolvedResource {
  std::string path;
  std::string error;  // set when the file was not found
};
// Looks in <dir>/ocr, then <dir>/resources/ocr, then <dir> itself.
ResolvedResource resolve_ocr_resource(const ResourceDirectory& resources, const std::string& name);

// The engine shared by every call. Calls wait for each other here; a call that fails, even by
// an exception, leaves the runtime usable for the next one, and a failed build is retried.
class OcrRuntime {
 public:
  // Builds the pipeline unless one is held; "" on success, else the error text.
  std::string ensure_built(const ResourceDirectory& resources);

  // Runs `body` on the held pipeline under the lock; false when none is held.
  bool with_pipeline(const std::function<void(const OcrPipeline&)>& body);

  std::size_t builds() const { return builds_; }

 private:
  std::mutex mutex_;
  std::unique_ptr<OcrPipeline> pipeline_;
  std::size_t builds_ = 0;
};

OcrRuntime& ocr_runtime();

struct OcrOutcome {
  std::optional<OcrResponse> response;
  std::string error;  // set when response is empty
};

OcrOutcome ocr_worker(const ResourceDirectory& resources, std::string_view data_url,
                      OcrRuntime& runtime = ocr_runtime());

}  // namespace vantorel::ocr
