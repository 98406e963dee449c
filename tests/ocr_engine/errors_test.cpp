/*
 * Holds the engine's errors to their exact wording and structure. Errors are built from a kind
 * struct or through factories such as processing and session, then read back in three ways: text()
 * for the message, cause() for the wrapped error and describe() for a dump of the fields. Messages
 * are compared as whole strings, so a reworded message has to change here too.
 */
#include <gtest/gtest.h>

#include "ocr_engine/errors.h"

namespace vantorel::ocr {
namespace {

using E = OcrEngineError;

TEST(OcrEngineErrorText, EveryKind) {
  struct Case {
    OcrEngineError error;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({E(E::ImageLoad{make_cause("bad png")}), "image load"});
  cases.push_back({E::processing(PipelineStage::Resize, "C"), "resize failed: C"});
  cases.push_back({E::processing(PipelineStage::Generic, "C"), "processing failed: C"});
  cases.push_back({E::processing(PipelineStage::TensorOperation, "C"), "tensor operation failed: C"});
  cases.push_back({E::processing(PipelineStage::PostProcessing, "C"), "post-processing failed: C"});
  // The cause's text "x" stays out of the message, which names just the model and the context.
  cases.push_back({E::inference("DB", "ctx", make_cause("x")), "inference failed in model 'DB': ctx"});
  // Batch index 0 and the shape are printed, while the context "hidden" is left out.
  cases.push_back({E(E::ModelInference{"M", "O", 0, {2, 3, 48, 320}, "hidden", nullptr}),
                   "model 'M' inference failed: O on batch[0] with input shape [2, 3, 48, 320]"});
  cases.push_back({E::invalid_input("m"), "invalid input: m"});
  cases.push_back({E::config("m"), "configuration: m"});
  cases.push_back({E(E::BufferTooSmall{1200, 0}), "buffer too small: expected at least 1200 bytes, got 0 bytes"});
  // A session error has no wording of its own and passes on its cause's text, so an empty cause
  // gives an empty message.
  cases.push_back({E::session(make_cause("runtime said no")), "runtime said no"});
  cases.push_back({E::session(make_cause("")), ""});
  cases.push_back({E(E::TensorOperation{"op", {1, 2}, {}, "ctx", nullptr}),
                   "tensor operation 'op' failed: expected shape [1, 2], got [] in ctx"});
  cases.push_back({E(E::Tensor{make_cause("shape mismatch")}), "tensor operation"});
  cases.push_back({E::io(std::make_error_code(std::errc::no_such_file_or_directory)), "io"});
  cases.push_back({E::model_load("P", "check device/EP configuration and model file", make_cause("r")),
                   "model load failed for 'P': failed to create ONNX session; suggested fix: check device/EP "
                   "configuration and model file"});
  // With an empty suggestion the whole "; suggested fix:" part is dropped.
  cases.push_back({E::model_load("P", "", nullptr), "model load failed for 'P': failed to create ONNX session"});
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text) << c.error.describe();
}

TEST(OcrEngineErrorText, StageDisplayNames) {
  const std::vector<std::string> names = {"tensor operation",   "normalization",     "resize",
                                          "image processing",   "batch processing",  "post-processing",
                                          "pipeline execution", "adapter execution", "processing"};
  // The names are indexed by the enum's numeric value: 0 is "tensor operation" and 8 is
  // "processing". A stage inserted in the middle would shift the later names.
  for (std::uint8_t v = 0; v < names.size(); ++v) {
    EXPECT_EQ(display_name(static_cast<PipelineStage>(v)), names[v]);
  }
}

TEST(OcrEngineErrorCause, WrappedDetailOnlyThroughTheCause) {
  const E tensor(E::Tensor{make_cause("axis 2 has length 0")});
  ASSERT_NE(tensor.cause(), nullptr);
  EXPECT_EQ(tensor.cause()->text(), "axis 2 has length 0");

  // A chain: the outer text never shows the inner one.
  const E outer = E::processing(PipelineStage::AdapterExecution, "TextDetectionAdapter: failed",
                                boxed(E::invalid_input("DB: no output returned from inference")));
  EXPECT_EQ(outer.text(), "adapter execution failed: TextDetectionAdapter: failed");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->text(), "invalid input: DB: no output returned from inference");
  EXPECT_EQ(outer.cause()->cause(), nullptr);

  EXPECT_EQ(E::invalid_input("m").cause(), nullptr);
  // The session error already speaks with "top", so its cause() skips that level and returns
  // "below".
  EXPECT_EQ(E::session(make_cause("top", make_cause("below"))).cause()->text(), "below");
}

TEST(OcrEngineErrorDescribe, NamesKindAndFieldsInOrder) {
  const E e(E::ModelInference{"M", "forward_pass", 1, {1, 3}, "ctx", nullptr});
  const std::string d = e.describe();
  EXPECT_EQ(d.rfind("ModelInference", 0), 0u) << d;
  // For an absent name find returns npos, the largest value, so a missing left-hand field fails
  // its comparison. The sample values contain none of the field names, so a hit is the name
  // itself.
  const auto at = [&](const char* field) { return d.find(field); };
  EXPECT_LT(at("model_name"), at("operation"));
  EXPECT_LT(at("operation"), at("batch_index"));
  EXPECT_LT(at("batch_index"), at("input_shape"));
  EXPECT_LT(at("input_shape"), at("context"));
  EXPECT_LT(at("context"), at("source: None"));
}

}  // namespace
}  // namespace vantorel::ocr
