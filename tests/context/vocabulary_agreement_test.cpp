// The generated configuration and capability are written apart from the back end's vocabulary
// (the context may use the standard library only): these checks keep the two from drifting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "context/app_context.h"
#include "context/capabilities.h"
#include "src/core/vocabulary.h"

namespace vantorel::context {
namespace {

TEST(VocabularyAgreementTest, ConfigurationNamesTheAppAndMainWindowAsTheBackEndDoes) {
  const AppContext ctx = make_app_context();
  EXPECT_EQ(ctx.config.identifier, std::string(kAppId));
  ASSERT_FALSE(ctx.config.windows.empty());
  EXPECT_EQ(ctx.config.windows[0].label, std::string(kMainWindow));
}

TEST(VocabularyAgreementTest, CapabilityCoversExactlyTheGrantedWindows) {
  auto granted = kGrantedWindows;
  auto capability = kCapabilityWindows;
  std::sort(granted.begin(), granted.end());
  std::sort(capability.begin(), capability.end());
  EXPECT_EQ(granted, capability);
  // The toast is shown only: it must never gain plug-in commands by sharing a label.
  EXPECT_EQ(std::count(capability.begin(), capability.end(), kColorToastWindow), 0);
}

}  // namespace
}  // namespace vantorel::context
