#pragma once
// An animated GIF89a written frame by frame: looping forever, every frame at 0,0 with its own
// colour table, one delay for all, restored to the background after it is shown.
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "src/gif_recorder/indexed_frame.h"

namespace vantorel::gif_recorder {

class GifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GifWriter {
 public:
  // Creates or truncates the file. Throws GifError with the system's text.
  explicit GifWriter(const std::filesystem::path& path);
  ~GifWriter();  // closes an unfinished file
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // The first frame fixes the logical screen's size. Throws GifError.
  void add(const IndexedFrame& frame, std::uint16_t delay_cs);
  // Writes the trailer and closes the file. Throws GifError.
  void finish();

 private:
  void* gif_ = nullptr;  // GifFileType
  bool started_ = false;
};

}  // namespace vantorel::gif_recorder
