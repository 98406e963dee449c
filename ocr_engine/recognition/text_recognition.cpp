/*
 * Reads text from region crops in batches and puts each result into the slot named by the crop's
 * image and region index. recognize_text_regions plans the batches and spreads them over the
 * model's sessions; run_batch then builds a padded tensor, runs inference, checks the output's
 * shape, decodes it and fills the slots. Batches share the slot table without a lock because each
 * writes its own crops' elements, so two crops must not name the same slot. An optional listener
 * hears of each batch as its slots are filled.
 */
#include "ocr_engine/recognition/text_recognition.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "ocr_engine/detection/text_detection.h"
#include "ocr_engine/image/triangle_resize.h"
#include "ocr_engine/recognition/character_boxes.h"
#include "ocr_engine/runtime/kernels.h"
#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {
namespace {

thread_local RecognitionTimings t_timings;

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Converting an out-of-range float to an integer is undefined in C++, so NaN and non-positive
// values become 0 and huge ones saturate.
std::size_t to_size(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.8e19f) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(v);
}

struct Decoded {
  CtcDecodeResult result;
};

// Batches on different threads share this one object, and the mutex lets one callback run at a
// time. It holds a reference, so the caller's function must outlive the run.
struct Listener {
  const RegionsRead& on_read;
  std::mutex lock;
};

Status run_batch(const TextRecognitionAdapter& stage, const std::vector<RegionCrop*>& batch,
                 std::vector<RegionSlots>& slots, std::size_t image_count, Listener* listener) {
  const std::size_t height = stage.rec_image_shape[1];
  std::vector<const RgbImage*> images;
  images.reserve(batch.size());
  for (const RegionCrop* c : batch) images.push_back(c->crop.get());
  // One width serves the whole batch, since the tensor is rectangular; narrower crops are padded
  // on the right.
  const std::size_t width = recognition_batch_width(stage, images);
  const std::size_t per_crop = 3 * height * width;

  auto start = Clock::now();
  // Each crop's slice is zeroed by the task that fills it, so the pages of a fresh tensor are
  // first touched on the pool rather than all on this thread.
  FloatBuffer tensor(batch.size() * per_crop);
  parallel_for_each_index(batch.size(), [&](std::size_t i) {
    float* slice = tensor.data() + i * per_crop;
    std::fill(slice, slice + per_crop, 0.0f);
    fill_recognition_input(*images[i], height, width, slice);
  });
  t_timings.preprocess_ms += ms_since(start);

  start = Clock::now();
  auto output =
      run_inference_first_output(stage.model, ModelInput::contiguous(tensor.data(), {batch.size(), 3, height, width}));
  if (!output) return std::move(output).error();
  t_timings.inference_ms += ms_since(start);
  ++t_timings.batches;

  start = Clock::now();
  const FirstOutput& out = output.value();
  if (out.shape.size() != 3) {
    Shape shape;
    for (auto d : out.shape) shape.push_back(static_cast<std::size_t>(std::max<std::int64_t>(d, 0)));
    return OcrEngineError::invalid_input("CRNN: expected 3D output (batch, time, vocab), got shape " +
                                         format_shape(shape));
  }
  // Negative dimensions are clamped to 0 first, as the cast to an unsigned type would turn them
  // into huge sizes.
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(out.shape[0], 0));
  const std::size_t steps = static_cast<std::size_t>(std::max<std::int64_t>(out.shape[1], 0));
  const std::size_t vocabulary = static_cast<std::size_t>(std::max<std::int64_t>(out.shape[2], 0));
  // The decoder indexes this buffer by strides without bounds checks, so the element count has to
  // match the shape before a view is made.
  if (rows * steps * vocabulary != out.data.size()) {
    return OcrEngineError::invalid_input(
        "CRNN: failed to view output as 3D array: shape " + format_shape({rows, steps, vocabulary}) + " needs " +
        std::to_string(rows * steps * vocabulary) + " values, got " + std::to_string(out.data.size()));
  }
  // A dictionary that does not match the model would decode into the wrong letters (or none)
  // without any other sign, so the first run says so.
  if (vocabulary != stage.dictionary.size()) {
    return OcrEngineError::invalid_input("CRNN: the dictionary has " + std::to_string(stage.dictionary.size()) +
                                         " symbols but the model scores " + std::to_string(vocabulary) +
                                         " classes per step");
  }
  // Every crop must get its row: a short answer would leave regions silently unread.
  if (rows < batch.size()) {
    return OcrEngineError::invalid_input("CRNN: the model returned " + std::to_string(rows) + " rows for a batch of " +
                                         std::to_string(batch.size()) + " crops");
  }
  const ScoreView view = ScoreView::contiguous(out.data.data(), rows, steps, vocabulary);
  std::vector<CtcDecodeResult> decoded(rows);
  // Each task writes its own element of decoded, which was sized beforehand, so no lock is needed.
  parallel_for_each_index(rows, [&](std::size_t r) {
    if (stage.return_word_box) {
      decoded[r] = ctc_greedy_decode_with_positions(view, r, stage.dictionary);
    } else {
      CtcText t = ctc_greedy_decode(view, r, stage.dictionary);
      decoded[r].text = std::move(t.text);
      decoded[r].confidence = t.confidence;
    }
  });

  std::vector<float> ratios;
  if (stage.return_word_box) {
    for (const RegionCrop* c : batch) ratios.push_back(c->aspect_ratio);
  }
  const float ratio = batch_ratio(ratios);
  const std::size_t count = std::min(batch.size(), rows);
  std::map<std::size_t, std::vector<std::size_t>> filled;
  for (std::size_t i = 0; i < count; ++i) {
    RegionCrop& crop = *batch[i];
    CtcDecodeResult& d = decoded[i];
    // Written as a negated >= so that a NaN confidence is rejected too. The region still gets its
    // slot, with empty text and the confidence it scored.
    if (!(d.confidence >= stage.score_threshold)) {
      d.text.clear();
      d.character_steps.clear();
      d.character_positions.clear();
    }
    PipelineRegion region;
    if (stage.return_word_box) {
      // This has to come before the text is moved into the region below. A rejected line has no
      // steps left, so its word boxes are absent.
      region.word_boxes =
          character_boxes(crop.polygon, crop.aspect_ratio, ratio, d.text, d.character_steps, d.step_count);
    }
    region.confidence = d.confidence;
    region.line_angle = crop.line_angle;
    region.text = std::make_shared<const std::string>(std::move(d.text));
    region.polygon = crop.polygon;
    // The caller sizes the slots in advance; a crop whose indices fall outside them is dropped
    // without an error.
    if (crop.image_index < image_count && crop.image_index < slots.size() &&
        crop.region_index < slots[crop.image_index].size()) {
      slots[crop.image_index][crop.region_index] = std::move(region);
      filled[crop.image_index].push_back(crop.region_index);
    }
  }
  t_timings.decode_ms += ms_since(start);
  if (listener) {
    std::lock_guard lock(listener->lock);
    // The listener gets the indices this batch filled, grouped by image. Other batches may be
    // writing other slots of the same image at that moment, so the callback must read only the
    // listed ones.
    for (const auto& [image, regions] : filled) listener->on_read(image, regions, slots[image]);
  }
  return {};
}

}  // namespace

const RecognitionTimings& last_recognition_timings() { return t_timings; }

std::size_t recognition_batch_width(const TextRecognitionAdapter& stage, const std::vector<const RgbImage*>& crops) {
  const float h = static_cast<float>(stage.rec_image_shape[1]);
  // The configured shape sets the smallest width and wider crops stretch it. With shape 3, 48,
  // 320, a 100 by 48 crop gives 320 and a 480 by 48 crop gives 480, unless max_batch_width is
  // lower.
  float ratio = static_cast<float>(stage.rec_image_shape[2]) / std::max(h, 1.0f);
  for (const RgbImage* c : crops) {
    const float r = static_cast<float>(c->cols) / std::max(static_cast<float>(c->rows), 1.0f);
    if (!std::isnan(r) && r > ratio) ratio = r;
  }
  return std::min(stage.max_batch_width, to_size(h * ratio));
}

// Writes three planes one after another, scaling the crop to the full height and keeping its
// proportions up to the batch width. Columns past the resized width are not written, so out must
// already be zeroed for them to act as padding.
void fill_recognition_input(const RgbImage& crop, std::size_t height, std::size_t width, float* out) {
  const float fh = static_cast<float>(height);
  const float ratio = static_cast<float>(crop.cols) / static_cast<float>(crop.rows);
  // A crop 100 wide and 25 high has ratio 4, so at height 48 it becomes 192 wide. No columns gives
  // 0 and an early return; no rows but some columns gives an infinite ratio, which is cut to the
  // batch width and filled with black below.
  const std::size_t resized_width = std::min(width, to_size(std::ceil(fh * ratio)));
  if (resized_width == 0 || height == 0) return;
  RgbImage resized;
  if (crop.cols == 0 || crop.rows == 0) {
    resized = RgbImage(static_cast<int>(height), static_cast<int>(resized_width), CV_8UC3, cv::Scalar::all(0));
  } else {
    resized = resize_triangle(crop, static_cast<int>(resized_width), static_cast<int>(height));
  }
  const std::size_t plane = height * width;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = resized.ptr<std::uint8_t>(static_cast<int>(y));
    for (int c = 0; c < 3; ++c) {
      // The index 2 - c reverses the channel order: the first plane takes the third byte of each
      // pixel.
      channel_unit_range_kernel(row, 2 - c, out + c * plane + y * width, resized_width);
    }
  }
}

Status recognize_text_regions(const TextRecognitionAdapter& stage, std::optional<std::size_t> region_batch_size,
                              std::vector<RegionCrop> crops, std::vector<RegionSlots>& slots, std::size_t image_count,
                              const RegionsRead* on_read) {
  t_timings = {};
  if (crops.empty()) return {};
  const std::size_t lanes = std::max<std::size_t>(stage.model.sessions.size(), 1);
  std::vector<RegionCrop*> order;
  order.reserve(crops.size());
  // These pointers refer into crops, which must not grow or be reordered from here on; sorting
  // moves the pointers alone.
  for (RegionCrop& c : crops) order.push_back(&c);
  std::vector<std::vector<RegionCrop*>> batches;
  // Someone is waiting to see the page: its first lines in reading order come first, each
  // alone in a batch, one per session. The rest is batched by width, as without a listener.
  const std::size_t head = on_read ? std::min(order.size(), lanes) : 0;
  for (std::size_t i = 0; i < head; ++i) batches.push_back({order[i]});
  const auto rest = order.begin() + static_cast<std::ptrdiff_t>(head);
  // Crops of like widths share a batch, so that little of a batch's tensor is padding.
  std::stable_sort(rest, order.end(),
                   [](const RegionCrop* a, const RegionCrop* b) { return a->aspect_ratio < b->aspect_ratio; });
  // A batch size of 0 is raised to 1, since the loop below would otherwise not advance.
  const std::size_t batch_size = std::max<std::size_t>(region_batch_size.value_or(kDefaultRegionBatchSize), 1);
  for (std::size_t first = head; first < order.size(); first += batch_size) {
    const std::size_t last = std::min(order.size(), first + batch_size);
    batches.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(first),
                         order.begin() + static_cast<std::ptrdiff_t>(last));
  }
  std::optional<Listener> listener;
  if (on_read) listener.emplace(*on_read);
  Listener* const hears = listener ? &*listener : nullptr;
  // With several sessions the batches run side by side, as many at a time as there are
  // sessions, taken in order; each writes only its own crops' slots. The first failing batch in
  // order decides.
  std::vector<std::optional<OcrEngineError>> failures(batches.size());
  // Errors are stored by batch index rather than returned, so workers need no lock and the outcome
  // does not depend on which one finishes first.
  auto run_one = [&](std::size_t b) {
    if (auto status = run_batch(stage, batches[b], slots, image_count, hears); !status)
      failures[b] = std::move(status).error();
  };
  // A sequential run stops at the first failure, whereas the parallel branch still runs the
  // remaining batches. Either way, slots already filled keep their results when an error is
  // returned.
  if (lanes == 1 || batches.size() == 1) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      run_one(b);
      if (failures[b]) break;
    }
  } else {
    const std::size_t workers = std::min(lanes, batches.size());
    std::atomic<std::size_t> next{0};
    // The arena caps concurrency at the worker count, so no more batches are in flight than there
    // are sessions.
    tbb::task_arena arena(static_cast<int>(workers));
    arena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::size_t>(0, workers, 1),
          [&](const tbb::blocked_range<std::size_t>&) {
            // The range given to the body is ignored: grain size 1 with the simple partitioner
            // yields one body per worker, and each draws batch numbers from the shared counter
            // until they run out. A slow batch therefore holds up one worker while the others go
            // on.
            for (std::size_t b = next++; b < batches.size(); b = next++) run_one(b);
          },
          tbb::simple_partitioner());
    });
  }
  for (std::size_t b = 0; b < batches.size(); ++b) {
    if (!failures[b]) continue;
    return wrap_adapter_error("TextRecognitionAdapter",
                              "forward (batch_size=" + std::to_string(batches[b].size()) +
                                  ", return_word_box=" + (stage.return_word_box ? "true" : "false") + ")",
                              std::move(*failures[b]));
  }
  return {};
}

}  // namespace vantorel::ocr
