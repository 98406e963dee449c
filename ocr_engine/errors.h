// The one error type of the OCR engine. A value names what went wrong by its kind, carries
// the facts of that kind, renders itself as one line, and may own the lower layer's error as
// its cause. Only the line leaves the engine; causes are kept for diagnosis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace vantorel::ocr {

// Any error that can stand as the cause of another: its own text, its own cause.
class ErrorCause {
 public:
  virtual ~ErrorCause() = default;
  virtual std::string text() const = 0;
  virtual const ErrorCause* cause() const { return nullptr; }
  virtual std::string describe() const { return text(); }
};

using Cause = std::unique_ptr<ErrorCause>;

// A lower layer's error reduced to its message (runtime status, decoder or array errors).
class PlainError final : public ErrorCause {
 public:
  explicit PlainError(std::string message, Cause cause = nullptr)
      : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string text() const override { return message_; }
  const ErrorCause* cause() const override { return cause_.get(); }
  std::string describe() const override;

 private:
  std::string message_;
  Cause cause_;
};

// A file-system error: an error code and the path it concerned.
class IoError final : public ErrorCause {
 public:
  explicit IoError(std::error_code code) : code_(code) {}
  std::string text() const override { return code_.message(); }
  std::error_code code() const { return code_; }
  std::string describe() const override;

 private:
  std::error_code code_;
};

Cause make_cause(std::string message, Cause cause = nullptr);

enum class PipelineStage : std::uint8_t {
  TensorOperation = 0,
  Normalization = 1,
  Resize = 2,
  ImageProcessing = 3,
  BatchProcessing = 4,
  PostProcessing = 5,
  PipelineExecution = 6,
  AdapterExecution = 7,
  Generic = 8,
};

std::string_view display_name(PipelineStage stage);

using Shape = std::vector<std::size_t>;

// "[1, 3, 48, 320]"; an empty shape gives "[]".
std::string format_shape(const Shape& shape);

enum class ErrorKind {
  ImageLoad,
  Processing,
  Inference,
  ModelInference,
  InvalidInput,
  ConfigError,
  BufferTooSmall,
  Session,
  TensorOperation,
  Tensor,
  Io,
  ModelLoad,
};

class OcrEngineError final : public ErrorCause {
 public:
  struct ImageLoad {
    Cause image_error;
  };
  struct Processing {
    PipelineStage kind;
    std::string context;
    Cause source;
  };
  struct Inference {
    std::string model_name;
    std::string context;
    Cause source;
  };
  struct ModelInference {
    std::string model_name;
    std::string operation;
    std::size_t batch_index;
    Shape input_shape;
    std::string context;
    Cause source;
  };
  struct InvalidInput {
    std::string message;
  };
  struct ConfigError {
    std::string message;
  };
  struct BufferTooSmall {
    std::size_t expected;
    std::size_t actual;
  };
  struct Session {
    Cause runtime_error;
  };
  struct TensorOperation {
    std::string operation;
    Shape expected_shape;
    Shape actual_shape;
    std::string context;
    Cause source;
  };
  struct Tensor {
    Cause shape_error;
  };
  struct Io {
    Cause io_error;
  };
  struct ModelLoad {
    std::string model_path;
    std::string reason;
    std::string suggestion;
    Cause source;
  };

  using Detail = std::variant<ImageLoad, Processing, Inference, ModelInference, InvalidInput, ConfigError,
                              BufferTooSmall, Session, TensorOperation, Tensor, Io, ModelLoad>;

  explicit OcrEngineError(Detail detail) : detail_(std::move(detail)) {}
  OcrEngineError(OcrEngineError&&) noexcept = default;
  OcrEngineError& operator=(OcrEngineError&&) noexcept = default;

  static OcrEngineError invalid_input(std::string message) { return OcrEngineError(InvalidInput{std::move(message)}); }
  static OcrEngineError config(std::string message) { return OcrEngineError(ConfigError{std::move(message)}); }
  static OcrEngineError processing(PipelineStage stage, std::string context, Cause source = nullptr) {
    return OcrEngineError(Processing{stage, std::move(context), std::move(source)});
  }
  static OcrEngineError inference(std::string model_name, std::string context, Cause source = nullptr) {
    return OcrEngineError(Inference{std::move(model_name), std::move(context), std::move(source)});
  }
  static OcrEngineError session(Cause runtime_error) { return OcrEngineError(Session{std::move(runtime_error)}); }
  static OcrEngineError io(std::error_code code) { return OcrEngineError(Io{std::make_unique<IoError>(code)}); }
  // The model-load error of session creation; an empty suggestion adds nothing to the text.
  static OcrEngineError model_load(std::string model_path, std::string_view suggestion, Cause source);

  ErrorKind kind() const { return static_cast<ErrorKind>(detail_.index()); }
  const Detail& detail() const { return detail_; }

  std::string text() const override;
  const ErrorCause* cause() const override;
  std::string describe() const override;

 private:
  Detail detail_;
};

std::unique_ptr<OcrEngineError> boxed(OcrEngineError error);

}  // namespace vantorel::ocr
