// The PP-LCNet orientation classifier: ranks a model's classes for a batch of images. The
// pipeline uses it for the page (0/90/180/270°) and for text-line crops (0/180°).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ocr_engine/image/image_normalizer.h"
#include "ocr_engine/image/rgb_image.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"
#include "ocr_engine/stage_info.h"

namespace vantorel::ocr {

enum class ResampleKind : std::uint8_t { Nearest = 0, Triangle = 1, CatmullRom = 2, Gaussian = 3, Lanczos3 = 4 };

struct ImageSize {
  std::uint32_t height = 0;
  std::uint32_t width = 0;
};

struct ClassifierModelConfig {
  std::optional<ModelSessionOptions> session_options;
  std::vector<float> mean = kImageNetMean;
  std::vector<float> std_dev = kImageNetStd;
  std::optional<std::uint32_t> resize_short_side;
  ImageSize input_size{224, 224};
  float scale = kUnitScale;
  TensorLayout layout = TensorLayout::ChannelFirst;
  ResampleKind filter = ResampleKind::Triangle;
};

struct ClassifierModel {
  ModelSession session;
  ImageNormalizer normalizer;
  std::optional<std::uint32_t> resize_short_side;  // set: short side to this, then the centre
  ImageSize input_size;
  ResampleKind filter = ResampleKind::Triangle;
  std::optional<std::map<std::size_t, std::string>> class_names;
};

// A document- or text-line orientation stage: the classifier, its labels and how many classes
// it keeps.
struct OrientationClassifierAdapter {
  StageInfo info;
  ClassifierModel classifier;
  std::vector<std::string> labels;
  std::size_t topk = 0;
};

// One entry per input image, in input order. An image that could not be classified (zero
// width or height) keeps its entry, with empty lists, so positions always match the input.
struct ClassifierResult {
  std::vector<std::vector<std::size_t>> class_ids;
  std::vector<std::vector<float>> scores;
  std::optional<std::vector<std::vector<std::string>>> labels;
};

Result<ClassifierModel> build_classifier_model(ClassifierModelConfig config, const std::string& model_path);
Result<OrientationClassifierAdapter> build_document_orientation(
    const std::optional<ModelSessionOptions>& session_options, const std::string& model_path);
Result<OrientationClassifierAdapter> build_text_line_orientation(
    const std::optional<ModelSessionOptions>& session_options, const std::string& model_path);

// The image as the model sees it: short-side resize and centre cut, or a direct resize.
RgbImage prepare_classifier_image(const ClassifierModel& model, const RgbImage& image);

// Indices of the k best scores, best first; equal scores keep the lower index first and a NaN
// never ranks above a number. Fails for k = 0 or an empty row.
Result<std::vector<std::size_t>> rank_scores(const std::vector<float>& row, std::size_t k);

Result<ClassifierResult> classify_orientation(const ClassifierModel& model, std::vector<RgbImage> images,
                                              const std::vector<std::string>& labels, std::size_t k);

}  // namespace vantorel::ocr
