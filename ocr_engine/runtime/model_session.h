// Opening ONNX model files as sessions and running them with one named float input.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ocr_engine/result.h"
#include "ocr_engine/runtime/large_buffer.h"
#include "ocr_engine/runtime/ort_runtime.h"
#include "ocr_engine/tensor.h"

namespace vantorel::ocr {

enum class ExecutionProviderKind { Cpu, Cuda, DirectML, OpenVino, TensorRt, CoreMl, WebGpu };

struct ModelSessionOptions {
  std::optional<unsigned> intra_op_threads;
  std::optional<unsigned> inter_op_threads;
  std::optional<std::vector<ExecutionProviderKind>> execution_providers;
  std::optional<unsigned> log_severity;
  std::optional<std::int32_t> log_verbosity;
  std::optional<std::map<std::string, std::string>> config_entries;
  std::optional<bool> parallel_execution;
  std::optional<bool> memory_pattern;
  std::optional<std::uint8_t> graph_optimization_level;  // 0 to 4
  // Independent sessions of the same model, so that runs can go side by side; runs take
  // them in turn. Unset means one.
  std::optional<unsigned> parallel_sessions;
};

// One runtime session and the lock that serialises its runs. The lock is marked broken for
// good when a holder leaves by an exception.
class GuardedSession {
 public:
  GuardedSession(ort::SessionPtr session, std::vector<std::string> output_names)
      : session_(std::move(session)), output_names_(std::move(output_names)) {}

  // Runs body under the lock; nullopt when the lock is broken.
  template <class Body>
  auto locked(Body&& body) -> std::optional<decltype(body(std::declval<ort::OrtSession*>()))> {
    std::lock_guard lock(mutex_);
    if (broken_) return std::nullopt;
    BreakOnUnwind guard{broken_};
    Busy busy{busy_};
    return body(session_.get());
  }

  // A hint only: a run may start between this answer and the caller's lock.
  bool busy() const { return busy_.load(std::memory_order_relaxed); }

  const std::vector<std::string>& output_names() const { return output_names_; }

 private:
  struct BreakOnUnwind {
    bool& broken;
    int exceptions = std::uncaught_exceptions();
    ~BreakOnUnwind() {
      if (std::uncaught_exceptions() > exceptions) broken = true;
    }
  };
  struct Busy {
    std::atomic<bool>& flag;
    explicit Busy(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_relaxed); }
    ~Busy() { flag.store(false, std::memory_order_relaxed); }
  };
  std::mutex mutex_;
  std::atomic<bool> busy_{false};
  bool broken_ = false;
  ort::SessionPtr session_;
  std::vector<std::string> output_names_;
};

struct ModelSession {
  std::vector<std::unique_ptr<GuardedSession>> sessions;
  std::string input_name;
  std::string model_path;
  std::string model_name;
  std::unique_ptr<std::atomic<std::uint64_t>> call_counter = std::make_unique<std::atomic<std::uint64_t>>(0);
};

// A float32 view of 2, 3 or 4 dimensions; strides are in elements.
struct ModelInput {
  const float* data = nullptr;
  std::vector<std::size_t> dims;
  std::vector<std::ptrdiff_t> strides;

  static ModelInput contiguous(const float* data, std::vector<std::size_t> dims);
};

enum class ElementKind { Float32, Int64 };

struct ModelOutput {
  std::string name;
  ElementKind kind = ElementKind::Float32;
  std::vector<std::int64_t> shape;
  std::variant<std::vector<float>, std::vector<std::int64_t>> data;
};

struct FirstOutput {
  std::vector<std::int64_t> shape;
  FloatBuffer data;
};

inline constexpr const char* kDefaultInputName = "x";
inline constexpr const char* kDefaultModelName = "unknown_model";

Result<ModelSession> open_model_session(const std::string& model_path,
                                        const std::optional<ModelSessionOptions>& options = std::nullopt,
                                        const std::optional<std::string>& model_name = std::nullopt,
                                        const std::optional<std::string>& input_name = std::nullopt);

Result<std::vector<ModelOutput>> run_inference(const ModelSession& session, const ModelInput& input);
Result<FirstOutput> run_inference_first_output(const ModelSession& session, const ModelInput& input);
Result<ort::ValuePtr> make_input_tensor(const ModelInput& input);
Result<Array4f> output_to_array4(ModelOutput output);
// A stage's normalised batch through its model. A failed run is an inference error of
// `model_name` naming the batch's shape; an answer without outputs is invalid input.
Result<std::vector<ModelOutput>> run_stage_batch(const ModelSession& session, const Array4f& batch,
                                                 const std::string& model_name);
// The same for stages that read their first output as a 4D array.
Result<Array4f> run_stage_batch_array4(const ModelSession& session, const Array4f& batch,
                                       const std::string& model_name);
void ensure_cuda_launch_blocking();

}  // namespace vantorel::ocr
