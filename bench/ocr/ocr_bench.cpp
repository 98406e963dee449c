// OCR benchmark.
//   ocr_bench generate <folder>        writes screenshot.png, paragraph.png and held_out.png with their known
//                                      text (<name>.truth.tsv: left top right bottom text)
//   ocr_bench tuning <folder>          writes tuning_<n>.png and their known text: every font Debian
//                                      and our npm packages ship but the held-out families,
//                                      10 to 28 px, light and dark, in sentences of their own
//   ocr_bench run <image> <out.tsv> [repeats]
//                                      what run_ocr_on_image does, in process: the image as a
//                                      data URL through the worker to the answer's JSON text,
//                                      repeats + 1 times. The first call (it loads the models)
//                                      is reported apart; then the median of the others and the
//                                      peak memory. Writes the regions of the last answer.
//   ocr_bench engine <image> <out.tsv> [repeats]
//                                      the engine's stages alone with the application's settings,
//                                      timed one by one; OCR_BENCH_REGION_BATCH overrides the
//                                      recogniser's batch size, OCR_BENCH_SPIN (0 or 1) whether
//                                      idle runtime threads spin, OCR_BENCH_THREADS and
//                                      OCR_BENCH_SESSIONS the detector's threads per session and
//                                      number of sessions, OCR_BENCH_REC_THREADS,
//                                      OCR_BENCH_REC_SESSIONS and OCR_BENCH_REC_ARENA (0: off)
//                                      the recogniser's.
#include <opencv2/freetype.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ocr_engine/lines/line_ends.h"
#include "ocr_engine/lines/line_joins.h"
#include "ocr_engine/lines/reading_order.h"
#include "ocr_engine/lines/region_crop.h"
#include "ocr_engine/lines/text_rows.h"
#include "ocr_engine/pipeline/app_settings.h"
#include "ocr_engine/pipeline/pipeline_builder.h"
#include "src/core/base64.h"
#include "src/ocr/ocr_worker.h"

using namespace vantorel::ocr;

namespace {

// One line of text to draw. Callers fill it by position, as in {text, x, baseline, height, font,
// colour}, so the order of the fields matters. baseline is the y on which the letters stand, not
// the top of the text, and font must not be empty because Canvas::text looks at its first
// character.
struct Item {
  std::string text;
  int x, baseline, height;
  std::string font;
  cv::Scalar colour;  // BGR as OpenCV writes it
};

// Picture and known text grow together: text() draws a line and records its box, while fill() only
// paints. A fill placed after a text would cover the letters and leave their truth row behind, so
// the pages paint their bands and panels before writing on them.
struct Canvas {
  cv::Mat image;
  std::vector<std::string> truth;

  void fill(cv::Rect r, cv::Scalar bgr) { image(r).setTo(bgr); }
  // Draws first and records last. If the font cannot be loaded or drawn, OpenCV throws before
  // truth is touched, and tuning() relies on that to skip a font without leaving a row for text
  // that is not in the picture.
  void text(const Item& item) {
    auto ft = cv::freetype::createFreeType2();
    // A font that starts with a slash is taken as a full path, which is what tuning_fonts()
    // returns; other names, including the "../../" ones in held_out(), are resolved against
    // VANTOREL_FONT_DIR.
    ft->loadFontData(item.font.front() == '/' ? item.font : std::string(VANTOREL_FONT_DIR) + "/" + item.font, 0);
    int base = 0;
    const cv::Size size = ft->getTextSize(item.text, item.height, -1, &base);
    ft->putText(image, item.text, {item.x, item.baseline}, item.height, item.colour, -1, cv::LINE_AA, true);
    // Columns are left, top, right, bottom and text, parted by tabs. The box is built around the
    // baseline: with a baseline of 210, a size.height of 14 and a base of 4 it runs from 196 to
    // 214.
    truth.push_back(std::to_string(item.x) + "\t" + std::to_string(item.baseline - size.height) + "\t" +
                    std::to_string(item.x + size.width) + "\t" + std::to_string(item.baseline + base) + "\t" +
                    item.text);
  }
  // The folder must exist already, since neither imwrite nor ofstream creates one. Truth rows come
  // out in the order the lines were drawn.
  void save(const std::string& folder, const std::string& name) const {
    cv::imwrite(folder + "/" + name + ".png", image);
    std::ofstream out(folder + "/" + name + ".truth.tsv");
    for (const auto& line : truth) out << line << "\n";
  }
};

const char* kSans = "DejaVuSans.ttf";
const char* kBold = "DejaVuSans-Bold.ttf";
const char* kMono = "DejaVuSansMono.ttf";
const char* kSerif = "DejaVuSerif.ttf";
const cv::Scalar kInk(30, 30, 30), kGrey(110, 110, 110), kLight(235, 235, 235), kBlue(200, 110, 20);

void screenshot(const std::string& folder) {
  Canvas c{cv::Mat(1080, 1920, CV_8UC3, cv::Scalar(255, 255, 255)), {}};
  c.fill({0, 0, 1920, 44}, {49, 45, 43});
  c.text({"Project Notes - Quarterly Planning - Vantorel Editor", 24, 30, 20, kSans, kLight});
  c.fill({0, 44, 300, 1000}, {242, 240, 240});
  const char* menu[] = {"Inbox",    "Drafts",         "Sent Items", "Archive",  "Calendar",
                        "Contacts", "Shared Folders", "Tasks",      "Settings", "Help and Support"};
  // Baselines step by 46 pixels, from 100 for the first entry to 514 for the tenth, inside the
  // side panel that was filled just before.
  for (int i = 0; i < 10; ++i) c.text({menu[i], 32, 100 + 46 * i, 19, kSans, kInk});
  c.text({"Quarterly planning meeting", 350, 110, 34, kBold, kInk});
  c.text({"Tuesday, 14 May at 10:30 in the north conference room", 350, 150, 20, kSans, kGrey});
  const char* body[] = {
      "The team reviewed the progress of the capture tool and agreed on three goals for the next release.",
      "First, text recognition should run on the device and finish in well under a second for a screenshot.",
      "Second, the editor must keep every annotation sharp when an image is exported at a larger scale.",
      "Third, recordings longer than ten minutes need a steady frame rate and a smaller output file.",
      "Maria will collect sample images from the support tickets by Friday and share them with everyone.",
      "Jonas asked whether scrolling capture can stitch pages with sticky headers without visible seams.",
      "The budget for external testing stays at 4,800 euros; travel costs are not part of this plan.",
  };
  for (int i = 0; i < 7; ++i) c.text({body[i], 350, 210 + 34 * i, 18, kSans, kInk});
  c.text({"Action items", 350, 480, 26, kBold, kInk});
  const char* actions[] = {"Prepare the benchmark images and the expected text files",
                           "Measure memory use while three windows are open at once",
                           "Write the release notes and update the keyboard shortcuts page",
                           "Review the export dialog with the design team next week"};
  for (int i = 0; i < 4; ++i) c.text({actions[i], 380, 520 + 32 * i, 18, kSans, kBlue});
  c.fill({350, 660, 1200, 250}, {30, 30, 30});
  const char* code[] = {"def read_lines(image, engine):",
                        "    regions = engine.detect(image)",
                        "    ordered = sorted(regions, key=top_left)",
                        "    return [engine.read(crop(image, r)) for r in ordered]",
                        "",
                        "print(read_lines(load('screen.png'), engine))"};
  for (int i = 0; i < 6; ++i) {
    // An entry without characters is neither drawn nor recorded, yet i still moves on, so it
    // leaves a gap of one 34-pixel row. The sixth row has its baseline at 705 + 5 * 34 = 875,
    // inside the dark panel that spans 660 to 910.
    if (*code[i]) c.text({code[i], 380, 705 + 34 * i, 17, kMono, {220, 220, 220}});
  }
  c.text({"Owner", 1600, 110, 18, kBold, kInk});
  c.text({"Due date", 1740, 110, 18, kBold, kInk});
  const char* owners[] = {"Maria", "Jonas", "Priya", "Tomasz"};
  const char* dates[] = {"17 May", "21 May", "24 May", "31 May"};
  // Owner and date share a baseline but are two separate items, so the truth file holds one row
  // for each table cell rather than one for each table row.
  for (int i = 0; i < 4; ++i) {
    c.text({owners[i], 1600, 150 + 36 * i, 18, kSans, kInk});
    c.text({dates[i], 1740, 150 + 36 * i, 18, kSans, kInk});
  }
  c.fill({0, 1044, 1920, 36}, {204, 122, 0});
  c.text({"Ready", 16, 1068, 15, kSans, {255, 255, 255}});
  c.text({"Line 42, Column 7", 1500, 1068, 15, kSans, {255, 255, 255}});
  c.text({"UTF-8", 1780, 1068, 15, kSans, {255, 255, 255}});
  c.save(folder, "screenshot");
}

void paragraph(const std::string& folder) {
  Canvas c{cv::Mat(600, 1000, CV_8UC3, cv::Scalar(255, 255, 255)), {}};
  const char* lines[] = {
      "When the first maps of the coast were drawn, the harbour was little more",
      "than a narrow inlet sheltered by two low hills. Fishing boats came and went",
      "with the tide, and the market opened only on the mornings when the catch",
      "was good. Over the following century the town grew along the water, and a",
      "stone quay replaced the wooden landing that storms had broken so often.",
      "Merchants built warehouses with thick walls and small windows, and their",
      "ledgers record cargoes of salt, timber, wool and wine. Travellers wrote that",
      "the streets were steep and crowded, that bells rang from three churches, and",
      "that the light on the water changed colour in the late afternoon. Today the",
      "old warehouses hold a library, a bakery and a small museum, and visitors",
      "still climb the hill at sunset to watch the boats return to the harbour.",
      "The museum keeps a copy of the oldest map, dated 1654, in a glass case.",
      "It shows eleven houses, a chapel, a well and a path that leads inland.",
  };
  // Thirteen baselines from 60 to 540 fit the 600-pixel page; a longer text needs a taller canvas.
  for (int i = 0; i < 13; ++i) c.text({lines[i], 40, 60 + 40 * i, 21, kSerif, kInk});
  c.save(folder, "paragraph");
}

// Font families no rule was tuned on (ocr_bench tuning leaves them out), 10 to 28 px, on light paper and on a dark
// band.
void held_out(const std::string& folder) {
  Canvas c{cv::Mat(1600, 1200, CV_8UC3, cv::Scalar(255, 255, 255)), {}};
  c.fill({0, 800, 1200, 800}, {43, 45, 49});
  const char* fonts[] = {"../../opentype/urw-base35/NimbusSans-Regular.otf",
                         "../../opentype/urw-base35/C059-Roman.otf",
                         "../../opentype/urw-base35/P052-Roman.otf",
                         "../../opentype/urw-base35/URWGothic-Book.otf",
                         "../../opentype/urw-base35/NimbusSansNarrow-Regular.otf",
                         "../../opentype/urw-base35/URWBookman-Light.otf"};
  const char* lines[] = {
      "Nearly a third of the seats stay empty.",
      "We will review all licences in March and cancel",
      "the ones nobody used. The budget is $12,400 this year,",
      "about 40% of what we spent before.",
  };
  // One size for each font, and the second band starts three places further on: the first font is
  // drawn at 10 px on light paper and at 22 px on the dark band. Both bands therefore use the same
  // six sizes, but no font repeats its size.
  const int sizes[] = {10, 14, 18, 22, 28, 12};
  for (int band = 0; band < 2; ++band) {
    int y = band * 800 + 10;
    for (int f = 0; f < 6; ++f) {
      const int size = sizes[(f + band * 3) % 6];
      for (const char* line : lines) {
        // y is moved before drawing because it is a baseline. Over the six sizes the steps are 19,
        // 25, 31, 37, 46 and 22, which is 180, so four lines in each font end 730 pixels into a
        // band of 800. Another line or larger sizes could push light-band text into the dark half.
        y += size * 3 / 2 + 4;
        c.text({line, 30, y, size, fonts[f], band ? kLight : kInk});
      }
    }
  }
  c.save(folder, "held_out");
}

// The families of the held-out page: nothing tuned on the tuning pages may come from them.
bool held_out_family(const std::string& file) {
  // Prefixes of the bare file name, without a folder. The hyphen ends the family name:
  // "NimbusSans-" does not match NimbusSansNarrow-Regular.otf, so the narrow family needs its own
  // entry. A font added to held_out() must be added here too, or the tuning pages could use it.
  for (const char* family : {"NimbusSans-", "C059-", "P052-", "URWGothic-", "NimbusSansNarrow-", "URWBookman-"}) {
    if (file.rfind(family, 0) == 0) return true;
  }
  return false;
}

// Collects full paths from the folders that exist on this machine, so the number of fonts, and
// with it the number of tuning pages, depends on what is installed.
std::vector<std::string> tuning_fonts() {
  namespace fs = std::filesystem;
  std::vector<std::string> fonts;
  auto add_folder = [&](const fs::path& folder, const std::string& suffix) {
    // With an error code, opening a missing folder gives an empty walk instead of an exception, so
    // an absent font package just adds nothing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      // The length is compared first because the subtraction is unsigned and would wrap around for
      // a name shorter than the suffix. As the suffix must end the name, "-normal.woff" does not
      // let .woff2 files in.
      if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      // Symbol and dingbat faces hold no Latin letters; Math is a formula face.
      if (held_out_family(name) || name.find("Symbol") != std::string::npos || name.rfind("D050000L", 0) == 0 ||
          name.find("Math") != std::string::npos) {
        continue;
      }
      fonts.push_back(entry.path().string());
    }
  };
  add_folder("/usr/share/fonts/truetype/dejavu", ".ttf");
  add_folder("/usr/share/fonts/truetype/liberation", ".ttf");
  add_folder("/usr/share/fonts/opentype/urw-base35", ".otf");
  for (const char* family : {"inter", "montserrat"}) {
    add_folder(std::string(VANTOREL_REPO_ROOT) + "/frontend/node_modules/@fontsource/" + family + "/files",
               "-normal.woff");
  }
  // Applies to the npm packages alone, whose paths contain "/files/". Of their per-script files it
  // keeps the basic Latin ones: inter-latin-400-normal.woff stays and
  // inter-cyrillic-400-normal.woff goes. The second test is needed because "-latin-ext-" also
  // contains "-latin-".
  std::erase_if(fonts, [](const std::string& f) {
    return f.find("/files/") != std::string::npos &&
           (f.find("-latin-") == std::string::npos || f.find("-latin-ext-") != std::string::npos);
  });
  // Directory order is unspecified, and tuning() picks size and sentences by position in this
  // list. Sorting makes the same set of fonts give the same pages.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// Each font gets two blocks of three lines, one light and one dark, stacked down the page until
// the next block no longer fits. Sentences are taken in turn from one running counter, so the
// first block has sentences 0 to 2, the next 3 to 5, and the third 6, 7 and 0.
void tuning(const std::string& folder) {
  const char* lines[] = {
      "Shipping to Norway takes 3 to 5 working days (express: 24 hours).",
      "Invoice 2024-117 was paid on 9 October; the balance is now $0.00.",
      "Please keep the receipt, because returns without it cannot be accepted.",
      "The river rose by 1.8 metres overnight, flooding fields near the bridge.",
      "Quick brown foxes jump over lazy dogs while the judge watches quietly.",
      "Open settings, choose \"Privacy\" and turn off location history.",
      "About 65% of readers finished the survey; 1,250 left a comment.",
      "if (count > limit) { return error(\"too many items\"); }",
  };
  const int sizes[] = {10, 12, 14, 16, 18, 20, 22, 24, 28};
  const std::vector<std::string> fonts = tuning_fonts();
  int page = 0;
  std::size_t line = 0;
  Canvas c;
  int y = 0;
  // Saves the page in hand and starts a white one. On the first call the canvas has no image yet,
  // so nothing is written. A page is saved here only when another follows it, which is why the
  // last one is saved after the loop.
  auto flush = [&] {
    if (!c.image.empty()) c.save(folder, "tuning_" + std::to_string(page++));
    c = Canvas{cv::Mat(1800, 1400, CV_8UC3, cv::Scalar(255, 255, 255)), {}};
    y = 10;
  };
  flush();
  page = 0;
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    for (int dark = 0; dark < 2; ++dark) {
      // Light and dark lie five places apart: the first font gets 10 and 20 px, the second 14 and
      // 24 px. Since 2 and 9 share no factor, nine fonts in a row go through all nine sizes in
      // each shade.
      const int size = sizes[(f * 2 + static_cast<std::size_t>(dark) * 5) % 9];
      // The height of the whole block, known before drawing so that it is never split between
      // pages: three line steps plus a margin of 8 above and below. For 20 px that is 3 * 34 + 16
      // = 118. It must match the steps made below, or the dark fill and the text drift apart.
      const int block = 3 * (size * 3 / 2 + 4) + 16;
      if (y + block > c.image.rows) flush();
      if (dark) c.fill({0, y, c.image.cols, block}, {43, 45, 49});
      y += 8;
      for (int k = 0; k < 3; ++k) {
        y += size * 3 / 2 + 4;
        try {
          c.text({lines[line++ % std::size(lines)], 30, y, size, fonts[f], dark ? kLight : kInk});
        } catch (const cv::Exception&) {
          std::cerr << "skipped " << fonts[f] << "\n";
          break;
        }
      }
      y += 8;
    }
  }
  // Here page is the index of the page still in hand, hence page + 1 in the count. With no fonts
  // at all, one blank page is still written.
  c.save(folder, "tuning_" + std::to_string(page));
  std::printf("%zu fonts, %d pages\n", fonts.size(), page + 1);
}

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Stage times of one pass in milliseconds. split divides up the recognition stage and is left out
// of total(), where it would count that time twice.
struct Timing {
  double detection = 0, crop = 0, recognition = 0;
  RecognitionTimings split;
  double total() const { return detection + crop + recognition; }
};

// One pass over a single image: detect, tidy and order the polygons, cut out and tighten each
// line, then recognise them in batches. It throws when detection or recognition reports an error,
// and t is written only after both have succeeded.
std::vector<PipelineRegion> read_once(const OcrPipeline& p, const SharedRgbImage& image, Timing& t) {
  auto t0 = Clock::now();
  auto detected = run_text_detection(p.detection, {image});
  if (!detected) throw std::runtime_error(detected.error().text());
  std::vector<Polygon> polygons;
  for (const auto& r : detected.value()[0]) polygons.push_back(r.polygon);
  // Works from the inside out: split lines are joined, the ends of the joined lines are extended
  // using the image, and the result is put in reading order. This counts towards the detection
  // time because t1 is taken afterwards.
  polygons = order_regions(p.text_kind, extend_line_ends(*image, join_split_lines(std::move(polygons))));
  auto t1 = Clock::now();
  std::vector<RegionCrop> crops;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    auto crop = crop_text_region(*image, polygons[i]);
    // A polygon that cannot be cropped is passed over without stopping the pass. The crops after
    // it keep their own i, so their results still land in the slot of their polygon.
    if (!crop) continue;
    RgbImage line = tighten_to_text_rows(crop.value());
    // Measured on the tightened line, and before the next statement moves that line away.
    const float ratio = crop_aspect_ratio(line);
    crops.push_back({0, polygons[i], std::nullopt, share(std::move(line)), i, ratio});
  }
  auto t2 = Clock::now();
  // One list of slots for the one image, with a slot for each polygon, including those without a
  // crop. A slot left empty is dropped when the regions are collected, and the reading order is
  // kept.
  std::vector<RegionSlots> slots(1, RegionSlots(polygons.size()));
  if (auto s = recognize_text_regions(p.recognition, p.region_batch_size, std::move(crops), slots, 1); !s) {
    throw std::runtime_error(s.error().text());
  }
  auto t3 = Clock::now();
  t = {ms(t0, t1), ms(t1, t2), ms(t2, t3), last_recognition_timings()};
  std::vector<PipelineRegion> regions;
  for (auto& slot : slots[0]) {
    if (slot) regions.push_back(std::move(*slot));
  }
  return regions;
}

// Starts from the application's settings and changes only what an environment variable asks for,
// then times the build apart from the passes. The option sets are edited in place, so
// application_pipeline_builder must have filled them.
int run_engine(const std::string& image_path, const std::string& out_path, int repeats) {
  const std::string r = std::string(VANTOREL_OCR_RESOURCE_DIR) + "/";
  OcrPipelineBuilder b = application_pipeline_builder(r + "pp-ocrv4_mobile_det.onnx", r + "en_pp-ocrv4_mobile_rec.onnx",
                                                      r + "en_dict.txt");
  if (const char* batch = std::getenv("OCR_BENCH_REGION_BATCH")) b.region_batch_size = std::strtoul(batch, nullptr, 10);
  if (const char* threads = std::getenv("OCR_BENCH_THREADS")) {
    b.session_options->intra_op_threads = static_cast<unsigned>(std::strtoul(threads, nullptr, 10));
  }
  // The one variable that reaches both detector and recogniser. It replaces their whole map of
  // config entries instead of adding to it.
  if (const char* spin = std::getenv("OCR_BENCH_SPIN")) {
    for (auto* options : {&b.session_options, &b.recognition_session_options}) {
      (*options)->config_entries = std::map<std::string, std::string>{{"session.intra_op.allow_spinning", spin}};
    }
  }
  if (const char* sessions = std::getenv("OCR_BENCH_SESSIONS")) {
    b.session_options->parallel_sessions = static_cast<unsigned>(std::strtoul(sessions, nullptr, 10));
  }
  auto recognition = [&]() -> ModelSessionOptions& { return *b.recognition_session_options; };
  if (const char* threads = std::getenv("OCR_BENCH_REC_THREADS")) {
    recognition().intra_op_threads = static_cast<unsigned>(std::strtoul(threads, nullptr, 10));
  }
  if (const char* sessions = std::getenv("OCR_BENCH_REC_SESSIONS")) {
    recognition().parallel_sessions = static_cast<unsigned>(std::strtoul(sessions, nullptr, 10));
  }
  // Acts only on a value that begins with 0, by putting the plain Cpu provider in place of the
  // configured list; unset or 1 keeps the application's choice.
  if (const char* arena = std::getenv("OCR_BENCH_REC_ARENA"); arena && *arena == '0') {
    recognition().execution_providers = std::vector<ExecutionProviderKind>{ExecutionProviderKind::Cpu};
  }
  auto built_at = Clock::now();
  auto pipeline = build_ocr_pipeline(b);
  if (!pipeline) {
    std::cerr << pipeline.error().text() << "\n";
    return 1;
  }
  const double build_ms = ms(built_at, Clock::now());
  cv::Mat bgr = cv::imread(image_path, cv::IMREAD_COLOR);
  cv::Mat rgb;
  // imread delivers BGR while the engine takes RGB; without the swap, red and blue would change
  // places in what the models see.
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  const SharedRgbImage image = share(rgb);

  std::vector<Timing> timings;
  std::vector<PipelineRegion> regions;
  for (int i = 0; i <= repeats; ++i) {
    Timing t;
    regions = read_once(pipeline.value(), image, t);
    timings.push_back(t);
  }
  const Timing first = timings.front();
  std::vector<Timing> warm(timings.begin() + 1, timings.end());
  // Whole passes are sorted by their total, so the printed stages belong to one real pass and add
  // up to median_ms, which separate medians would not do. For an even number the upper middle is
  // taken: of four passes, the third fastest. With no repeats the first pass stands in.
  std::sort(warm.begin(), warm.end(), [](const Timing& a, const Timing& b) { return a.total() < b.total(); });
  const Timing median = warm.empty() ? first : warm[warm.size() / 2];
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "build_ms %.1f\nfirst_ms %.1f\nmedian_ms %.1f\ndetection_ms %.1f\ncrop_ms %.1f\nrecognition_ms %.1f\n"
      "rec_preprocess_ms %.1f\nrec_inference_ms %.1f\nrec_decode_ms %.1f\nrec_batches %zu\n"
      "regions %zu\npeak_rss_mb %.1f\n",
      build_ms, first.total(), median.total(), median.detection, median.crop, median.recognition,
      median.split.preprocess_ms, median.split.inference_ms, median.split.decode_ms, median.split.batches,
      regions.size(), static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::ofstream out(out_path);
  for (const auto& r : regions) {
    // Turns the polygon into an upright box, starting from its first point, so it needs at least
    // one. The columns match those of the truth files.
    float l = r.polygon[0].x, t = r.polygon[0].y, rt = l, bt = t;
    for (const Point& p : r.polygon) {
      l = std::min(l, p.x);
      t = std::min(t, p.y);
      rt = std::max(rt, p.x);
      bt = std::max(bt, p.y);
    }
    out << l << "\t" << t << "\t" << rt << "\t" << bt << "\t" << *r.text << "\n";
  }
  return 0;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The app's road from the page's data URL to the JSON text it gets back.
int run_worker(const std::string& image_path, const std::string& out_path, int repeats) {
  const std::string bytes = slurp(image_path);
  const std::string data_url =
      "data:image/png;base64," +
      vantorel::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  const vantorel::ocr::ResourceDirectory resources = [](std::string&) {
    return std::optional<std::string>(VANTOREL_REPO_ROOT);  // <root>/resources/ocr
  };
  std::vector<double> times;
  std::string answer;
  rusage cpu_start{};
  for (int i = 0; i <= repeats; ++i) {
    // The processor-time baseline is taken just before the second call, so loading the models in
    // the first is left out.
    if (i == 1) getrusage(RUSAGE_SELF, &cpu_start);
    const auto start = Clock::now();
    vantorel::ocr::OcrOutcome outcome = vantorel::ocr::ocr_worker(resources, data_url);
    if (!outcome.response) {
      std::cerr << outcome.error << "\n";
      return 1;
    }
    answer = vantorel::ocr::to_json_text(*outcome.response);
    times.push_back(ms(start, Clock::now()));
  }
  const double first = times.front();
  std::vector<double> warm(times.begin() + 1, times.end());
  std::sort(warm.begin(), warm.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Processor time per warm call: on a busy machine it says more than the wall clock.
  auto cpu_ms = [](const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
  };
  // User and system time of the whole process, shared among the warm calls: 1500 ms over 5 repeats
  // gives 300. It adds up the threads, so it can exceed the wall time of a call. Without repeats
  // it is the time since the process started.
  const double cpu_per_call = repeats > 0 ? (cpu_ms(usage) - cpu_ms(cpu_start)) / repeats : cpu_ms(usage);
  const auto json = nlohmann::json::parse(answer);
  std::printf("first_ms %.1f\nmedian_ms %.1f\ncpu_ms %.1f\nregions %zu\npeak_rss_mb %.1f\n", first,
              warm.empty() ? first : warm[warm.size() / 2], cpu_per_call, json["regions"].size(),
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::ofstream out(out_path);
  for (const auto& region : json["regions"]) {
    const auto& rect = region["rect"];
    const float l = rect["x"], t = rect["y"], w = rect["width"], h = rect["height"];
    // The answer gives position and size, while the file wants edges: x 350 with width 200 is
    // written as 350 and 550.
    out << l << "\t" << t << "\t" << l + w << "\t" << t + h << "\t" << region["text"].get<std::string>() << "\n";
  }
  return 0;
}

// Memory resident at this moment, unlike ru_maxrss, which is a peak and could not show a release.
// The kernel gives the figure in kB after the six characters of "VmRSS:"; strtod skips the blanks
// and stops at the unit. Returns 0 if the line is not found.
double resident_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0.0;
}

// The engine's release after a quiet spell: resident memory held after a call, after the
// release, and the next call's time, which builds the engine again.
int run_release(const std::string& image_path, int quiet_ms) {
  const std::string bytes = slurp(image_path);
  const std::string data_url =
      "data:image/png;base64," +
      vantorel::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  const vantorel::ocr::ResourceDirectory resources = [](std::string&) {
    return std::optional<std::string>(VANTOREL_REPO_ROOT);
  };
  const double before_mb = resident_mb();
  // A runtime of its own, passed to each call, so that the quiet time and the count of releases
  // belong to the calls made here.
  vantorel::ocr::OcrRuntime runtime{std::chrono::milliseconds(quiet_ms)};
  auto call = [&] {
    const auto start = Clock::now();
    vantorel::ocr::OcrOutcome outcome = vantorel::ocr::ocr_worker(resources, data_url, runtime);
    if (!outcome.response) std::cerr << outcome.error << "\n";
    return ms(start, Clock::now());
  };
  const double first = call();
  const double warm = call();
  // Read straight after the warm call, while the engine should still be loaded. A very small
  // quiet_ms could let the release come first and make held_mb and released_mb alike.
  const double held_mb = resident_mb();
  while (runtime.releases() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double released_mb = resident_mb();
  const double after_release = call();
  std::printf(
      "rss_before_mb %.1f\nfirst_ms %.1f\nwarm_ms %.1f\nheld_mb %.1f\nreleased_mb %.1f\n"
      "first_after_release_ms %.1f\n",
      before_mb, first, warm, held_mb, released_mb, after_release);
  return 0;
}

// A tile of a screenshot as the page sends it: cut out, its longer side scaled to at most
// `longest` pixels, written as JPEG at the page's quality.
int write_tile(const std::string& image_path, const cv::Rect& area, int longest, const std::string& out_path) {
  const cv::Mat image = cv::imread(image_path, cv::IMREAD_COLOR);
  if (image.empty()) return 1;
  // The intersection trims an area that reaches past the edge, where taking the region would
  // otherwise throw.
  cv::Mat tile = image(area & cv::Rect(0, 0, image.cols, image.rows)).clone();
  // Capped at 1 so that a small tile is never enlarged. A 1920x1080 tile with longest 960 gets the
  // factor 0.5 and becomes 960x540; INTER_AREA averages the source pixels, which keeps thin
  // strokes from dropping out.
  const double factor = std::min(1.0, static_cast<double>(longest) / std::max(tile.cols, tile.rows));
  if (factor < 1.0) cv::resize(tile, tile, cv::Size(), factor, factor, cv::INTER_AREA);
  return cv::imwrite(out_path, tile, {cv::IMWRITE_JPEG_QUALITY, 82}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) {
    screenshot(argv[2]);
    paragraph(argv[2]);
    held_out(argv[2]);
    return 0;
  }
  if (mode == "tuning" && argc == 3) {
    tuning(argv[2]);
    return 0;
  }
  const int repeats = argc == 5 ? std::atoi(argv[4]) : 5;
  if (mode == "run" && (argc == 4 || argc == 5)) return run_worker(argv[2], argv[3], repeats);
  if (mode == "engine" && (argc == 4 || argc == 5)) return run_engine(argv[2], argv[3], repeats);
  // Arguments in order: image, x, y, width, height, longest side, output file. The exit code is 1
  // if the image cannot be read or the tile cannot be written.
  if (mode == "tile" && argc == 9) {
    return write_tile(argv[2], {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])},
                      std::atoi(argv[7]), argv[8]);
  }
  // Here the third argument is the quiet time in milliseconds, not an output file; the figures go
  // to standard output.
  if (mode == "release" && argc == 4) return run_release(argv[2], std::atoi(argv[3]));
  std::cerr << "usage: ocr_bench generate <folder> | ocr_bench run|engine <image> <out.tsv> [repeats]\n";
  return 2;
}
