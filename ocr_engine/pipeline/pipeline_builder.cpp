/*
 * Turns a filled-in builder into a runnable pipeline in a single pass. Batch sizes are checked
 * first, then the dictionary is read, then the models are opened stage by stage; the first failure
 * is returned and whatever was already built is dropped. Optional stages exist only when their
 * model path is set, and the run later tests for them by that presence.
 */
#include "ocr_engine/pipeline/pipeline_builder.h"

#include "ocr_engine/recognition/character_dictionary.h"

namespace vantorel::ocr {

// Both ends are allowed: 1 and 4096 pass, 0 and 4097 are refused with the field named in the
// message. The build calls this only for a size that is set; an unset one stays unset in the
// pipeline.
Status validate_batch_size(const char* field, std::size_t value) {
  if (value >= 1 && value <= kMaxBatchSize) return {};
  return OcrEngineError::invalid_input("Validation failed in OcrPipelineBuilder: field '" + std::string(field) +
                                       "' expected 1..=" + std::to_string(kMaxBatchSize) + ", but got '" +
                                       std::to_string(value) + "'");
}

Result<OcrPipeline> build_ocr_pipeline(OcrPipelineBuilder builder) {
  if (builder.image_batch_size) {
    if (auto s = validate_batch_size("image_batch_size", *builder.image_batch_size); !s) return std::move(s).error();
  }
  if (builder.region_batch_size) {
    if (auto s = validate_batch_size("region_batch_size", *builder.region_batch_size); !s) return std::move(s).error();
  }
  // Read before the first model is opened, so an unreadable dictionary fails without that cost.
  auto lines = read_dictionary_lines(builder.dictionary_path);
  if (!lines) return std::move(lines).error();

  std::optional<UVDocRectifierAdapter> rectifier;
  if (builder.rectifier_model_path) {
    auto built = build_rectifier(builder.session_options, *builder.rectifier_model_path);
    if (!built) return std::move(built).error();
    rectifier = std::move(built).value();
  }
  std::optional<OrientationClassifierAdapter> document_orientation;
  if (builder.document_orientation_model_path) {
    auto built = build_document_orientation(builder.session_options, *builder.document_orientation_model_path);
    if (!built) return std::move(built).error();
    document_orientation = std::move(built).value();
  }

  auto detection = build_text_detection(builder.detection_options, builder.text_kind, builder.session_options,
                                        builder.detection_model_path);
  if (!detection) return std::move(detection).error();

  std::optional<OrientationClassifierAdapter> text_line_orientation;
  if (builder.text_line_orientation_model_path) {
    auto built = build_text_line_orientation(builder.session_options, *builder.text_line_orientation_model_path);
    if (!built) return std::move(built).error();
    text_line_orientation = std::move(built).value();
  }

  TextRecognitionBuilder recognition;
  if (builder.recognition_options) {
    recognition.max_text_length = builder.recognition_options->max_text_length;
    recognition.score_threshold = builder.recognition_options->score_threshold;
  }
  recognition.set_recognition_dictionary(std::move(lines).value());
  // The recogniser's own options replace session_options whole; the two are not merged field by
  // field. With neither set, the recognition builder keeps its own default.
  if (builder.recognition_session_options) {
    recognition.set_recognition_session_options(*builder.recognition_session_options);
  } else if (builder.session_options) {
    recognition.set_recognition_session_options(*builder.session_options);
  }
  recognition.return_word_box = builder.return_word_box;
  auto recognizer = build_text_recognition(std::move(recognition), builder.recognition_model_path);
  if (!recognizer) return std::move(recognizer).error();

  // Filled by position, so the order here must follow the fields of OcrPipeline. The two
  // orientation stages share a type, as do the two batch sizes, and swapping either pair would
  // still compile.
  return OcrPipeline{std::move(recognizer).value(),   std::move(detection).value(),     std::move(rectifier),
                     std::move(document_orientation), std::move(text_line_orientation), builder.image_batch_size,
                     builder.region_batch_size,       std::move(builder.text_kind),     builder.return_word_box};
}

}  // namespace vantorel::ocr
