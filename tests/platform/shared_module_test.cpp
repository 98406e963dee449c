// The modules the app loads on first use, loaded here the same way: their tables work across the
// boundary (strings, owned objects and exceptions come back as the program's own types), and a
// module that cannot be loaded is a clear error, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/media_module.h"
#include "platform/linux/shared_module.h"

namespace vantorel::platform {
namespace {

const std::string kDir = VANTOREL_MODULE_DIR;

TEST(SharedModule, AMissingModuleOrEntryIsAModuleErrorNamingIt) {
  try {
    module_table("libvantorel-nothing-here.so", "entry");
    FAIL() << "no error";
  } catch (const ModuleError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot load libvantorel-nothing-here.so"), std::string::npos) << e.what();
  }
  EXPECT_THROW(module_table(kDir + "/" + kMediaModuleFile, "no_such_entry"), ModuleError);
}

TEST(SharedModule, TheMediaModuleHandsOutTheEncoderAndItsErrors) {
  const auto& media = module_table<MediaModule>(kDir + "/" + kMediaModuleFile, kMediaModuleEntry);
  ASSERT_NE(media.make_mp4_encoder, nullptr);
  ASSERT_NE(media.make_audio_input, nullptr);
  // A second load hands out the same table.
  EXPECT_EQ(&media, &module_table<MediaModule>(kDir + "/" + kMediaModuleFile, kMediaModuleEntry));
  VideoEncoderSettings refused;
  refused.width = 0;
  refused.height = 0;
  EXPECT_THROW(media.make_mp4_encoder(refused, "/tmp/never-written.mp4"), EncoderError);
  VideoEncoderSettings settings;
  settings.width = 64;
  settings.height = 48;
  auto encoder = media.make_mp4_encoder(settings, "/tmp/never-written.mp4");
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->frames_written(), 0u);
}

}  // namespace
}  // namespace vantorel::platform
