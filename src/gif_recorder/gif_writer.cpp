/*
 * Wraps giflib's encoder in a class that turns its error codes into GifError. The constructor
 * opens the file, the first `add` writes the screen size and the loop extension, and each `add`
 * then writes timing, colour table and pixels in the order the format demands. `finish` must be
 * called to learn whether closing succeeded, since the destructor closes without reporting errors.
 */
#include "src/gif_recorder/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vantorel::gif_recorder {

namespace {

GifFileType* as_gif(void* p) { return static_cast<GifFileType*>(p); }

// `GifErrorString` returns null for a code it does not know, hence the fallback text.
[[noreturn]] void fail(int code) { throw GifError(GifErrorString(code) ? GifErrorString(code) : "GIF write failed"); }

}  // namespace

GifWriter::GifWriter(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw GifError(std::strerror(errno));
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  // On success giflib owns the descriptor and closes it with the file; on failure it is still ours
  // to close.
  if (!gif) {
    ::close(fd);
    fail(error);
  }
  // The extensions written by `add` belong to GIF89a, and the version must be set before the
  // screen descriptor puts out the header.
  EGifSetGifVersion(gif, true);
  gif_ = gif;
}

GifWriter::~GifWriter() {
  if (gif_) {
    int error = 0;
    EGifCloseFile(as_gif(gif_), &error);
  }
}

void GifWriter::add(const IndexedFrame& frame, std::uint16_t delay_cs) {
  GifFileType* gif = as_gif(gif_);
  if (!gif) throw GifError("GIF file already closed");
  // The screen descriptor has no global colour table because each frame brings its own. The loop
  // extension must follow it and precede the first image.
  if (!started_) {
    if (EGifPutScreenDesc(gif, static_cast<int>(frame.width), static_cast<int>(frame.height), 8, 0, nullptr) ==
        GIF_ERROR)
      fail(gif->Error);
    // Loop count 0: repeat forever.
    static const GifByteType kLoop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
      fail(gif->Error);
    started_ = true;
  }

  // A graphics control block applies to the image that follows it, so it is written before the
  // image descriptor.
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_BACKGROUND;
  gcb.UserInputFlag = false;
  gcb.DelayTime = delay_cs;
  gcb.TransparentColor = frame.transparent ? *frame.transparent : NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) fail(gif->Error);

  // Colour tables come in powers of two; the unused tail stays black.
  int size = 2;
  while (static_cast<std::size_t>(size) < frame.colours()) size *= 2;
  // For 5 colours `size` is 8, with three black entries at the end; for 256 it is 256.
  // `GifMakeMapObject` refuses sizes that are not a power of two.
  std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < frame.colours(); ++i)
    colours[i] = {frame.palette[i * 3], frame.palette[i * 3 + 1], frame.palette[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  if (!map) throw GifError("Not enough memory for a colour table");
  // The result is kept until the map is freed, so a failure does not leak it; giflib makes its own
  // copy for the image.
  const int put =
      EGifPutImageDesc(gif, 0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height), false, map);
  GifFreeMapObject(map);
  if (put == GIF_ERROR) fail(gif->Error);
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    auto* row = const_cast<GifPixelType*>(frame.indices.data() + static_cast<std::size_t>(y) * frame.width);
    if (EGifPutLine(gif, row, static_cast<int>(frame.width)) == GIF_ERROR) fail(gif->Error);
  }
}

void GifWriter::finish() {
  GifFileType* gif = as_gif(gif_);
  // Cleared before closing, so the destructor does not close the handle again if this throws. A
  // second call finds null and throws.
  gif_ = nullptr;
  int error = 0;
  if (!gif || EGifCloseFile(gif, &error) == GIF_ERROR) fail(error);
}

}  // namespace vantorel::gif_recorder
