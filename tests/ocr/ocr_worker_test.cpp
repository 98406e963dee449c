// The worker with the shipped models: where it finds them, how it recovers, what it leaves
// behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "src/ocr/ocr_worker.h"
#include "tests/ocr/ocr_test_support.h"

namespace vantorel::ocr {
namespace {

namespace fs = std::filesystem;

ResourceDirectory folder_of(const std::string& path) {
  return [path](std::string&) { return std::optional<std::string>(path); };
}

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::string readable_image() { return test::data_url_of(test::render_text(420, 80, {"Hello world"}, 26)); }

TEST(OcrWorker, ResourceLookupOrder) {
  test::TempFolder folder;
  const fs::path base(folder.path());
  const std::string name = "model.onnx";
  EXPECT_EQ(resolve_ocr_resource(folder_of(folder.path()), name).error,
            "OCR resource not found: model.onnx (checked under " + folder.path() + ")");
  touch(base / name);
  EXPECT_EQ(resolve_ocr_resource(folder_of(folder.path()), name).path, (base / name).string());
  touch(base / "resources" / "ocr" / name);
  EXPECT_EQ(resolve_ocr_resource(folder_of(folder.path()), name).path, (base / "resources" / "ocr" / name).string());
  touch(base / "ocr" / name);
  EXPECT_EQ(resolve_ocr_resource(folder_of(folder.path()), name).path, (base / "ocr" / name).string());

  const ResourceDirectory broken = [](std::string& error) {
    error = "no executable path";
    return std::optional<std::string>();
  };
  EXPECT_EQ(resolve_ocr_resource(broken, name).error, "Unable to resolve resource directory: no executable path");
}

TEST(OcrWorker, MissingModelIsReportedFirstAndLookedForAgain) {
  test::TempFolder folder;
  folder.link_resource(kRecognitionModelFile);
  folder.link_resource(kDictionaryFile, "resources/ocr");
  OcrRuntime runtime;
  const std::string missing = "OCR resource not found: pp-ocrv4_mobile_det.onnx (checked under " + folder.path() + ")";
  // Reported whatever the image: the models come first.
  EXPECT_EQ(ocr_worker(folder_of(folder.path()), "not a data url", runtime).error, missing);
  EXPECT_EQ(ocr_worker(folder_of(folder.path()), readable_image(), runtime).error, missing);
  EXPECT_EQ(runtime.builds(), 0u);

  // A model that does not load fails the build; the next call builds again.
  std::ofstream(folder.path() + "/" + kDetectionModelFile) << "not a model";
  const OcrOutcome broken = ocr_worker(folder_of(folder.path()), readable_image(), runtime);
  EXPECT_EQ(broken.error.rfind("Failed to initialize OCR models: model load failed for '" + folder.path() + "/" +
                                   kDetectionModelFile + "'",
                               0),
            0u)
      << broken.error;
  EXPECT_EQ(runtime.builds(), 0u);

  fs::remove(folder.path() + "/" + kDetectionModelFile);
  folder.link_resource(kDetectionModelFile, "");
  const OcrOutcome outcome = ocr_worker(folder_of(folder.path()), readable_image(), runtime);
  ASSERT_TRUE(outcome.response.has_value()) << outcome.error;
  EXPECT_EQ(outcome.response->image_width, 420u);
  EXPECT_EQ(runtime.builds(), 1u);
}

class WorkerWithModels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {kDetectionModelFile, kRecognitionModelFile, kDictionaryFile})
      resources_.link_resource(name);
  }
  ResourceDirectory resources() const { return folder_of(resources_.path()); }
  test::TempFolder resources_;
};

TEST_F(WorkerWithModels, TwoCallsAtOnceLoadTheModelsOnce) {
  OcrRuntime runtime;
  const std::string image = readable_image();
  OcrOutcome a, b;
  std::thread first([&] { a = ocr_worker(resources(), image, runtime); });
  std::thread second([&] { b = ocr_worker(resources(), image, runtime); });
  first.join();
  second.join();
  ASSERT_TRUE(a.response.has_value()) << a.error;
  ASSERT_TRUE(b.response.has_value()) << b.error;
  EXPECT_EQ(runtime.builds(), 1u);
  ASSERT_FALSE(a.response->regions.empty());
  EXPECT_EQ(a.response->regions[0].text, b.response->regions[0].text);
}

TEST_F(WorkerWithModels, AQuietSpellReleasesTheEngineAndTheNextCallReadsAgain) {
  using namespace std::chrono_literals;
  OcrRuntime runtime(400ms);
  const std::string image = readable_image();
  for (int call = 0; call < 2; ++call) {
    const OcrOutcome outcome = ocr_worker(resources(), image, runtime);
    ASSERT_TRUE(outcome.response.has_value()) << outcome.error;
  }
  // Calls closer together than the quiet time share one engine.
  EXPECT_EQ(runtime.builds(), 1u);
  EXPECT_EQ(runtime.releases(), 0u);

  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (runtime.releases() == 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(runtime.releases(), 1u);
  EXPECT_FALSE(runtime.with_pipeline([](const OcrPipeline&) {}));

  const OcrOutcome again = ocr_worker(resources(), image, runtime);
  ASSERT_TRUE(again.response.has_value()) << again.error;
  ASSERT_EQ(again.response->regions.size(), 1u);
  EXPECT_EQ(again.response->regions[0].text, "Hello world");
  EXPECT_EQ(runtime.builds(), 2u);
}

TEST_F(WorkerWithModels, ReadsByContentAndLeavesNoTemporaryFile) {
  test::TempFolder temp;
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  OcrRuntime runtime;

  // A JPEG labelled as PNG is read as the JPEG it is.
  const OcrOutcome jpeg = ocr_worker(
      resources(), test::data_url_of(test::render_text(420, 80, {"Hello world"}, 26), ".jpg", "image/png"), runtime);
  ASSERT_TRUE(jpeg.response.has_value()) << jpeg.error;
  ASSERT_EQ(jpeg.response->regions.size(), 1u);
  EXPECT_EQ(jpeg.response->regions[0].text, "Hello world");
  EXPECT_TRUE(temp.entries().empty());

  // A PNG whose header reads but whose pixels do not: the file existed, and is gone again.
  std::vector<std::uint8_t> png;
  cv::imencode(".png", test::render_text(64, 64, {}), png);
  png.resize(png.size() - 30);
  png.insert(png.end(), 30, 0);
  const OcrOutcome broken = ocr_worker(resources(), test::data_url_of_bytes(png), runtime);
  EXPECT_EQ(broken.error, "Failed to prepare OCR image: image load");
  EXPECT_TRUE(temp.entries().empty());

  // A JPEG cut short decodes with grey rows and no complaint: it is an error, not a blank image.
  std::vector<std::uint8_t> jpg;
  cv::imencode(".jpg", test::render_text(420, 80, {"Hello world"}, 26), jpg);
  for (const std::size_t keep : {jpg.size() / 2, jpg.size() - 2}) {
    const std::vector<std::uint8_t> cut(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(keep));
    const OcrOutcome truncated = ocr_worker(resources(), test::data_url_of_bytes(cut), runtime);
    EXPECT_FALSE(truncated.response.has_value()) << keep;
    EXPECT_EQ(truncated.error, "Failed to prepare OCR image: the JPEG data ends before the image does") << keep;
  }
  EXPECT_TRUE(temp.entries().empty());

  // Bytes of no known format are refused before any file is made.
  const OcrOutcome unknown = ocr_worker(resources(), "data:image/png;base64,aGVsbG8gd29ybGQ=", runtime);
  EXPECT_EQ(unknown.error, "Failed to read OCR image dimensions: The image format could not be determined");
  EXPECT_TRUE(temp.entries().empty());

  // Nothing to read: the size and no regions.
  const OcrOutcome blank = ocr_worker(resources(), test::data_url_of(test::render_text(90, 50, {})), runtime);
  ASSERT_TRUE(blank.response.has_value()) << blank.error;
  EXPECT_EQ(to_json_text(*blank.response), "{\"imageWidth\":90,\"imageHeight\":50,\"regions\":[]}");
  EXPECT_TRUE(temp.entries().empty());

  if (saved)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST(OcrWorker, AFailedRunFailsOnlyItsOwnCall) {
  // A dictionary that does not fit the recogniser: the build succeeds, every run fails. Each
  // call gets its own error; none leaves the runtime unusable.
  test::TempFolder folder;
  folder.link_resource(kDetectionModelFile);
  folder.link_resource(kRecognitionModelFile);
  std::ofstream(folder.path() + "/ocr/" + kDictionaryFile) << "a\nb\nc\n";
  OcrRuntime runtime;
  for (int call = 0; call < 2; ++call) {
    const OcrOutcome outcome = ocr_worker(folder_of(folder.path()), readable_image(), runtime);
    // The engine's own reason, not the name of the stage that failed.
    EXPECT_EQ(outcome.error,
              "OCR inference failed: invalid input: CRNN: the dictionary has 5 symbols but the model scores 6625 "
              "classes per step");
  }
  EXPECT_EQ(runtime.builds(), 1u);
}

}  // namespace
}  // namespace vantorel::ocr
