/*
 * Builds image classifiers for page and text line orientation and runs them on batches of images.
 * The builders open a session, create the normalizer and keep the class labels beside the model.
 * Classification prepares each non-empty image, runs all of them as one tensor, checks the
 * output's type and shape, and then ranks each row's scores. Results are put back under the index
 * of the image they belong to, so callers can match them to their input by position.
 */
#include "ocr_engine/page/orientation_classifier.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ocr_engine/image/triangle_resize.h"

namespace vantorel::ocr {
namespace {

constexpr const char* kModelName = "PP-LCNet";

std::uint32_t round_to_u32(float v) {
  const float r = std::round(v);  // halves away from zero
  // Negated so that NaN gives 0 too; the upper limit avoids an undefined cast.
  if (!(r > 0.0f)) return 0;
  if (r >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(r);
}

// Only the triangle filter is ever configured; the other kinds fall back to it.
RgbImage resample(const RgbImage& image, std::uint32_t width, std::uint32_t height) {
  if (static_cast<std::uint32_t>(image.cols) == width && static_cast<std::uint32_t>(image.rows) == height) return image;
  return resize_triangle(image, static_cast<int>(width), static_cast<int>(height));
}

Shape dims_of(const std::vector<std::int64_t>& shape) {
  Shape out;
  // A negative dimension becomes 0; cast directly, it would wrap to a huge size.
  for (auto d : shape) out.push_back(static_cast<std::size_t>(std::max<std::int64_t>(d, 0)));
  return out;
}

// The reason is boxed inside an inference error that names the model, so callers see both.
OcrEngineError conversion_failure(std::string why) {
  return OcrEngineError::inference(kModelName, "failed to convert output to 2D array",
                                   boxed(OcrEngineError::invalid_input(std::move(why))));
}

Result<OrientationClassifierAdapter> build_orientation(const std::optional<ModelSessionOptions>& session_options,
                                                       const std::string& model_path, ClassifierModelConfig config,
                                                       StageInfo info, std::vector<std::string> labels) {
  // Replaces whatever session options the config carried.
  config.session_options = session_options;
  auto model = build_classifier_model(std::move(config), model_path);
  if (!model) return std::move(model).error();
  // As many ranks as labels, so the result holds a score for every labelled class and not just the
  // best. The count is taken here because the labels are moved away in the next statement.
  const std::size_t topk = labels.size();
  return OrientationClassifierAdapter{std::move(info), std::move(model).value(), std::move(labels), topk};
}

}  // namespace

Result<ClassifierModel> build_classifier_model(ClassifierModelConfig config, const std::string& model_path) {
  auto session = open_model_session(model_path, config.session_options);
  if (!session) return std::move(session).error();
  auto normalizer =
      create_image_normalizer(config.scale, config.mean, config.std_dev, config.layout, ChannelOrder::Rgb);
  if (!normalizer) return std::move(normalizer).error();
  // No class names are stored with the model; the adapters pass their labels at classification
  // instead.
  return ClassifierModel{std::move(session).value(), normalizer.value(), config.resize_short_side,
                         config.input_size,          config.filter,      std::nullopt};
}

Result<OrientationClassifierAdapter> build_document_orientation(
    const std::optional<ModelSessionOptions>& session_options, const std::string& model_path) {
  ClassifierModelConfig config;
  // The short side is scaled to 256 and the middle 224 by 224 is cut out, which keeps the page's
  // proportions but drops its margins.
  config.resize_short_side = 256;
  config.input_size = {224, 224};
  return build_orientation(session_options, model_path, std::move(config),
                           {"document_orientation", "Classifies document image orientation (0°, 90°, 180°, 270°)",
                            StageKind::DocumentOrientation},
                           {"0", "90", "180", "270"});
}

Result<OrientationClassifierAdapter> build_text_line_orientation(
    const std::optional<ModelSessionOptions>& session_options, const std::string& model_path) {
  ClassifierModelConfig config;
  config.input_size = {80, 160};
  return build_orientation(
      session_options, model_path, std::move(config),
      {"text_line_orientation", "Classifies text line orientation (0° or 180°)", StageKind::TextLineOrientation},
      {"0", "180"});
}

RgbImage prepare_classifier_image(const ClassifierModel& model, const RgbImage& image) {
  const std::uint32_t in_w = model.input_size.width;
  const std::uint32_t in_h = model.input_size.height;
  // Without a short side the image is stretched straight to the input size, whatever its
  // proportions.
  if (!model.resize_short_side) return resample(image, in_w, in_h);
  // An image of 1000 by 500 with a short side of 256 gets s = 0.512 and becomes 512 by 256; a 224
  // by 224 input is then cut at x = 144, y = 16. Neither side may be zero here, as s would be a
  // division by zero; classify_orientation leaves such images out.
  const float s = static_cast<float>(*model.resize_short_side) / static_cast<float>(std::min(image.cols, image.rows));
  // Never smaller than the input size. Otherwise the unsigned w - in_w below would wrap and the
  // cut would reach outside the image.
  const std::uint32_t w = std::max(round_to_u32(static_cast<float>(image.cols) * s), in_w);
  const std::uint32_t h = std::max(round_to_u32(static_cast<float>(image.rows) * s), in_h);
  RgbImage resized = resample(image, w, h);
  const int x = static_cast<int>((w - in_w) / 2);
  const int y = static_cast<int>((h - in_h) / 2);
  // The clone detaches the cut from the larger resized image, which can then be freed.
  return resized(cv::Rect(x, y, static_cast<int>(in_w), static_cast<int>(in_h))).clone();
}

// Returns class indices, not scores, with the highest score first: {0.2, 0.5, 0.3} with k = 2
// gives 1, 2.
Result<std::vector<std::size_t>> rank_scores(const std::vector<float>& row, std::size_t k) {
  if (k == 0) return OcrEngineError::invalid_input("k must be greater than 0");
  if (row.empty()) return OcrEngineError::invalid_input("Empty prediction vector");
  std::vector<std::size_t> order(row.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so of equal scores the lower index comes first.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return row[a] > row[b]; });
  // NaN compares as neither higher nor lower, which a sort cannot order: move NaNs behind.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return !std::isnan(row[i]); });
  // A k above the number of classes returns them all.
  order.resize(std::min(k, order.size()));
  return order;
}

Result<ClassifierResult> classify_orientation(const ClassifierModel& model, std::vector<RgbImage> images,
                                              const std::vector<std::string>& labels, std::size_t k) {
  // Empty images are not sent to the model but keep their place in the result.
  const std::size_t total = images.size();
  // Maps a row of the model's output to its image. With three images of which the second is empty,
  // sent is {0, 2} and output row 1 belongs to image 2.
  std::vector<std::size_t> sent;
  std::vector<cv::Mat> batch;
  for (std::size_t i = 0; i < total; ++i) {
    if (images[i].cols == 0 || images[i].rows == 0) continue;
    sent.push_back(i);
    batch.push_back(prepare_classifier_image(model, images[i]));
  }
  // Drops this function's hold on the full-size images before the model runs; only the prepared
  // ones are needed from here on.
  images.clear();

  std::vector<std::vector<float>> rows;
  // When all images are empty the model is not run, and each slot of the result stays empty.
  if (!batch.empty()) {
    auto tensor = normalize_batch(model.normalizer, std::move(batch));
    if (!tensor) return std::move(tensor).error();
    auto outputs = run_stage_batch(model.session, tensor.value(), kModelName);
    if (!outputs) return std::move(outputs).error();
    auto& list = outputs.value();
    ModelOutput& first = list.front();
    // Must come before std::get, which throws when the variant holds another type.
    if (first.kind != ElementKind::Float32) return conversion_failure("Expected f32 tensor, got i64");
    const Shape dims = dims_of(first.shape);
    if (dims.size() != 2) {
      return conversion_failure("Expected 2D tensor, got " + std::to_string(dims.size()) + "D with shape " +
                                format_shape(dims));
    }
    const auto& values = std::get<std::vector<float>>(first.data);
    // The rows are cut out by iterator arithmetic from the shape alone, so a shape larger than the
    // data would read past its end.
    if (dims[0] * dims[1] != values.size()) {
      return conversion_failure("Data length mismatch: expected " + std::to_string(dims[0] * dims[1]) + ", got " +
                                std::to_string(values.size()));
    }
    // One row per image sent: fewer would leave images unclassified without a word.
    if (dims[0] != sent.size()) {
      return conversion_failure("Row count mismatch: expected " + std::to_string(sent.size()) + ", got " +
                                std::to_string(dims[0]));
    }
    for (std::size_t r = 0; r < dims[0]; ++r) {
      // With 4 classes, row 1 is values 4 to 7.
      rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(r * dims[1]),
                        values.begin() + static_cast<std::ptrdiff_t>((r + 1) * dims[1]));
    }
  }

  ClassifierResult result;
  // Sized by the images given, not those sent, so skipped ones keep an empty list at their index.
  result.class_ids.resize(total);
  result.scores.resize(total);
  // Labels passed in take precedence over the model's own names; with neither, the result's labels
  // stay absent instead of being empty lists.
  const bool named = !labels.empty() || model.class_names.has_value();
  if (named) result.labels.emplace(total);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Fails for k = 0 or for rows without classes, and one such failure ends the whole call.
    auto ranked = rank_scores(rows[r], k);
    if (!ranked) return std::move(ranked).error();
    const std::size_t slot = sent[r];
    for (std::size_t index : ranked.value()) {
      result.class_ids[slot].push_back(index);
      result.scores[slot].push_back(rows[r][index]);
      if (!named) continue;
      std::string name;
      if (!labels.empty()) {
        // The model may have more classes than there are labels: with 4 labels, index 5 is named
        // class_5.
        name = index < labels.size() ? labels[index] : "class_" + std::to_string(index);
      } else {
        auto it = model.class_names->find(index);
        name = it != model.class_names->end() ? it->second : "Unknown(" + std::to_string(index) + ")";
      }
      (*result.labels)[slot].push_back(std::move(name));
    }
  }
  return result;
}

}  // namespace vantorel::ocr
