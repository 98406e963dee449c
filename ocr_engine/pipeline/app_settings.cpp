#include "ocr_engine/pipeline/app_settings.h"

#include <algorithm>
#include <thread>

namespace vantorel::ocr {

TextDetectionOptions application_detection_options() {
  TextDetectionOptions d;
  d.max_candidates = 1000;
  d.score_threshold = 0.15f;
  d.box_threshold = 0.35f;
  // A line-final full stop scores low on the probability map; at 1.6 the grown box ended on
  // the stop's last inked column in some fonts (URW Gothic, 18 and 24 px) and the recogniser,
  // given no paper after it, dropped it.
  d.unclip_ratio = 1.8f;
  return d;
}

ModelSessionOptions application_session_options() {
  ModelSessionOptions o;
  // The runtime's default here is one thread; a batch spreads well over every core. Idle
  // runtime threads must not spin: on a busy desktop spinning threads fight the ones doing
  // the work, and a screenshot took ten times as long (bench/ocr, engine mode).
  o.intra_op_threads = std::max(1u, std::thread::hardware_concurrency());
  o.config_entries = std::map<std::string, std::string>{{"session.intra_op.allow_spinning", "0"}};
  o.log_severity = 3;  // errors only, as on the default path
  return o;
}

ModelSessionOptions application_recognition_session_options() {
  ModelSessionOptions o = application_session_options();
  // A page's lines are many small independent runs. One run across every core waits at each
  // operator for its slowest thread, and on a busy desktop some thread is always waiting for a
  // processor: the held-out page's lines took 1.8 to 2.5 times tesseract's time that way, and
  // 0.5 to 1.2 times as side-by-side runs of two threads each (bench/ocr, engine mode, load 27
  // to 40).
  // Each session holds its own working memory for a batch of long lines, about 200 MB for a
  // terminal's lines: four of two threads held 1,176 MB at peak on a 1280 x 1080 tile of terminal
  // text, two of four threads 744 MB and were no slower (12.6 against 19.1 s, one run each at load
  // 53), one of eight 511 MB but 16.8 s.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  o.intra_op_threads = std::min(cores, 4u);
  o.parallel_sessions = std::max(1u, cores / 4);
  return o;
}

OcrPipelineBuilder application_pipeline_builder(std::string detection_model, std::string recognition_model,
                                                std::string dictionary) {
  OcrPipelineBuilder b;
  b.detection_model_path = std::move(detection_model);
  b.recognition_model_path = std::move(recognition_model);
  b.dictionary_path = std::move(dictionary);
  b.detection_options = application_detection_options();
  b.region_batch_size = kApplicationRegionBatchSize;
  b.session_options = application_session_options();
  b.recognition_session_options = application_recognition_session_options();
  return b;
}

}  // namespace vantorel::ocr
