// The OCR module as the app loads it: the worker's answers come back across the boundary.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/linux/shared_module.h"
#include "src/ocr/ocr_module.h"

namespace vantorel::ocr {
namespace {

const std::string kDir = VANTOREL_MODULE_DIR;

TEST(OcrModule, AnswersWithTheWorkersTexts) {
  const auto& module = platform::module_table<OcrModule>(kDir + "/" + kOcrModuleFile, kOcrModuleEntry);
  const ResourceDirectory nowhere = [](std::string&) { return std::optional<std::string>("/nonexistent"); };
  OcrOutcome missing = module.run(nowhere, "data:image/png;base64,AAAA", nullptr);
  EXPECT_FALSE(missing.response);
  EXPECT_NE(missing.error.find("OCR resource not found"), std::string::npos) << missing.error;
  const ResourceDirectory here = [](std::string&) { return std::optional<std::string>(kDir); };
  OcrOutcome bad = module.run(here, "data:image/png;base64", nullptr);
  EXPECT_FALSE(bad.response);
  EXPECT_EQ(bad.error, "Invalid data URL");
}

}  // namespace
}  // namespace vantorel::ocr
