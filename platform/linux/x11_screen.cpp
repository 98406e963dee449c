#include "platform/linux/x11_screen.h"
#include "platform/linux/x_error_trap.h"
#include "platform/linux/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <algorithm>

namespace vantorel::platform {
namespace {

std::string open_failure(const std::optional<std::string>& name) {
  const char* env = std::getenv("DISPLAY");
  return "Cannot open display " + name.value_or(env != nullptr ? env : "");
}

// One thread's connection to one display, with what its grabs keep between calls.
class Connection {
 public:
  explicit Connection(const std::optional<std::string>& name) : x_(name, open_failure(name).c_str()) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ = XShmQueryVersion(display(), &major, &minor, &pixmaps) == True;
  }
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return x_.display(); }
  Window root() const { return x_.root(); }
  bool shm() const { return shm_; }

  // The segment grabs go through; kept between grabs because a fresh segment costs the server
  // and this process a page fault per page on first use.
  std::unique_ptr<x11::ShmSegment> segment;

 private:
  x11::Connection x_;
  bool shm_ = false;
};

using x11::XImagePtr;

void convert_rows(XImage* img, RgbaImage& out, std::uint32_t first, std::uint32_t last) {
  x11::blit_rows(img, out, 0, 0, first, last);
}

// The server's pixels as RGBA. The server leaves the fourth byte of a 32-bit pixel undefined,
// so alpha is always written as 255. Large images are converted on several threads: writing a
// fresh buffer costs a page fault per page, and those are paid in parallel too.
RgbaImage to_rgba(XImage* img, std::uint32_t width, std::uint32_t height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  constexpr std::size_t kRowsPerThreadMin = 64;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), height / kRowsPerThreadMin), 1, 16);
  if (static_cast<std::size_t>(width) * height < 256 * 1024 || threads == 1) {
    convert_rows(img, out, 0, height);
    return out;
  }
  std::vector<std::jthread> workers;
  const std::uint32_t step = static_cast<std::uint32_t>((height + threads - 1) / threads);
  for (std::uint32_t first = step; first < height; first += step) {
    workers.emplace_back(
        [img, &out, first, last = std::min(height, first + step)] { convert_rows(img, out, first, last); });
  }
  convert_rows(img, out, 0, std::min(height, step));
  workers.clear();  // joined before `out` leaves this function
  return out;
}

// The segment is detached while the display is still open.
Connection::~Connection() { segment.reset(); }

// An XImage header over memory it does not own (a segment).
struct BorrowedImage {
  XImage* img = nullptr;
  ~BorrowedImage() {
    if (img != nullptr) {
      img->data = nullptr;
      XDestroyImage(img);
    }
  }
};

class X11ScreenSource : public ScreenSource {
 public:
  explicit X11ScreenSource(std::optional<std::string> name) : name_(std::move(name)) {}

  std::vector<ScreenMonitor> monitors() override {
    auto leased = lease();
    Connection& c = *leased;
    std::vector<ScreenMonitor> out;
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(c.display(), &event_base, &error_base)) {
      int n = 0;
      XRRMonitorInfo* info = XRRGetMonitors(c.display(), c.root(), True, &n);
      for (int i = 0; i < n; ++i) {
        out.push_back({info[i].x, info[i].y, static_cast<std::uint32_t>(info[i].width),
                       static_cast<std::uint32_t>(info[i].height), info[i].primary != 0});
      }
      if (info != nullptr) XRRFreeMonitors(info);
    }
    if (out.empty()) {
      // Without RandR the whole screen is the one monitor.
      const ScreenRect b = bounds_of(c);
      out.push_back({b.x, b.y, b.width, b.height, true});
    }
    return out;
  }

  double scale_factor() override {
    auto leased = lease();
    Connection& c = *leased;
    const char* resources = XResourceManagerString(c.display());
    if (resources == nullptr) return 1.0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (db == nullptr) return 1.0;
    double factor = 1.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
      const double dpi = std::strtod(value.addr, nullptr);
      if (dpi > 0) factor = dpi / 96.0;
    }
    XrmDestroyDatabase(db);
    return factor;
  }

  ScreenRect bounds() override {
    auto leased = lease();
    return bounds_of(*leased);
  }

  RgbaImage grab_fast(const ScreenRect& rect, std::stop_token stop) override {
    auto leased = lease();
    Connection& c = *leased;
    if (!c.shm()) throw ScreenError("shared-memory grabs are not available on this display");
    const ScreenRect r = clip(c, rect);
    if (stop.stop_requested()) throw ScreenError("grab stopped");
    Display* dpy = c.display();
    const int screen = DefaultScreen(dpy);
    BorrowedImage image;
    image.img = XShmCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                                ZPixmap, nullptr, nullptr, r.width, r.height);
    if (image.img == nullptr) throw ScreenError("XShmCreateImage failed");
    const std::size_t bytes = static_cast<std::size_t>(image.img->bytes_per_line) * image.img->height;
    if (!c.segment || c.segment->size() < bytes) {
      c.segment.reset();
      c.segment = std::make_unique<x11::ShmSegment>(dpy, bytes);
    }
    image.img->obdata = reinterpret_cast<char*>(c.segment->info());
    image.img->data = c.segment->info()->shmaddr;
    XErrorTrap trap(dpy);
    const Bool ok = XShmGetImage(dpy, c.root(), image.img, r.x, r.y, AllPlanes);
    const int err = trap.finish();
    if (!ok || err != 0) {
      throw ScreenError("XShmGetImage failed" + (err != 0 ? ": " + x_error_text(dpy, err) : std::string()));
    }
    if (stop.stop_requested()) throw ScreenError("grab stopped");
    return to_rgba(image.img, r.width, r.height);
  }

  RgbaImage grab_plain(const ScreenRect& rect) override {
    auto leased = lease();
    Connection& c = *leased;
    const ScreenRect r = clip(c, rect);
    XErrorTrap trap(c.display());
    XImagePtr img(XGetImage(c.display(), c.root(), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap));
    const int err = trap.finish();
    if (!img || err != 0) {
      throw ScreenError("XGetImage failed" + (err != 0 ? ": " + x_error_text(c.display(), err) : std::string()));
    }
    return to_rgba(img.get(), r.width, r.height);
  }

  bool fast_path_available() override { return lease()->shm(); }

 private:
  static ScreenRect bounds_of(Connection& c) {
    const int screen = DefaultScreen(c.display());
    return {0, 0, static_cast<std::uint32_t>(DisplayWidth(c.display(), screen)),
            static_cast<std::uint32_t>(DisplayHeight(c.display(), screen))};
  }

  // Callers clip already; this keeps a careless caller from provoking BadMatch.
  static ScreenRect clip(Connection& c, const ScreenRect& rect) {
    const ScreenRect r = intersect(rect, bounds_of(c));
    if (r.width == 0 || r.height == 0) throw ScreenError("the grab rectangle lies outside the screen");
    return r;
  }

  // A connection lent to one thread for one call; returned to the pool afterwards so the next
  // snapshot thread finds a warm connection and segment.
  class Lease {
   public:
    Lease(X11ScreenSource& owner, std::unique_ptr<Connection> c) : owner_(owner), c_(std::move(c)) {}
    ~Lease() { owner_.give_back(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    X11ScreenSource& owner_;
    std::unique_ptr<Connection> c_;
  };

  Lease lease() {
    {
      std::lock_guard lock(pool_mutex_);
      if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(c));
      }
    }
    return Lease(*this, std::make_unique<Connection>(name_));
  }

  void give_back(std::unique_ptr<Connection> c) {
    if (!c) return;
    std::lock_guard lock(pool_mutex_);
    if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(c));
  }

  static constexpr std::size_t kMaxIdleConnections = 4;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::optional<std::string> name_;
};

}  // namespace

std::shared_ptr<ScreenSource> make_x11_screen_source(std::optional<std::string> display_name) {
  return std::make_shared<X11ScreenSource>(std::move(display_name));
}

}  // namespace vantorel::platform
