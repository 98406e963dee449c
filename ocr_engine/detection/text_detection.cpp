/*
 * Runs text detection over a batch of images and returns the regions in input order. Images are
 * resized in parallel, grouped by resized size, and each group goes through normalization, the
 * model and post-processing as one batch. Results are written back by input index, so grouping
 * does not disturb the order. Step times gather in a per-thread record that is cleared when a call
 * starts. The adapter entry point calls the same path with its configured thresholds, reshapes the
 * output and wraps any error.
 */
#include "ocr_engine/detection/text_detection.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "ocr_engine/float_format.h"
#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {
namespace {

constexpr const char* kModelName = "DB";

// Written by the calling thread and not by the resize workers, so concurrent calls on different
// threads do not mix their times.
thread_local DetectionTimings t_timings;

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Images that can share one tensor, which has a single height and width. Resized sizes A, B, A
// give the groups {0, 2} and {1}.
struct Group {
  int width = 0;
  int height = 0;
  std::vector<std::size_t> members;  // input indices
};

Status detect_group(const TextDetectionAdapter& stage, const std::vector<DetectionInput>& inputs, const Group& group,
                    const DetectionPostProcessConfig& post, std::vector<TextBoxes>& results) {
  auto start = Clock::now();
  std::vector<cv::Mat> images;
  images.reserve(group.members.size());
  for (std::size_t i : group.members) images.push_back(inputs[i].image);
  auto tensor = normalize_batch(stage.normalizer, std::move(images));
  if (!tensor) return std::move(tensor).error();
  // Added rather than assigned, since a call may run several groups; a step that fails adds no
  // time.
  t_timings.tensor_ms += ms_since(start);

  start = Clock::now();
  auto maps = run_stage_batch_array4(stage.model, tensor.value(), kModelName);
  if (!maps) return std::move(maps).error();
  t_timings.inference_ms += ms_since(start);

  start = Clock::now();
  const Array4f& out = maps.value();
  const auto [n_out, channels, map_h, map_w] = out.shape;
  // Checked before indexing below. More maps or channels than needed are accepted, but just
  // channel 0 of the first maps, one for each member, is read.
  if (n_out < group.members.size() || channels == 0 || map_h == 0 || map_w == 0) {
    return OcrEngineError::invalid_input(
        "DB: output of shape " + format_shape(Shape(out.shape.begin(), out.shape.end())) +
        " holds no probability map for each of the " + std::to_string(group.members.size()) + " images");
  }
  for (std::size_t k = 0; k < group.members.size(); ++k) {
    const DetectionInput& input = inputs[group.members[k]];
    // This header borrows the tensor's memory without copying, so it must not outlive `maps`. The
    // cast is there because the cv::Mat constructor takes a non-const pointer; the map is then
    // passed on as const.
    const cv::Mat map(static_cast<int>(map_h), static_cast<int>(map_w), CV_32F,
                      const_cast<float*>(&out.data[out.index(k, 0, 0, 0)]));
    // Map pixels go back through the canvas the image was drawn into (the image itself, or the
    // black canvas a tiny image was padded onto), then are clamped to the image.
    MapToImage mapping;
    // A 20-pixel-wide image on a 32-pixel-wide canvas with a map 320 wide gives sx = 32 / 320 =
    // 0.1, so map column 150 is image x 15. Using the image's own width would give 0.0625 and
    // misplace the box.
    mapping.sx = input.canvas_width / static_cast<float>(map_w);
    mapping.sy = input.canvas_height / static_cast<float>(map_h);
    mapping.image_width = input.original_width;
    mapping.image_height = input.original_height;
    results[group.members[k]] = extract_text_boxes(map, post, mapping);
  }
  t_timings.postprocess_ms += ms_since(start);
  return {};
}

}  // namespace

// The reference is to this thread's record, which its next detection call overwrites; copy it to
// keep the values.
const DetectionTimings& last_detection_timings() { return t_timings; }

OcrEngineError wrap_adapter_error(const std::string& adapter, const std::string& message, OcrEngineError error) {
  return OcrEngineError::processing(PipelineStage::AdapterExecution, adapter + ": " + message, boxed(std::move(error)));
}

OcrEngineError tensor_operation_error(std::string context, Cause shape_failure) {
  return OcrEngineError(
      OcrEngineError::TensorOperation{"unknown", {}, {}, std::move(context), std::move(shape_failure)});
}

Result<std::vector<TextBoxes>> detect_text_regions(const TextDetectionAdapter& stage,
                                                   const std::vector<RgbImage>& images, float score_threshold,
                                                   float box_threshold, float unclip_ratio) {
  t_timings = {};
  std::vector<TextBoxes> results(images.size());
  if (images.empty()) return results;

  auto start = Clock::now();
  std::vector<DetectionInput> inputs(images.size());
  // Each task writes its own element of a vector already at full size, so no lock is needed.
  parallel_for_each_index(images.size(),
                          [&](std::size_t i) { inputs[i] = resize_for_detection(images[i], stage.resize); });
  t_timings.resize_ms = ms_since(start);

  std::vector<Group> groups;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const int w = inputs[i].image.cols;
    const int h = inputs[i].image.rows;
    // A linear search keeps the groups in order of first appearance, and members in ascending
    // input order.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.width == w && g.height == h; });
    if (it == groups.end()) {
      groups.push_back({w, h, {}});
      it = std::prev(groups.end());
    }
    it->members.push_back(i);
  }

  // A copy, because the stage is const and may serve other calls; settings other than the three
  // thresholds keep the adapter's values.
  DetectionPostProcessConfig post = stage.post;
  post.score_threshold = score_threshold;
  post.box_threshold = box_threshold;
  post.unclip_ratio = unclip_ratio;
  for (const Group& group : groups) {
    // The first failing group ends the whole call, and boxes found by earlier groups are dropped
    // with `results`.
    if (auto status = detect_group(stage, inputs, group, post, results); !status) return std::move(status).error();
  }
  return results;
}

Result<std::vector<std::vector<DetectedRegion>>> run_text_detection(const TextDetectionAdapter& stage,
                                                                    const std::vector<SharedRgbImage>& images) {
  std::vector<RgbImage> owned;
  owned.reserve(images.size());
  // cv::Mat headers share the pixels; the stage only reads them.
  for (const auto& image : images) owned.push_back(*image);
  auto detected =
      detect_text_regions(stage, owned, stage.post.score_threshold, stage.post.box_threshold, stage.post.unclip_ratio);
  if (!detected) {
    return wrap_adapter_error("TextDetectionAdapter",
                              "failed to detect text (score_threshold=" + format_float(stage.post.score_threshold) +
                                  ", box_threshold=" + format_float(stage.post.box_threshold) +
                                  ", unclip_ratio=" + format_float(stage.post.unclip_ratio) + ")",
                              std::move(detected).error());
  }
  std::vector<std::vector<DetectedRegion>> out;
  out.reserve(detected.value().size());
  for (TextBoxes& boxes : detected.value()) {
    std::vector<DetectedRegion> regions;
    regions.reserve(boxes.polygons.size());
    for (std::size_t i = 0; i < boxes.polygons.size(); ++i) {
      // Polygons and scores are parallel lists: entry i of one belongs to entry i of the other, so
      // they must have equal length.
      regions.push_back({std::move(boxes.polygons[i]), boxes.scores[i]});
    }
    out.push_back(std::move(regions));
  }
  return out;
}

}  // namespace vantorel::ocr
