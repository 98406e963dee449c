/*
 * Carries a list of images through page preparation, detection, cropping, line orientation and
 * recognition, and gathers one result per image. Pages are detected in groups, but their crops go
 * into one pending list that crosses page borders and is recognised in bulk. What ties a crop back
 * to its place is the pair of page index and polygon index, which addresses a slot laid out before
 * recognition starts. Slots are filled in whatever order recognition takes and read back in
 * polygon order, so reading order survives the batching. Errors end the run at once.
 */
#include "ocr_engine/pipeline/pipeline_run.h"

#include <algorithm>

#include "ocr_engine/lines/line_ends.h"
#include "ocr_engine/lines/line_joins.h"
#include "ocr_engine/lines/reading_order.h"
#include "ocr_engine/lines/region_crop.h"
#include "ocr_engine/lines/text_rows.h"
#include "ocr_engine/page/document_preprocess.h"
#include "ocr_engine/recognition/text_recognition.h"

namespace vantorel::ocr {
namespace {

// One input on its way to detection. page_image is what the later steps read and may be the same
// shared image as source_image when no page stage ran. orientation_angle is what the result
// reports, while rotate_back_angle is what maps polygons back to the input, so the two can differ
// once the page is rectified. The oriented sizes stay 0 without an orientation stage and are read
// only while rotate_back_angle is set.
struct PreparedPage {
  SharedRgbImage source_image;
  std::optional<float> orientation_angle;
  std::optional<float> rotate_back_angle;
  std::uint32_t oriented_width = 0;
  std::uint32_t oriented_height = 0;
  SharedRgbImage page_image;
  SharedRgbImage rectified_image;
};

Result<PreparedPage> prepare_page(const OcrPipeline& pipeline, RgbImage image) {
  PreparedPage page;
  page.source_image = share(std::move(image));
  page.page_image = page.source_image;
  if (pipeline.document_orientation) {
    auto oriented = correct_document_orientation(*pipeline.document_orientation, page.page_image);
    if (!oriented) return std::move(oriented).error();
    page.page_image = oriented.value().image;
    page.orientation_angle = oriented.value().angle;
    page.rotate_back_angle = oriented.value().angle;
    // The size of the image after the turn, not of the input, and taken before the rectifier can
    // replace page_image. Turning points back needs the frame the points were found in: an input
    // 1000 wide and 600 high, turned by 90°, gives 600 and 1000 here.
    page.oriented_width = static_cast<std::uint32_t>(page.page_image->cols);
    page.oriented_height = static_cast<std::uint32_t>(page.page_image->rows);
  }
  if (pipeline.rectifier) {
    auto rectified = rectify_document(*pipeline.rectifier, page.page_image);
    if (!rectified) return std::move(rectified).error();
    // Copy first, move second: the other way round, page_image would be taken from a moved-from
    // value.
    page.page_image = rectified.value();
    page.rectified_image = std::move(rectified).value();
    page.rotate_back_angle.reset();  // the page is no longer a turned copy of the input
  }
  return page;
}

// Detection of one group; a failed group is retried page by page, so that one page the
// detector cannot take does not cost the others their text.
Result<std::vector<std::vector<DetectedRegion>>> detect_group(const TextDetectionAdapter& detection,
                                                              const std::vector<SharedRgbImage>& group) {
  auto together = run_text_detection(detection, group);
  if (together) return std::move(together).value();
  std::vector<std::vector<DetectedRegion>> single;
  single.reserve(group.size());
  for (const SharedRgbImage& page : group) {
    auto alone = run_text_detection(detection, {page});
    if (!alone) return std::move(alone).error();
    auto lists = std::move(alone).value();
    // A page without a list still gets an empty entry, so position k here stays page k of the
    // group.
    single.push_back(lists.empty() ? std::vector<DetectedRegion>{} : std::move(lists.front()));
  }
  return single;
}

// The page's crops turned by the text-line classifier, in RegionCrop order.
Status orient_lines(const OrientationClassifierAdapter& stage, std::vector<RegionCrop>& crops) {
  std::vector<RgbImage> images;
  images.reserve(crops.size());
  for (const RegionCrop& c : crops) images.push_back(*c.crop);
  auto classified = classify_orientation(stage.classifier, std::move(images), stage.labels, stage.topk);
  if (!classified) {
    return wrap_adapter_error("TextLineOrientationAdapter",
                              "failed to classify text line orientation (topk=" + std::to_string(stage.topk) + ")",
                              std::move(classified).error());
  }
  const ClassifierResult& result = classified.value();
  for (std::size_t j = 0; j < crops.size() && j < result.class_ids.size(); ++j) {
    // A crop the classifier could not judge keeps its pixels and an unset line_angle, which
    // differs from a judged angle of 0.
    if (result.class_ids[j].empty()) continue;
    const std::size_t best = result.class_ids[j][0];
    crops[j].line_angle = static_cast<float>(best) * 180.0f;
    // The line model's class 1 means 180°, but turn_by_class counts in the page model's steps of
    // 90°, hence 2. A half turn keeps width and height, so the aspect ratio stored with the crop
    // earlier still holds.
    if (best == 1) crops[j].crop = share(turn_by_class(*crops[j].crop, 2));
  }
  return {};
}

// Changes the region in place, so it must run once per region; a second call would turn the points
// again. width and height are those of the turned page.
void rotate_region_back(PipelineRegion& region, float angle, std::uint32_t width, std::uint32_t height) {
  auto back = [&](Polygon& p) { p = rotate_points_back(p, angle, width, height); };
  back(region.polygon);
  if (region.word_boxes) {
    for (Polygon& box : *region.word_boxes) back(box);
  }
}

}  // namespace

Result<std::vector<PipelineImageResult>> run_ocr_pipeline(const OcrPipeline& pipeline, std::vector<RgbImage> images,
                                                          const ImageRegionsRead* on_read) {
  if (images.empty()) {
    return OcrEngineError::invalid_input(
        "Validation failed in OCR Pipeline: field 'images' expected non-empty slice, but got 'empty slice'");
  }

  // A. Pages.
  std::vector<PreparedPage> pages;
  pages.reserve(images.size());
  for (RgbImage& image : images) {
    auto page = prepare_page(pipeline, std::move(image));
    if (!page) return std::move(page).error();
    pages.push_back(std::move(page).value());
  }
  images.clear();

  // B. Detection in groups, then reading order.
  const std::size_t group_size = std::max<std::size_t>(pipeline.image_batch_size.value_or(kDefaultImageBatchSize), 1);
  std::vector<std::vector<Polygon>> polygons(pages.size());
  // With 20 pages and the default size of 8 the groups are 0-7, 8-15 and 16-19. The lower bound of
  // 1 on group_size keeps this loop advancing even if the pipeline holds a 0.
  for (std::size_t first = 0; first < pages.size(); first += group_size) {
    const std::size_t last = std::min(pages.size(), first + group_size);
    std::vector<SharedRgbImage> group;
    for (std::size_t i = first; i < last; ++i) group.push_back(pages[i].page_image);
    auto detected = detect_group(pipeline.detection, group);
    if (!detected) return std::move(detected).error();
    auto& lists = detected.value();
    for (std::size_t k = 0; k < lists.size() && first + k < last; ++k) {
      std::vector<Polygon> found;
      found.reserve(lists[k].size());
      for (DetectedRegion& r : lists[k]) found.push_back(std::move(r.polygon));
      // Works from the inside out: split lines are joined first, so that the ends extended are
      // those of whole lines, and the ordering sees the final shapes. group[k] is the image the
      // polygons were found on, so their coordinates fit it.
      polygons[first + k] =
          order_regions(pipeline.text_kind, extend_line_ends(*group[k], join_split_lines(std::move(found))));
    }
  }
  // One empty slot per polygon, sized before recognition because crops refer to their slot by
  // index.
  std::vector<RegionSlots> slots(pages.size());
  std::size_t polygon_total = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    slots[i].resize(polygons[i].size());
    polygon_total += polygons[i].size();
  }

  RegionsRead heard;
  if (on_read) {
    // Translates the recogniser's report of slot indices into regions for the caller. Each region
    // is copied before it is turned back, because the slot itself is turned later when the results
    // are built. The lambda refers to pages by reference, so pages must stay in place until
    // recognition ends.
    heard = [&](std::size_t image, const std::vector<std::size_t>& regions, const RegionSlots& filled) {
      std::vector<PipelineRegion> read;
      for (std::size_t r : regions) {
        if (!filled[r]) continue;
        read.push_back(*filled[r]);
        if (pages[image].rotate_back_angle) {
          rotate_region_back(read.back(), *pages[image].rotate_back_angle, pages[image].oriented_width,
                             pages[image].oriented_height);
        }
      }
      if (!read.empty()) (*on_read)(image, std::move(read));
    };
  }
  const RegionsRead* const hears = on_read ? &heard : nullptr;

  // C, D. Crops, text-line orientation and recognition in bulk across pages.
  std::vector<RegionCrop> pending;
  pending.reserve(std::min(polygon_total, kMaxPendingCrops));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::vector<RegionCrop> crops;
    for (std::size_t r = 0; r < polygons[i].size(); ++r) {
      auto crop = crop_text_region(*pages[i].page_image, polygons[i][r]);
      if (!crop) continue;  // a polygon that cannot be cut out simply yields no region
      RgbImage line = tighten_to_text_rows(crop.value());
      const float ratio = crop_aspect_ratio(line);
      // The ratio is measured on the tightened crop, while the polygon stays as detected. r is the
      // slot index and keeps its value even when earlier polygons gave no crop.
      crops.push_back({i, polygons[i][r], std::nullopt, share(std::move(line)), r, ratio});
    }
    if (pipeline.text_line_orientation && !crops.empty()) {
      if (auto s = orient_lines(*pipeline.text_line_orientation, crops); !s) return std::move(s).error();
    }
    for (RegionCrop& c : crops) {
      pending.push_back(std::move(c));
      // A full list is recognised at once, which bounds the crops held here. With 5000 crops this
      // runs at 4096 and the call after the loop takes the other 904; a page split between the two
      // calls is no problem, since its slots are shared.
      if (pending.size() == kMaxPendingCrops) {
        auto s = recognize_text_regions(pipeline.recognition, pipeline.region_batch_size, std::move(pending), slots,
                                        pages.size(), hears);
        if (!s) return std::move(s).error();
        // The list was moved from, so it is replaced by a fresh one before more crops are added.
        pending = {};
        pending.reserve(kMaxPendingCrops);
      }
    }
  }
  if (!pending.empty()) {
    auto s = recognize_text_regions(pipeline.recognition, pipeline.region_batch_size, std::move(pending), slots,
                                    pages.size(), hears);
    if (!s) return std::move(s).error();
  }

  // E. Results.
  std::vector<PipelineImageResult> results;
  results.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PipelineImageResult result;
    // Unfilled slots are dropped and the rest close up: if slots 0 and 2 of three are filled, they
    // become regions 0 and 1. A region's position in the result is therefore not its polygon
    // index.
    for (auto& slot : slots[i]) {
      if (!slot) continue;
      if (pages[i].rotate_back_angle) {
        rotate_region_back(*slot, *pages[i].rotate_back_angle, pages[i].oriented_width, pages[i].oriented_height);
      }
      result.regions.push_back(std::move(*slot));
    }
    result.orientation_angle = pages[i].orientation_angle;
    result.name = std::make_shared<const std::string>("image_" + std::to_string(i));
    result.source_image = pages[i].source_image;
    result.index = i;
    result.rectified_image = pages[i].rectified_image;
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace vantorel::ocr
