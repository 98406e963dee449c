// Benchmark driver for the capture path; bench/capture/run.sh runs it beside the comparison tools.
//   capture_bench paint                 paints a photo-like picture over the root window of $DISPLAY
//   capture_bench fullscreen RUNS OUT   times capture_fullscreen (grab + PNG + base64) and writes
//                                       the last PNG to OUT; prints "median_ms min_ms png_bytes"
//   capture_bench lasso RUNS            times complete_region_capture of a 1000x800 lasso selection
//                                       on a stored 1920x1080 screenshot; prints "median_ms min_ms"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/fakes/fake_window_host.h"
#include "platform/linux/x11_screen.h"
#include "src/app/allocator.h"
#include "src/core/base64.h"
#include "src/capture/capture_core.h"
#include "src/core/log.h"
#include "src/overlay/region_selection.h"

namespace {

using vantorel::platform::RgbaImage;

// Layered smooth noise with film grain and a few sharp shapes: compresses like a photograph.
RgbaImage photo(std::uint32_t w, std::uint32_t h) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Octave {
    double fx, fy, px, py, amp;
  };
  std::vector<Octave> octaves;
  for (int i = 0; i < 24; ++i) {
    const double f = std::pow(1.6, i % 12) / 900.0;
    octaves.push_back(
        {f * (0.5 + unit(rng)), f * (0.5 + unit(rng)), unit(rng) * 6.28, unit(rng) * 6.28, 1.0 / (1 + i % 12)});
  }
  std::normal_distribution<double> grain(0, 3.0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      double v[3] = {0, 0, 0};
      for (std::size_t i = 0; i < octaves.size(); ++i) {
        const auto& o = octaves[i];
        v[i % 3] += o.amp * std::sin(x * o.fx + o.px) * std::cos(y * o.fy + o.py);
      }
      std::uint8_t* p = img.row(y) + x * 4;
      const double sky = static_cast<double>(y) / h;
      for (int c = 0; c < 3; ++c) {
        const double base = 128 + 70 * v[c] + 40 * (c == 2 ? 1 - sky : sky) + grain(rng);
        p[c] = static_cast<std::uint8_t>(std::clamp(base, 0.0, 255.0));
      }
      p[3] = 255;
      // A window-like panel with flat colour and text-like stripes in one corner.
      if (x > w * 0.62 && x < w * 0.95 && y > h * 0.08 && y < h * 0.45) {
        const bool stripe = (y / 7) % 3 == 0 && ((x / 5) % 7) != 0;
        p[0] = p[1] = p[2] = stripe ? 40 : 245;
      }
    }
  }
  return img;
}

int paint() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(d);
  const auto w = static_cast<std::uint32_t>(DisplayWidth(d, screen));
  const auto h = static_cast<std::uint32_t>(DisplayHeight(d, screen));
  const RgbaImage img = photo(w, h);
  std::vector<char> data(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < data.size(); i += 4) {
    data[i] = static_cast<char>(img.pixels[i + 2]);
    data[i + 1] = static_cast<char>(img.pixels[i + 1]);
    data[i + 2] = static_cast<char>(img.pixels[i]);
  }
  // Set as the root's background so the picture stays whatever is drawn or exposed later.
  Pixmap pm = XCreatePixmap(d, DefaultRootWindow(d), w, h, 24);
  XImage* xi =
      XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, data.data(), w, h, 32, static_cast<int>(w * 4));
  GC gc = XCreateGC(d, pm, 0, nullptr);
  XPutImage(d, pm, gc, xi, 0, 0, 0, 0, w, h);
  XSetWindowBackgroundPixmap(d, DefaultRootWindow(d), pm);
  XClearWindow(d, DefaultRootWindow(d));
  XFreeGC(d, gc);
  xi->data = nullptr;
  XDestroyImage(xi);
  XSync(d, False);
  XSetCloseDownMode(d, RetainPermanent);  // keep the pixmap after we disconnect
  XCloseDisplay(d);
  return 0;
}

struct Timing {
  double median, min;
};

template <typename F>
Timing time_runs(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}

int fullscreen(int runs, const char* out) {
  auto source = vantorel::platform::make_x11_screen_source();
  vantorel::tune_allocator_for_large_buffers();  // as main does
  vantorel::capture::CoreOptions options;
  options.border_supported = [] { return true; };
  vantorel::capture::CaptureCore core(*source, options);
  vantorel::CaptureResult last;
  core.capture_fullscreen();  // warm-up: first connection, page faults
  const Timing t = time_runs(runs, [&] { last = core.capture_fullscreen(); });
  const auto png = vantorel::base64_decode(last.data);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::printf("%.1f %.1f %zu\n", t.median, t.min, png.size());
  return 0;
}

// Waits are not part of the work being measured (the completion's 50 ms settle pause included).
class NoWaitClock : public vantorel::overlay::Clock {
 public:
  void sleep_for(std::chrono::milliseconds) override {}
  bool wait_for(vantorel::overlay::OneShot& s, std::chrono::milliseconds) override { return s.signalled(); }
  std::uint64_t unix_millis() override { return 0; }
};

int lasso(int runs) {
  vantorel::platform::FakeWindowHost host;
  host.add_window("main", {});
  NoWaitClock clock;
  const RgbaImage screen = photo(1920, 1080);
  vantorel::overlay::OverlayEnv env{host, clock, {}, {}};
  // A freehand loop of 400 points inside and around the 1000x800 selection.
  std::vector<vantorel::Point> path;
  for (int k = 0; k < 400; ++k) {
    const double a = k * 2 * M_PI / 400;
    const double r = 0.5 + 0.12 * std::sin(5 * a) + 0.05 * std::sin(17 * a);
    path.push_back({static_cast<std::int32_t>(500 + 520 * r * std::cos(a)),
                    static_cast<std::int32_t>(400 + 420 * r * std::sin(a))});
  }
  vantorel::tune_allocator_for_large_buffers();  // as main does
  vantorel::overlay::RegionSelection selection;
  // Each run completes a fresh selection; storing it is the set-up's work, not the completion's.
  std::vector<vantorel::overlay::StoredScreenshot> shots(static_cast<std::size_t>(runs) + 1);
  for (auto& s : shots) s.pixels = screen;
  std::size_t next = 0;
  selection.store_screenshot(std::move(shots[next++]));
  selection.complete_region(env, 400, 150, 1000, 800, false, path);  // warm-up
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    selection.store_screenshot(std::move(shots[next++]));
    const auto t0 = std::chrono::steady_clock::now();
    selection.complete_region(env, 400, 150, 1000, 800, false, path);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const Timing t{ms[ms.size() / 2], ms.front()};
  std::printf("%.1f %.1f\n", t.median, t.min);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vantorel::log_testing::set_stdout_sink([](std::string_view) {});
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "paint") return paint();
  if (mode == "fullscreen" && argc > 3) return fullscreen(std::atoi(argv[2]), argv[3]);
  if (mode == "lasso" && argc > 2) return lasso(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: capture_bench paint | fullscreen RUNS OUT.png | lasso RUNS\n");
  return 2;
}
