// A 10 s 1920x1080 recording at 30 fps of a screen whose content scrolls: our recorder, then
// ffmpeg's x11grab with libx264 ultrafast at the same bit rate, on the same Xvfb screen.
// Prints CPU seconds per recorded second, frames, real time and file size for each.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/x11_frame_grabber.h"
#include "src/native_recorder/video_recorder.h"
#include "tests/native_recorder/media_probe.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros (None, Bool) would clash with the test library's names above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSeconds = 10;
constexpr int kFps = 30;
constexpr const char* kBitRate = "12M";  // what quality 23 asks for

double cpu_seconds(const rusage& r) {
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Scrolls a detailed picture sideways by 7 pixels every frame, 30 times a second, with a box
// sliding over it: every pixel changes, as when a page or a document is scrolled.
[[noreturn]] void animate(const std::string& display) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) _exit(1);
  const Window root = DefaultRootWindow(dpy);
  const int screen = DefaultScreen(dpy);
  constexpr int kW = 1920 * 2, kH = 1080;
  // A picture twice the screen's width: small blocks of varied colour, like text and icons.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  std::uint32_t seed = 12345;
  for (int by = 0; by < kH; by += 6)
    for (int bx = 0; bx < kW; bx += 8) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t colour = (seed >> 8) & 0xffffff;
      for (int y = by; y < std::min(by + 6, kH); ++y)
        for (int x = bx; x < std::min(bx + 8, kW); ++x) pixels[static_cast<std::size_t>(y) * kW + x] = colour;
    }
  XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), kW, kH, 32, kW * 4);
  const Pixmap picture = XCreatePixmap(dpy, root, kW, kH, DefaultDepth(dpy, screen));
  GC gc = XCreateGC(dpy, root, 0, nullptr);
  XPutImage(dpy, picture, gc, image, 0, 0, 0, 0, kW, kH);
  for (long i = 0;; ++i) {
    XCopyArea(dpy, picture, root, gc, static_cast<int>((i * 7) % 1920), 0, 1920, 1080, 0, 0);
    XSetForeground(dpy, gc, 0xe0a030);
    XFillRectangle(dpy, root, gc, static_cast<int>((i * 17) % (1920 - 400)), 400, 400, 300);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
}

void report(const char* who, double cpu, double recorded_s, double wall_s, const std::string& path) {
  const auto p = vantorel::testing::ffprobe(path);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  const std::string frames = p.video.is_null() ? "?" : p.video.value("nb_read_frames", "?");
  std::printf("%-28s CPU %.3f s per recorded second (%.2f s for %.2f s), frames %s of %d, real time %.2f s, %.1f MB\n",
              who, cpu / recorded_s, cpu, recorded_s, frames.c_str(), kSeconds * kFps, wall_s, size / 1e6);
}

void run_ours(const std::string& display, const fs::path& dir) {
  vantorel::native_recorder::RecorderPlatform p;
  p.grabber = [display] { return vantorel::platform::make_x11_frame_grabber(display); };
  p.encoder = vantorel::platform::make_ffmpeg_mp4_encoder;
  p.temp_folder = dir;
  vantorel::native_recorder::VideoRecorder recorder(p);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto t0 = Clock::now();
  recorder.start({0, 0, 1920, 1080}, kFps, 23, std::nullopt);
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const auto result = recorder.stop();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  getrusage(RUSAGE_SELF, &after);
  report("vantorel recorder", cpu_seconds(after) - cpu_seconds(before), result.duration_ms / 1000.0, wall,
         result.file_path);
}

void run_ffmpeg(const std::string& display, const fs::path& dir) {
  const std::string out = (dir / "ffmpeg.mp4").string();
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string t = std::to_string(kSeconds), fps = std::to_string(kFps);
    execlp("ffmpeg", "ffmpeg", "-y", "-loglevel", "error", "-f", "x11grab", "-framerate", fps.c_str(), "-video_size",
           "1920x1080", "-i", display.c_str(), "-t", t.c_str(), "-c:v", "libx264", "-preset", "ultrafast", "-b:v",
           kBitRate, "-pix_fmt", "yuv420p", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const auto p = vantorel::testing::ffprobe(out);
  report("ffmpeg x11grab ultrafast", cpu_seconds(usage), p.duration > 0 ? p.duration : kSeconds, wall, out);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  vantorel::testing::XvfbServer screen(1920, 1080);
  if (!screen.running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  char tmpl[] = "/tmp/vantorel-recording-bench-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const pid_t animator = fork();
  if (animator == 0) animate(screen.name());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int r = 0; r < rounds; ++r) {
    run_ours(screen.name(), dir);
    run_ffmpeg(screen.name(), dir);
  }
  kill(animator, SIGKILL);
  waitpid(animator, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
