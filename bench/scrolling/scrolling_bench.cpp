// Figures of the scrolling capture and the eyedropper on a private Xvfb server.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include "fixture_window.h"
#include "platform/fakes/fake_window_host.h"
#include "platform/linux/x11_desktop_windows.h"
#include "platform/linux/x11_screen_pointer.h"
#include "src/core/base64.h"
#include "src/core/png_codec.h"
#include "src/eyedropper/sampler.h"
#include "src/scrolling_capture/scroll_loop.h"
#include "src/scrolling_capture/stitching.h"
#include "synthetic.h"
#include "tests/support/xvfb.h"

namespace {

using namespace vantorel;
using Clock = std::chrono::steady_clock;
using platform::RgbaImage;

// Measures the scrolling capture first and the eyedropper second, both against the same X server.
// The scroll loop and the sampler are driven through callbacks, and those callbacks hold the
// stopwatches: time spent in desktop calls and waits is collected there and subtracted, or a
// poll's start is noted there and read when the result comes out. The stitching steps are then
// timed one by one on frames made in memory. The scrolling part also compares its result with the
// source page, so a fast but wrong stitch shows up in the output.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Takes a copy, so sorting leaves the caller's samples in their order. With an even count it
// returns the upper of the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double max_of(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Counts the calling thread only, so work done by the X server, which is another process, or by
// other threads is left out.
double thread_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The overlap as a naive search finds it: every candidate, every column, every row.
std::uint32_t brute_force_overlap(const RgbaImage& p, const RgbaImage& n, scrolling::ScrollBand b) {
  // An overlap of o means that the last o rows of the band in p equal the first o rows of the band
  // in n. With a band from row 60 to 1040 and a scroll of 117, o is 863 and row 177 of p is
  // compared with row 60 of n.
  const std::uint32_t rows = b.bottom - b.top;
  std::uint64_t best_cost = UINT64_MAX;
  std::uint32_t best = 0;
  for (std::uint32_t o = 1; o < rows; ++o) {
    std::uint64_t cost = 0;
    // A candidate is dropped as soon as its cost reaches the best so far. After an exact match the
    // best is 0, so later candidates compare no rows and the smallest exact overlap wins.
    for (std::uint32_t r = 0; r < o && cost < best_cost; ++r) {
      const std::uint8_t* a = p.row(b.bottom - o + r);
      const std::uint8_t* c = n.row(b.top + r);
      for (std::uint32_t x = b.left * 4; x < b.right * 4; ++x) cost += a[x] > c[x] ? a[x] - c[x] : c[x] - a[x];
    }
    if (cost < best_cost) best_cost = cost, best = o;
  }
  return best;
}

void bench_scrolling(testing::XvfbServer& server) {
  constexpr std::uint32_t kW = 1920, kH = 1080, kHeader = 60, kFooter = 40, kSteps = 20;
  // 117 rows per notch puts the 980-row band's overlap on the coarse search's grid, which noise needs.
  constexpr std::uint32_t kRowsPerNotch = 117;
  const std::uint32_t view = kH - kHeader - kFooter;
  // The page is 980 + 14 * 117 = 2618 rows high, so 14 notches reach its end. That is fewer than
  // the 20 scrolls allowed below, which leaves room for the loop to meet the end of the content.
  const RgbaImage page = vantorel::testing::noise(kW, view + (kSteps - 1 - 5) * kRowsPerNotch, 17);

  testing::FixtureOptions o;
  o.title = "Bench page";
  o.width = kW;
  o.height = kH;
  o.page = page;
  o.header = kHeader;
  o.footer = kFooter;
  o.rows_per_notch = kRowsPerNotch;
  testing::FixtureWindow window(server.name(), o);
  auto desktop = platform::make_x11_desktop_windows(server.name());
  const auto info = desktop->describe(window.id());
  auto capture = desktop->start_capture(window.id());
  desktop->activate(window.id());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The loop as the command runs it, with the work between the desktop calls timed.
  std::vector<double> grab_ms;
  // Total time spent inside the grab, wheel and sleep callbacks. Any new callback that waits or
  // talks to the desktop must add its time here, or it will be counted as stitching work.
  double io_ms = 0;
  std::uint32_t steps_seen = 0;
  scrolling::ScrollLoopIo io;
  io.grab = [&] {
    const auto t = Clock::now();
    RgbaImage img = capture->grab(*info->client);
    grab_ms.push_back(ms_since(t));
    io_ms += grab_ms.back();
    return img;
  };
  io.raise = [] {};
  io.wheel = [&](std::int32_t x, std::int32_t y, std::int32_t delta) {
    const auto t = Clock::now();
    // The pointer goes over the window first, because X delivers wheel events to the window under
    // the pointer.
    desktop->move_pointer(x, y);
    desktop->wheel(delta);
    io_ms += ms_since(t);
  };
  io.emit = [&](const scrolling::ScrollingCaptureProgress&) { ++steps_seen; };
  io.sleep = [&](std::chrono::milliseconds d) {
    const auto t = Clock::now();
    std::this_thread::sleep_for(d);
    io_ms += ms_since(t);
    return true;
  };
  io.cancelled = [] { return false; };
  scrolling::ScrollLoopConfig config;
  config.client_x = info->client->x;
  config.client_y = info->client->y;
  config.client_width = kW;
  config.client_height = kH;
  config.profile = scrolling::profile_for(scrolling::ScrollAppClass::Other);
  config.delay_ms = 30;
  config.max_scrolls = kSteps;
  const auto t0 = Clock::now();
  const auto result = scrolling::run_scroll_loop(config, io);
  const double loop_ms = ms_since(t0);
  // Comparing with the whole page also proves that no header or footer row got into the result. A
  // missing result counts as not exact.
  const bool exact = result.stitched && result.stitched->pixels == page.pixels;
  std::printf("scrolling capture of a %ux%u fixture window, %u steps: result %ux%u, %s\n", kW, kH, result.steps,
              result.stitched ? result.stitched->width : 0, result.stitched ? result.stitched->height : 0,
              exact ? "pixel-exact" : "NOT EXACT");
  std::printf("  stitching work per step (loop time minus grabs, wheel and waits): %.2f ms\n",
              (loop_ms - io_ms) / result.steps);
  std::printf("  window grab per step (XComposite pixmap): median %.2f ms\n", median(grab_ms));

  // The stitching pieces apart, on the same frames without the X server.
  std::vector<RgbaImage> frames;
  testing::ScrolledWindow synthetic{page,
                                    vantorel::testing::solid(kW, kHeader, 0xd0d8e0),
                                    vantorel::testing::solid(kW, kFooter, 0x283038),
                                    view,
                                    0,
                                    kRowsPerNotch};
  // The scroll comes after the push, so frame 0 shows the page before any movement.
  for (std::uint32_t i = 0; i < kSteps; ++i, synthetic.scroll()) frames.push_back(synthetic.frame());
  const scrolling::ScrollBand band{kHeader, kH - kFooter, 0, kW};
  std::vector<double> overlap_ms, append_ms, similar_ms;
  scrolling::StitchState state;
  // Stitching starts from the band of frame 0. The loop then appends from frame 1 on, each time
  // with the overlap just found against the frame before, which gives 19 samples per step.
  state.stitched = scrolling::crop(frames[0], band.left, band.top, band.right, band.bottom);
  for (std::uint32_t i = 1; i < kSteps; ++i) {
    auto t = Clock::now();
    const std::uint32_t overlap = scrolling::find_overlap(frames[i - 1], frames[i], band, 15);
    overlap_ms.push_back(ms_since(t));
    t = Clock::now();
    scrolling::stitch_frame(state, frames[i], overlap, band, config.profile);
    append_ms.push_back(ms_since(t));
    t = Clock::now();
    (void)scrolling::regions_similar(frames[i - 1], frames[i], band);
    similar_ms.push_back(ms_since(t));
  }
  // These pointers stay valid because frames is not changed after this point.
  std::vector<const RgbaImage*> ring{&frames[0], &frames[1], &frames[2], &frames[3]};
  auto t = Clock::now();
  (void)scrolling::detect_scroll_band(ring, config.profile);
  const double band_ms = ms_since(t);
  t = Clock::now();
  // Run on one pair only, since it is slow. The overlap it finds is printed beside the timings and
  // should be 980 - 117 = 863 for this pair.
  const std::uint32_t brute = brute_force_overlap(frames[0], frames[1], band);
  const double brute_ms = ms_since(t);
  std::printf("  overlap search: median %.3f ms, max %.3f ms (peer: brute-force search %.0f ms, found %u)\n",
              median(overlap_ms), max_of(overlap_ms), brute_ms, brute);
  std::printf(
      "  append with seam search: median %.3f ms, max %.3f ms; end-of-content test %.3f ms; band detection %.3f ms\n",
      median(append_ms), max_of(append_ms), median(similar_ms), band_ms);
  t = Clock::now();
  const auto png = encode_png(*state.stitched, false);
  const double png_ms = ms_since(t);
  t = Clock::now();
  const auto b64 = vantorel::base64_encode(png);
  const double b64_ms = ms_since(t);
  std::printf("  PNG encode of the %ux%u result: %.1f ms (%.1f MB), base64 %.1f ms (once per capture)\n",
              state.stitched->width, state.stitched->height, png_ms, png.size() / 1e6, b64_ms);
}

void bench_eyedropper(testing::XvfbServer& server) {
  server.fill(0, 0, 1920, 1080, 0x303a48);
  auto pointer = platform::make_x11_screen_pointer(server.name());
  // Sample-to-magnifier latency: from the poll that sees the cursor move to the page script
  // being ready to send. The pointer is moved between polls by the sleep.
  std::vector<double> latency;
  Clock::time_point poll_start;
  int move = 0;
  auto input = platform::make_x11_desktop_windows(server.name());
  // Passes everything on to the real pointer, but notes when each poll began and can end a run.
  // The start time lives outside the object so that the script callback can measure from it.
  struct Timed : platform::ScreenPointer {
    platform::ScreenPointer& inner;
    Clock::time_point& start;
    int polls = 0;
    int limit = 0;
    Timed(platform::ScreenPointer& p, Clock::time_point& s) : inner(p), start(s) {}
    platform::PointerState poll() override {
      start = Clock::now();
      auto s = inner.poll();
      // A limit of 0 means no end, and polls are not counted then. Otherwise the poll that reaches
      // the limit reports Escape as pressed, which is how a sampler run is brought to its end.
      if (limit > 0 && ++polls >= limit) s.escape_down = true;
      return s;
    }
    RgbaImage grab(const platform::ScreenRect& r) override { return inner.grab(r); }
    platform::ScreenRect screen() override { return inner.screen(); }
    bool hold_clicks() override { return inner.hold_clicks(); }
  } timed(*pointer, poll_start);
  timed.limit = 400;
  eyedropper::SamplerIo io{timed, [] {}, [](eyedropper::Placement) {},
                           [&](const std::string&) { latency.push_back(ms_since(poll_start)); },
                           [&](std::chrono::milliseconds d) {
                             // Moving before the wait means the next poll sees a new position.
                             // Both coordinates change on every call, and they stay within x 100
                             // to 899 and y 100 to 599, inside the filled area.
                             input->move_pointer(100 + (move % 800), 100 + (move % 500));
                             ++move;
                             std::this_thread::sleep_for(d);
                           }};
  eyedropper::run_sampler(io);
  std::printf("eyedropper: sample-to-magnifier latency per poll: median %.3f ms, max %.3f ms over %zu samples\n",
              median(latency), max_of(latency), latency.size());

  // Idle hovering: the cursor stands still for 3 s.
  Clock::time_point unused;
  Timed idle(*pointer, unused);
  idle.limit = 0;
  const auto stop_at = Clock::now() + std::chrono::seconds(3);
  eyedropper::SamplerIo idle_io{idle, [] {}, [](eyedropper::Placement) {}, [](const std::string&) {},
                                [&](std::chrono::milliseconds d) {
                                  std::this_thread::sleep_for(d);
                                  // The idle run counted no polls while its limit was 0, so a
                                  // limit of 1 makes the very next poll press Escape. The run
                                  // therefore lasts a little over 3 s.
                                  if (Clock::now() > stop_at) idle.limit = 1;
                                }};
  const double cpu0 = thread_cpu_ms();
  const auto w0 = Clock::now();
  eyedropper::run_sampler(idle_io);
  // Both figures are in milliseconds, so their ratio is the share of one core: 15 ms of CPU in
  // 3000 ms is 0.5 %.
  const double cpu = thread_cpu_ms() - cpu0, wall = ms_since(w0);
  std::printf(
      "eyedropper: CPU while idle-hovering: %.2f %% of one core (%.0f ms CPU in %.0f ms; peer: the same loop "
      "without its 8 ms wait would use 100 %%)\n",
      100.0 * cpu / wall, cpu, wall);
}

}  // namespace

int main() {
  testing::XvfbServer server(2400, 1400);
  if (!server.running()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  // The fixture window is local to this call, so it is gone before the eyedropper part paints the
  // screen.
  bench_scrolling(server);
  bench_eyedropper(server);
  return 0;
}
