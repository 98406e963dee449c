#pragma once
// The body of one run_ocr_on_image call: the process-wide engine, built once from the model
// files in the resource folder, and one image read from a data URL into an OcrResponse.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "ocr_engine/pipeline/pipeline_builder.h"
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

// The models hold about half a gigabyte; a person who captured once should not pay that for the
// rest of the session, so the engine goes after this long without a call and the next call
// builds it again.
inline constexpr std::chrono::milliseconds kQuietRelease = std::chrono::minutes(1);

// The engine shared by every call. Calls wait for each other here; a call that fails, even by
// an exception, leaves the runtime usable for the next one, and a failed build is retried.
class OcrRuntime {
 public:
  explicit OcrRuntime(std::chrono::milliseconds quiet_release = kQuietRelease) : quiet_release_(quiet_release) {}
  ~OcrRuntime();
  OcrRuntime(const OcrRuntime&) = delete;
  OcrRuntime& operator=(const OcrRuntime&) = delete;

  // Builds the pipeline unless one is held; "" on success, else the error text.
  std::string ensure_built(const ResourceDirectory& resources);

  // Runs `body` on the held pipeline under the lock; false when none is held.
  bool with_pipeline(const std::function<void(const OcrPipeline&)>& body);

  std::size_t builds() const { return builds_; }
  std::size_t releases() const { return releases_; }

 private:
  // Drops the pipeline once no call has used it for quiet_release_.
  void watch();

  const std::chrono::milliseconds quiet_release_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<OcrPipeline> pipeline_;
  std::chrono::steady_clock::time_point last_use_;
  std::atomic<std::size_t> builds_ = 0;
  std::atomic<std::size_t> releases_ = 0;
  bool stopping_ = false;
  std::thread watcher_;
};

OcrRuntime& ocr_runtime();

struct OcrOutcome {
  std::optional<OcrResponse> response;
  std::string error;  // set when response is empty
};

// The regions of the image read so far, heard while the rest is still being read; the answer
// holds them all again. Sizes are the image's, regions as in the answer but without ids.
using PartialRegions = std::function<void(const OcrResponse& partial)>;

OcrOutcome ocr_worker(const ResourceDirectory& resources, std::string_view data_url,
                      OcrRuntime& runtime = ocr_runtime(), const PartialRegions* on_partial = nullptr);

}  // namespace vantorel::ocr
