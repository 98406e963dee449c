/*
 * Turns the engine's errors into text and links them to what caused them. An error holds one of
 * several detail types, and each operation visits that detail with one handler per type. There are
 * two renderings: a one-line message for the error itself, and a structured dump that descends
 * through the nested causes. A reader who wants messages for the whole chain prints one error's
 * text and then follows its cause until null.
 */
#include "ocr_engine/errors.h"

#include <sstream>

namespace vantorel::ocr {
namespace {

// Merges several lambdas into one callable so that std::visit picks the handler by type. None of
// the visits below has a catch-all, so a new detail type fails to compile until each of them
// handles it.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets the lambda types, which cannot be spelled out, be deduced from the braces.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Calls the cause's own describe, so a chain unfolds recursively until a null cause prints None.
std::string describe_cause(const Cause& cause) { return cause ? "Some(" + cause->describe() + ")" : "None"; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Message "a" caused by message "b" gives: Error { message: "a", cause: Some(Error { message: "b",
// cause: None }) }.
std::string PlainError::describe() const {
  return "Error { message: " + quoted(message_) + ", cause: " + describe_cause(cause_) + " }";
}

std::string IoError::describe() const {
  return "Os { code: " + std::to_string(code_.value()) + ", message: " + quoted(code_.message()) + " }";
}

// Takes ownership of the given cause, so a chain is built from the innermost error outward; a null
// cause ends it.
Cause make_cause(std::string message, Cause cause) {
  return std::make_unique<PlainError>(std::move(message), std::move(cause));
}

std::string_view display_name(PipelineStage stage) {
  // There is no default label, so compilers can warn when an enumerator is missing; the return
  // after the switch covers values outside the enumeration. The views refer to string literals and
  // stay valid for the whole program.
  switch (stage) {
    case PipelineStage::TensorOperation:
      return "tensor operation";
    case PipelineStage::Normalization:
      return "normalization";
    case PipelineStage::Resize:
      return "resize";
    case PipelineStage::ImageProcessing:
      return "image processing";
    case PipelineStage::BatchProcessing:
      return "batch processing";
    case PipelineStage::PostProcessing:
      return "post-processing";
    case PipelineStage::PipelineExecution:
      return "pipeline execution";
    case PipelineStage::AdapterExecution:
      return "adapter execution";
    case PipelineStage::Generic:
      return "processing";
  }
  return "processing";
}

// Sizes 1, 3, 640 give "[1, 3, 640]", and an empty shape gives "[]".
std::string format_shape(const Shape& shape) {
  std::string out = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(shape[i]);
  }
  return out + "]";
}

OcrEngineError OcrEngineError::model_load(std::string model_path, std::string_view suggestion, Cause source) {
  std::string suffix;
  // The separator is stored with the suggestion, so the message can append it as it is and shows
  // nothing extra when there is none. The structured dump therefore prints the "; suggested fix: "
  // prefix as part of the field.
  if (!suggestion.empty()) suffix = "; suggested fix: " + std::string(suggestion);
  return OcrEngineError(
      ModelLoad{std::move(model_path), "failed to create ONNX session", std::move(suffix), std::move(source)});
}

// Describes this level and leaves the source to cause(), apart from a session error, which has no
// words of its own and borrows those of its runtime error, or is empty without one. The handlers
// build std::string even from plain literals because std::visit needs one return type from all of
// them.
std::string OcrEngineError::text() const {
  return std::visit(
      Overloaded{
          [](const ImageLoad&) { return std::string("image load"); },
          [](const Processing& e) { return std::string(display_name(e.kind)) + " failed: " + e.context; },
          [](const Inference& e) { return "inference failed in model '" + e.model_name + "': " + e.context; },
          [](const ModelInference& e) {
            // The context is left out of this sentence; it appears in the structured dump.
            return "model '" + e.model_name + "' inference failed: " + e.operation + " on batch[" +
                   std::to_string(e.batch_index) + "] with input shape " + format_shape(e.input_shape);
          },
          [](const InvalidInput& e) { return "invalid input: " + e.message; },
          [](const ConfigError& e) { return "configuration: " + e.message; },
          [](const BufferTooSmall& e) {
            return "buffer too small: expected at least " + std::to_string(e.expected) + " bytes, got " +
                   std::to_string(e.actual) + " bytes";
          },
          [](const Session& e) { return e.runtime_error ? e.runtime_error->text() : std::string(); },
          [](const TensorOperation& e) {
            return "tensor operation '" + e.operation + "' failed: expected shape " + format_shape(e.expected_shape) +
                   ", got " + format_shape(e.actual_shape) + " in " + e.context;
          },
          [](const Tensor&) { return std::string("tensor operation"); },
          [](const Io&) { return std::string("io"); },
          [](const ModelLoad& e) { return "model load failed for '" + e.model_path + "': " + e.reason + e.suggestion; },
      },
      detail_);
}

// The pointer is borrowed from this error and is valid only while the error lives and keeps its
// detail. Null means that nothing lies behind it. The handlers spell out their return type because
// a bare nullptr would otherwise be deduced as a different type from the pointers.
const ErrorCause* OcrEngineError::cause() const {
  return std::visit(
      Overloaded{
          [](const ImageLoad& e) -> const ErrorCause* { return e.image_error.get(); },
          [](const Processing& e) -> const ErrorCause* { return e.source.get(); },
          [](const Inference& e) -> const ErrorCause* { return e.source.get(); },
          [](const ModelInference& e) -> const ErrorCause* { return e.source.get(); },
          [](const InvalidInput&) -> const ErrorCause* { return nullptr; },
          [](const ConfigError&) -> const ErrorCause* { return nullptr; },
          [](const BufferTooSmall&) -> const ErrorCause* { return nullptr; },
          // The runtime error is shown as the text itself; what lies behind it is the cause.
          [](const Session& e) -> const ErrorCause* { return e.runtime_error ? e.runtime_error->cause() : nullptr; },
          [](const TensorOperation& e) -> const ErrorCause* { return e.source.get(); },
          [](const Tensor& e) -> const ErrorCause* { return e.shape_error.get(); },
          [](const Io& e) -> const ErrorCause* { return e.io_error.get(); },
          [](const ModelLoad& e) -> const ErrorCause* { return e.source.get(); },
      },
      detail_);
}

// Unlike cause(), this shows a session's runtime error itself instead of skipping to what lies
// behind it, so no level is lost from the dump.
std::string OcrEngineError::describe() const {
  // For details that merely wrap a cause: the cause stands directly in the parentheses, without
  // the Some( ) that named source fields get, and a null one gives for example "Io(None)".
  auto wrapped = [](const char* name, const Cause& c) {
    return std::string(name) + "(" + (c ? c->describe() : std::string("None")) + ")";
  };
  return std::visit(
      Overloaded{
          [&](const ImageLoad& e) { return wrapped("ImageLoad", e.image_error); },
          [](const Processing& e) {
            // The kind is printed by its display name, such as "adapter execution", and not by the
            // enumerator.
            return "Processing { kind: " + std::string(display_name(e.kind)) + ", context: " + quoted(e.context) +
                   ", source: " + describe_cause(e.source) + " }";
          },
          [](const Inference& e) {
            return "Inference { model_name: " + quoted(e.model_name) + ", context: " + quoted(e.context) +
                   ", source: " + describe_cause(e.source) + " }";
          },
          [](const ModelInference& e) {
            return "ModelInference { model_name: " + quoted(e.model_name) + ", operation: " + quoted(e.operation) +
                   ", batch_index: " + std::to_string(e.batch_index) + ", input_shape: " + format_shape(e.input_shape) +
                   ", context: " + quoted(e.context) + ", source: " + describe_cause(e.source) + " }";
          },
          [](const InvalidInput& e) { return "InvalidInput { message: " + quoted(e.message) + " }"; },
          [](const ConfigError& e) { return "ConfigError { message: " + quoted(e.message) + " }"; },
          [](const BufferTooSmall& e) {
            return "BufferTooSmall { expected: " + std::to_string(e.expected) +
                   ", actual: " + std::to_string(e.actual) + " }";
          },
          [&](const Session& e) { return wrapped("Session", e.runtime_error); },
          [](const TensorOperation& e) {
            return "TensorOperation { operation: " + quoted(e.operation) +
                   ", expected_shape: " + format_shape(e.expected_shape) +
                   ", actual_shape: " + format_shape(e.actual_shape) + ", context: " + quoted(e.context) +
                   ", source: " + describe_cause(e.source) + " }";
          },
          [&](const Tensor& e) { return wrapped("Tensor", e.shape_error); },
          [&](const Io& e) { return wrapped("Io", e.io_error); },
          [](const ModelLoad& e) {
            return "ModelLoad { model_path: " + quoted(e.model_path) + ", reason: " + quoted(e.reason) +
                   ", suggestion: " + quoted(e.suggestion) + ", source: " + describe_cause(e.source) + " }";
          },
      },
      detail_);
}

// Moves the error to the heap so that another error can own it as its source, as the adapter
// wrapper in text detection does; a type cannot contain itself by value.
std::unique_ptr<OcrEngineError> boxed(OcrEngineError error) {
  return std::make_unique<OcrEngineError>(std::move(error));
}

}  // namespace vantorel::ocr
