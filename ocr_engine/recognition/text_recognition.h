// The CRNN text recognition stage: batches of crops by aspect ratio, one tensor per batch at
// the recognition height, greedy CTC decoding, results into the run's region slots.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ocr_engine/pipeline_records.h"
#include "ocr_engine/recognition/character_dictionary.h"
#include "ocr_engine/recognition/ctc_decode.h"
#include "ocr_engine/result.h"
#include "ocr_engine/runtime/model_session.h"
#include "ocr_engine/stage_info.h"

namespace vantorel::ocr {

inline constexpr std::size_t kDefaultRegionBatchSize = 64;
inline constexpr std::size_t kMaxBatchWidth = 3200;

struct TextRecognitionAdapter {
  StageInfo info;
  ModelSession model;
  std::array<std::size_t, 3> rec_image_shape{3, 48, 320};
  std::size_t max_batch_width = kMaxBatchWidth;
  CharacterDictionary dictionary;
  std::size_t max_text_length = 25;
  float score_threshold = 0.0f;
  bool return_word_box = false;
};

// Times of the last call on this thread, in milliseconds.
struct RecognitionTimings {
  double preprocess_ms = 0.0;
  double inference_ms = 0.0;
  double decode_ms = 0.0;
  std::size_t batches = 0;
};
const RecognitionTimings& last_recognition_timings();

// Tensor width of a batch: H × the widest ratio (at least W0 / H), capped at max_batch_width.
std::size_t recognition_batch_width(const TextRecognitionAdapter& stage, const std::vector<const RgbImage*>& crops);

// Writes one crop, resized to the batch height, into its 3 × H × W slice (blue, green, red
// planes, values (v / 255 − 0.5) × 2, right padding 0).
void fill_recognition_input(const RgbImage& crop, std::size_t height, std::size_t width, float* out);

// Hears the regions of each batch as soon as it is read: the image they belong to and their
// places in its slots. Called from the thread that read the batch, one call at a time.
using RegionsRead =
    std::function<void(std::size_t image, const std::vector<std::size_t>& regions, const RegionSlots& slots)>;

// Fills slots[image][region] for every crop; `region_batch_size` unset means 64. With a
// listener the first crops in reading order go first, one per session, so that the top of a
// page is known while the rest is still being read.
Status recognize_text_regions(const TextRecognitionAdapter& stage, std::optional<std::size_t> region_batch_size,
                              std::vector<RegionCrop> crops, std::vector<RegionSlots>& slots, std::size_t image_count,
                              const RegionsRead* on_read = nullptr);

}  // namespace vantorel::ocr
