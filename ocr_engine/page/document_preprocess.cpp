/*
 * Turns a page upright by the class a classifier gives it, and flattens it by running a
 * rectification model and converting the output planes back to an RGB image. Each step takes a
 * shared page and returns a shared page, so the output of one can be fed to the other. Neither
 * step writes to the page it was given, and errors are wrapped with the name of the adapter they
 * came from.
 */
#include "ocr_engine/page/document_preprocess.h"

#include <algorithm>
#include <cmath>

#include "ocr_engine/detection/text_detection.h"
#include "ocr_engine/image/triangle_resize.h"

namespace vantorel::ocr {
namespace {

constexpr const char* kUVDoc = "UVDoc";

RgbImage resized_to(const RgbImage& image, std::uint32_t width, std::uint32_t height) {
  // At the right size the same pixels are handed back, not a copy.
  if (static_cast<std::uint32_t>(image.cols) == width && static_cast<std::uint32_t>(image.rows) == height) return image;
  return resize_triangle(image, static_cast<int>(width), static_cast<int>(height));
}

// Truncates, so 254.9 becomes 254; the limits come first because casting an out-of-range float is
// undefined.
std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;  // NaN and negatives
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// Steps 3 to 8 of a rectification; the caller wraps any error with the adapter's context.
Result<SharedRgbImage> run_rectifier(const UVDocRectifierAdapter& stage, const RgbImage& page) {
  RgbImage input = page;
  // A zero in either input size sends the page to the model at its own size.
  if (stage.input_height != 0 && stage.input_width != 0)
    input = resized_to(page, stage.input_width, stage.input_height);
  auto tensor = normalize_batch(stage.normalizer, {input});
  if (!tensor) return std::move(tensor).error();
  auto array = run_stage_batch_array4(stage.session, tensor.value(), kUVDoc);
  if (!array) return std::move(array).error();
  const Array4f& out = array.value();
  const auto [n, channels, height, width] = out.shape;
  // Planes 0 to 2 are indexed below, so another channel count has to stop here.
  if (channels != 3) {
    return OcrEngineError::config("Failed to postprocess rectification output: " +
                                  OcrEngineError::invalid_input("Expected 3 channels (RGB)").text());
  }
  // Only the first batch entry is read below, and one page was sent.
  if (n != 1) {
    return OcrEngineError::invalid_input("Mismatched rectification batch sizes: predictions=" + std::to_string(n) +
                                         ", originals=1");
  }
  // Sized by what the model returned, which need not equal the input size.
  RgbImage rectified(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
  for (std::size_t y = 0; y < height; ++y) {
    auto* row = rectified.ptr<std::uint8_t>(static_cast<int>(y));
    for (std::size_t x = 0; x < width; ++x) {
      // The model's planes are blue, green, red, like its input.
      row[3 * x + 0] = to_byte(out.at(0, 2, y, x) * stage.output_scale);
      row[3 * x + 1] = to_byte(out.at(0, 1, y, x) * stage.output_scale);
      row[3 * x + 2] = to_byte(out.at(0, 0, y, x) * stage.output_scale);
    }
  }
  // A page with a zero side offers no size to return to, so the result then keeps the model's
  // size.
  if (page.cols != 0 && page.rows != 0) {
    rectified = resized_to(rectified, static_cast<std::uint32_t>(page.cols), static_cast<std::uint32_t>(page.rows));
  }
  return share(std::move(rectified));
}

}  // namespace

Result<UVDocRectifierAdapter> build_rectifier(const std::optional<ModelSessionOptions>& session_options,
                                              const std::string& model_path) {
  auto session = open_model_session(model_path, session_options, std::nullopt, std::string("image"));
  if (!session) return std::move(session).error();
  // Mean 0 and deviation 1 leave the scale as the only change to the values. The BGR order has to
  // agree with the reversed planes read in run_rectifier, or red and blue would be exchanged.
  auto normalizer =
      create_image_normalizer(kUnitScale, std::vector<float>{0.0f, 0.0f, 0.0f}, std::vector<float>{1.0f, 1.0f, 1.0f},
                              TensorLayout::ChannelFirst, ChannelOrder::Bgr);
  if (!normalizer) return std::move(normalizer).error();
  UVDocRectifierAdapter stage;
  stage.info = {"uvdoc_rectifier", "Corrects geometric distortions in document images",
                StageKind::DocumentRectification};
  stage.session = std::move(session).value();
  stage.normalizer = normalizer.value();
  return stage;
}

// Classes 1 to 3 return a new image; any other returns one that shares the input's pixels.
RgbImage turn_by_class(const RgbImage& image, std::size_t class_id) {
  RgbImage turned;
  switch (class_id) {
    case 1:
      cv::rotate(image, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
      return turned;
    case 2:
      cv::rotate(image, turned, cv::ROTATE_180);
      return turned;
    case 3:
      cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
      return turned;
    default:
      return image;
  }
}

Result<OrientedPage> correct_document_orientation(const OrientationClassifierAdapter& stage,
                                                  const SharedRgbImage& page) {
  // Classifies a batch of one, on a copy separate from the shared page.
  auto classified = classify_orientation(stage.classifier, {page->clone()}, stage.labels, stage.topk);
  if (!classified) {
    return wrap_adapter_error("DocumentOrientationAdapter",
                              "failed to classify document orientation (topk=" + std::to_string(stage.topk) + ")",
                              std::move(classified).error());
  }
  const ClassifierResult& result = classified.value();
  // A page with a zero side is never sent to the classifier and so has no class; it is returned
  // without an angle.
  if (result.class_ids.empty() || result.class_ids[0].empty()) return OrientedPage{page, std::nullopt};
  // Classes are ranked by falling score, so the first is the best.
  const std::size_t best = result.class_ids[0][0];
  const float angle = static_cast<float>(best) * 90.0f;
  // Class 0 gives angle 0 and hands back the same shared page without a copy.
  if (best < 1 || best > 3) return OrientedPage{page, angle};
  // The angle matches what rotate_points_back expects: class 1 turns the page counter-clockwise
  // and reports 90, and the 90 case there undoes just that turn.
  return OrientedPage{share(turn_by_class(*page, best)), angle};
}

Result<SharedRgbImage> rectify_document(const UVDocRectifierAdapter& stage, const SharedRgbImage& page) {
  auto rectified = run_rectifier(stage, *page);
  if (!rectified) {
    return wrap_adapter_error("UVDocRectifierAdapter", "model forward (batch_size=1)", std::move(rectified).error());
  }
  return std::move(rectified).value();
}

}  // namespace vantorel::ocr
