// Records a region of the given display into the given folder until it is killed; prints
// "fragments written" once the recording has run long enough for that.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/x11_frame_grabber.h"
#include "src/native_recorder/video_recorder.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  using namespace vantorel;
  native_recorder::RecorderPlatform p;
  const std::string display = argv[1];
  p.grabber = [display] { return platform::make_x11_frame_grabber(display); };
  p.encoder = platform::make_ffmpeg_mp4_encoder;
  p.temp_folder = argv[2];
  auto* recorder = new native_recorder::VideoRecorder(p);  // never destroyed: the process is killed
  recorder->start({0, 0, 320, 240}, 30, 23, std::nullopt);
  // Two and a half seconds of frames taken, however long a busy machine needs for them: the
  // first second's fragment is closed by then.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (recorder->frame_count() < 75 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::puts("fragments written");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 1;
}
