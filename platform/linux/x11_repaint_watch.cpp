#include "platform/linux/x11_repaint_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/x11_connection.h"

namespace vantorel::platform::x11 {

namespace {

// A compositor paints at most once a display frame; a fade steps every 10 ms or so and an
// animation every 16. Five frames without a repaint there mean the picture has come to rest.
constexpr auto kQuiet = std::chrono::milliseconds(80);
// A compositor that painted the area before the watch began is not seen painting it again.
constexpr auto kNoRepaintSeen = std::chrono::milliseconds(150);

bool meets(const ScreenRect& a, int x, int y, int width, int height) {
  return x < a.x + static_cast<std::int64_t>(a.width) && a.x < x + width &&
         y < a.y + static_cast<std::int64_t>(a.height) && a.y < y + height;
}

}  // namespace

struct RepaintWatch::State {
  std::unique_ptr<Connection> connection;
  bool composited = false;
  int damage_event = 0;
  Damage damage = 0;
  // Every repaint seen, as rectangles of the root with the time they arrived.
  struct Repaint {
    Clock::time_point at;
    int x, y, width, height;
  };
  std::vector<Repaint> repaints;

  void read_events() {
    Display* dpy = connection->display();
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != damage_event + XDamageNotify) continue;
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
      repaints.push_back({Clock::now(), d.area.x, d.area.y, d.area.width, d.area.height});
      // Only the latest few matter; a long animation elsewhere must not grow this without end.
      if (repaints.size() > 4096) repaints.erase(repaints.begin(), repaints.begin() + 2048);
    }
  }
};

RepaintWatch::RepaintWatch() : state_(std::make_unique<State>()) {
  try {
    state_->connection = std::make_unique<Connection>(std::nullopt);
  } catch (const std::exception&) {
    return;
  }
  Display* dpy = state_->connection->display();
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
  state_->composited = XGetSelectionOwner(dpy, state_->connection->atom(selection.c_str())) != None;
  int error_base = 0;
  if (!state_->composited || !XDamageQueryExtension(dpy, &state_->damage_event, &error_base)) return;
  // Raw rectangles: every piece the compositor draws, as it draws it.
  state_->damage = XDamageCreate(dpy, state_->connection->root(), XDamageReportRawRectangles);
  XSync(dpy, False);
}

RepaintWatch::~RepaintWatch() {
  if (state_->damage != 0) {
    XDamageDestroy(state_->connection->display(), state_->damage);
    XSync(state_->connection->display(), False);
  }
}

bool RepaintWatch::composited() const { return state_->composited; }

void RepaintWatch::poll() {
  if (state_->damage != 0) state_->read_events();
}

bool RepaintWatch::settle(const ScreenRect& area, Clock::time_point since, Clock::time_point deadline, bool changed) {
  if (!state_->composited) return true;
  if (state_->damage == 0) {
    // Its repaints cannot be followed: give it the time a fade takes.
    std::this_thread::sleep_until(std::min(deadline, since + std::chrono::milliseconds(400)));
    return Clock::now() < deadline;
  }
  Display* dpy = state_->connection->display();
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    state_->read_events();
    const auto now = Clock::now();
    std::optional<Clock::time_point> last;
    for (const auto& r : state_->repaints)
      if (meets(area, r.x, r.y, r.width, r.height) && (!changed || r.at >= since))
        last = std::max(last.value_or(r.at), r.at);
    const bool at_rest = last ? now - std::max(*last, since) >= kQuiet : !changed && now - since >= kNoRepaintSeen;
    if (at_rest) return true;
    if (now >= deadline) return false;
    const auto wait = std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10));
    timeval tv{0, static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count())};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    XFlush(dpy);
    select(fd + 1, &fds, nullptr, nullptr, &tv);
  }
}

}  // namespace vantorel::platform::x11
