// Where a save dialog opens for a bare file name, and the extension a typed name gets.
#include <gtest/gtest.h>

#include "platform/linux/shell_services.h"

namespace vantorel::platform {
namespace {

TEST(SaveDialogNames, BareNamesOpenInTheFolderOfTheirKind) {
  // MP4 in either case and GIF go to Videos, WAV to Music; other endings, and names without one,
  // fall back to Pictures.
  const struct {
    const char* name;
    GUserDirectory folder;
  } cases[] = {
      {"screenshot-1700000000000.png", G_USER_DIRECTORY_PICTURES},
      {"screenshot-1.jpeg", G_USER_DIRECTORY_PICTURES},
      {"whiteboard.pdf", G_USER_DIRECTORY_PICTURES},
      {"project.vantorel", G_USER_DIRECTORY_PICTURES},
      {"recording_1.mp4", G_USER_DIRECTORY_VIDEOS},
      {"annotated_video_1.MP4", G_USER_DIRECTORY_VIDEOS},
      {"capture.gif", G_USER_DIRECTORY_VIDEOS},
      {"voice_1.wav", G_USER_DIRECTORY_MUSIC},
      {"no-extension", G_USER_DIRECTORY_PICTURES},
  };
  for (const auto& c : cases) EXPECT_EQ(save_folder_for(c.name), c.folder) << c.name;
}

TEST(SaveDialogNames, ANameTypedWithoutAnExtensionGetsTheFiltersOne) {
  // An extension already typed stays, even if it differs from the filter's, as shot.jpeg under
  // "png" shows. The dot must be in the file name itself: the one in the folder "a.b" does not
  // count, so proj still gets ".pdf". An empty extension adds nothing, not even a dot.
  const struct {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"/home/a/proj", "vantorel", "/home/a/proj.vantorel"},
      {"/home/a/proj.vantorel", "vantorel", "/home/a/proj.vantorel"},
      {"/home/a/shot.jpeg", "png", "/home/a/shot.jpeg"},
      {"/home/a.b/proj", "pdf", "/home/a.b/proj.pdf"},
      {"/home/a/proj", "", "/home/a/proj"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_extension(c.path, c.ext), c.expected) << c.path;
}

}  // namespace
}  // namespace vantorel::platform
