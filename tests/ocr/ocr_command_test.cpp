// run_ocr_on_image through the real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/command_harness.h"
#include "tests/ocr/ocr_test_support.h"

namespace vantorel {
namespace {

using nlohmann::json;

// The model folder comes first, so the harness can point the OCR commands at it.
struct ModelFolder {
  // Owns the folder holding the linked model files, so it has to exist for as long as a command
  // may still load them.
  ocr::test::TempFolder resources;
  ModelFolder() {
    for (const char* name : {ocr::kDetectionModelFile, ocr::kRecognitionModelFile, ocr::kDictionaryFile}) {
      resources.link_resource(name);
    }
  }
};

// Bases are built in the order listed and destroyed in reverse, so `resources` exists when the
// constructor below calls `resources.path()`, and the folder outlasts the command harness.
// Swapping the bases would read a member that is not built yet.
struct OcrHarness : ModelFolder, testing::CommandHarness {
  OcrHarness()
      : testing::CommandHarness([path = resources.path()](CommandServices& s) {
          // The path is captured by value, so the callback doesn't depend on this object. It
          // always yields a folder and leaves its error string untouched.
          s.ocr_resources = [path](std::string&) { return std::optional<std::string>(path); };
        }) {}
};

TEST(RunOcrOnImage, RequestForms) {
  OcrHarness h;
  // An image with no text lines gives an empty region list, which lets the successful cases
  // compare the whole reply with one fixed string.
  const std::string blank = ocr::test::data_url_of(ocr::test::render_text(90, 50, {}));
  // Compared as text, not as parsed JSON, so key order and spacing count too.
  const std::string answer = "{\"imageWidth\":90,\"imageHeight\":50,\"regions\":[]}";
  const std::string prefix = "invalid args `request` for command `run_ocr_on_image`: ";
  struct Case {
    const char* name;
    json args;
    bool ok;
    std::string body;
  };
  // Each row sends one shape of `request`. Argument errors carry the prefix, while the last row
  // expects the bare message of the work itself. The 65-byte stream name is one byte over the
  // limit of 64.
  const std::vector<Case> cases = {
      {"object with a further key", {{"request", {{"dataUrl", blank}, {"other", 1}}}}, true, answer},
      {"array of the data URL", {{"request", json::array({blank})}}, true, answer},
      {"no request", json::object(), false, prefix + "command run_ocr_on_image missing required key request"},
      {"number", {{"request", 5}}, false, prefix + "invalid type: integer `5`, expected struct RunOcrRequest"},
      {"object without dataUrl", {{"request", json::object()}}, false, prefix + "missing field `dataUrl`"},
      {"empty array",
       {{"request", json::array()}},
       false,
       prefix + "invalid length 0, expected struct RunOcrRequest with 1 element"},
      {"two elements",
       {{"request", json::array({blank, "x"})}},
       false,
       prefix + "invalid length 2, expected fewer elements in array"},
      {"first element not a string",
       {{"request", json::array({5})}},
       false,
       prefix + "invalid type: integer `5`, expected a string"},
      {"a stream name", {{"request", {{"dataUrl", blank}, {"stream", "tile-0-0:1"}}}}, true, answer},
      {"a stream name that is no string",
       {{"request", {{"dataUrl", blank}, {"stream", 5}}}},
       false,
       prefix + "invalid type: integer `5`, expected a string"},
      {"a stream name too long",
       {{"request", {{"dataUrl", blank}, {"stream", std::string(65, 's')}}}},
       false,
       prefix + "stream name of 65 bytes, expected at most 64"},
      {"worker error passes unchanged",
       {{"request", {{"dataUrl", "data:image/png;base64"}}}},
       false,
       "Invalid data URL"},
  };
  for (const Case& c : cases) {
    auto reply = h.call("run_ocr_on_image", c.args);
    // Stops at the first missing reply, because the next lines dereference it.
    ASSERT_TRUE(reply.has_value()) << c.name;
    EXPECT_EQ(reply->ok, c.ok) << c.name;
    EXPECT_EQ(reply->body, c.body) << c.name;
  }
}

TEST(RunOcrOnImage, AnswersWithTheRegionsOfARealImage) {
  OcrHarness h;
  const auto image = ocr::test::render_text(520, 120, {"Quarterly planning", "Due date 31 May"}, 26);
  auto reply = h.call("run_ocr_on_image", {{"request", {{"dataUrl", ocr::test::data_url_of(image)}}}});
  ASSERT_TRUE(reply.has_value());
  ASSERT_TRUE(reply->ok) << reply->body;
  const json answer = json::parse(reply->body);
  EXPECT_EQ(answer["imageWidth"], 520);
  EXPECT_EQ(answer["imageHeight"], 120);
  // Must hold before the indexing below: reading past the end of a const JSON array is undefined.
  ASSERT_EQ(answer["regions"].size(), 2u);
  EXPECT_EQ(answer["regions"][0]["id"], "ocr-region-0");
  EXPECT_EQ(answer["regions"][0]["text"], "Quarterly planning");
  EXPECT_EQ(answer["regions"][1]["text"], "Due date 31 May");
  EXPECT_EQ(answer["regions"][1]["points"].size(), 4u);
}

TEST(RunOcrOnImage, TellsTheAskingWindowTheTopLinesBeforeItAnswers) {
  OcrHarness h;
  // The events are expected to be addressed to this window, so it is added before the call.
  h.windows.add_window("main");
  // Six different lines, more than the four places checked at the end, so finding the first line
  // among them says something about order.
  const std::vector<std::string> lines = {"Alpha team report",   "Budget review today", "Shipping costs rose",
                                          "Lisbon office opens", "Send questions soon", "Planning meeting notes"};
  const auto image = ocr::test::render_text(560, 300, lines, 26, "dejavu/DejaVuSans.ttf", 46);
  auto reply =
      h.call("run_ocr_on_image", {{"request", {{"dataUrl", ocr::test::data_url_of(image)}, {"stream", "s-1"}}}});
  ASSERT_TRUE(reply.has_value());
  ASSERT_TRUE(reply->ok) << reply->body;
  const json answer = json::parse(reply->body);
  ASSERT_EQ(answer["regions"].size(), lines.size());

  std::vector<std::string> heard;
  for (const auto& e : h.windows.emitted()) {
    // Other events may be recorded as well; only the early region reports count here.
    if (e.event != "ocr-regions-read") continue;
    EXPECT_EQ(e.target, std::optional<std::string>("main"));
    EXPECT_EQ(e.payload["stream"], "s-1");
    EXPECT_EQ(e.payload["imageWidth"], 560);
    for (const auto& r : e.payload["regions"]) heard.push_back(r["text"]);
  }
  // Every line is heard once, the page's first line among the first ones told (one per session).
  ASSERT_EQ(heard.size(), lines.size());
  // Sorting copies checks that each line came exactly once in whatever order, while `heard` keeps
  // the order of arrival for the check after it.
  std::vector<std::string> sorted_heard = heard, sorted_lines = lines;
  std::sort(sorted_heard.begin(), sorted_heard.end());
  std::sort(sorted_lines.begin(), sorted_lines.end());
  EXPECT_EQ(sorted_heard, sorted_lines);
  // End of the first four lines told: with six heard, the search covers indices 0 to 3. The `min`
  // keeps the iterator inside a shorter list.
  const auto first_told = heard.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(heard.size(), 4));
  // `find` returns `first_told` when the line is not in that range, so inequality means it was
  // found.
  EXPECT_NE(std::find(heard.begin(), first_told, lines.front()), first_told);

  // Without a stream name nothing is told before the answer.
  const std::size_t before = h.windows.emitted().size();
  // The same image again without `stream`. The count covers events of every name, so any event
  // sent during this call fails the test.
  auto quiet = h.call("run_ocr_on_image", {{"request", {{"dataUrl", ocr::test::data_url_of(image)}}}});
  ASSERT_TRUE(quiet.has_value() && quiet->ok);
  EXPECT_EQ(h.windows.emitted().size(), before);
}

}  // namespace
}  // namespace vantorel
