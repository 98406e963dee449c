#include "platform/linux/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace vantorel::platform {
namespace {

// Xlib's own error handler ends the process. Ours records errors of our connections for the
// thread that caused them (each connection belongs to one thread) and hands every other
// display's errors to whatever handler was installed before.
std::mutex g_displays_mutex;
std::set<Display*> g_our_displays;
XErrorHandler g_previous_handler = nullptr;
thread_local int t_last_error = 0;

int on_x_error(Display* dpy, XErrorEvent* event) {
  bool ours = false;
  {
    std::lock_guard lock(g_displays_mutex);
    ours = g_our_displays.count(dpy) != 0;
  }
  if (ours) {
    if (t_last_error == 0) t_last_error = event->error_code;
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(dpy, event) : 0;
}

void install_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
}

std::string x_error_text(Display* dpy, int code) {
  char buf[256] = {0};
  XGetErrorText(dpy, code, buf, sizeof buf);
  return buf;
}

// One thread's connection to one display.
class Connection {
 public:
  explicit Connection(const std::optional<std::string>& name) {
    install_error_handler();
    dpy_ = XOpenDisplay(name ? name->c_str() : nullptr);
    if (dpy_ == nullptr) return;
    {
      std::lock_guard lock(g_displays_mutex);
      g_our_displays.insert(dpy_);
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) == True;
  }
  ~Connection() {
    if (dpy_ == nullptr) return;
    XCloseDisplay(dpy_);
    std::lock_guard lock(g_displays_mutex);
    g_our_displays.erase(dpy_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return dpy_; }
  Window root() const { return DefaultRootWindow(dpy_); }
  bool shm() const { return shm_; }
  void disable_shm() { shm_ = false; }

 private:
  Display* dpy_ = nullptr;
  bool shm_ = false;
};

// Errors raised while a scope runs are collected instead of ending the process.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* dpy) : dpy_(dpy) {
    XSync(dpy_, False);
    t_last_error = 0;
  }
  // Waits for the server to answer everything sent so far and reports the first error, if any.
  int finish() {
    XSync(dpy_, False);
    const int code = t_last_error;
    t_last_error = 0;
    return code;
  }

 private:
  Display* dpy_;
};

struct XImageDeleter {
  void operator()(XImage* img) const {
    if (img != nullptr) XDestroyImage(img);
  }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

unsigned mask_shift(unsigned long mask) {
  unsigned s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

unsigned mask_bits(unsigned long mask) {
  mask >>= mask_shift(mask);
  unsigned n = 0;
  while (mask & 1) {
    mask >>= 1;
    ++n;
  }
  return n;
}

std::uint8_t scale_channel(unsigned long pixel, unsigned long mask) {
  const unsigned bits = mask_bits(mask);
  if (bits == 0) return 0;
  const unsigned long v = (pixel & mask) >> mask_shift(mask);
  if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
  return static_cast<std::uint8_t>(v * 255 / ((1ul << bits) - 1));
}

// The server's pixels as RGBA. The server leaves the fourth byte of a 32-bit pixel undefined,
// so alpha is always written as 255.
RgbaImage to_rgba(XImage* img, std::uint32_t width, std::uint32_t height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  const bool common = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                      img->green_mask == 0x00ff00 && img->blue_mask == 0x0000ff;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* dst = out.row(y);
    if (common) {
      const auto* src = reinterpret_cast<const std::uint8_t*>(img->data) + static_cast<std::size_t>(y) * img->bytes_per_line;
      for (std::uint32_t x = 0; x < width; ++x) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
        src += 4;
        dst += 4;
      }
    } else {
      for (std::uint32_t x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(img, static_cast<int>(x), static_cast<int>(y));
        dst[0] = scale_channel(p, img->red_mask);
        dst[1] = scale_channel(p, img->green_mask);
        dst[2] = scale_channel(p, img->blue_mask);
        dst[3] = 255;
        dst += 4;
      }
    }
  }
  return out;
}

// A shared-memory segment attached to both the server and this process for one grab.
class ShmImage {
 public:
  ShmImage(Display* dpy, std::uint32_t width, std::uint32_t height) : dpy_(dpy) {
    const int screen = DefaultScreen(dpy);
    img_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)), ZPixmap,
                           nullptr, &info_, width, height);
    if (img_ == nullptr) throw ScreenError("XShmCreateImage failed");
    info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img_->bytes_per_line) * img_->height, IPC_CREAT | 0600);
    if (info_.shmid < 0) throw ScreenError(std::string("shmget failed: ") + std::strerror(errno));
    info_.shmaddr = img_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    if (info_.shmaddr == reinterpret_cast<char*>(-1)) {
      info_.shmaddr = img_->data = nullptr;
      throw ScreenError(std::string("shmat failed: ") + std::strerror(errno));
    }
    info_.readOnly = False;
    ErrorTrap trap(dpy);
    XShmAttach(dpy, &info_);
    const int err = trap.finish();
    // Marked for removal at once: the segment goes away with its last user, even after a crash.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (err != 0) throw ScreenError("XShmAttach failed: " + x_error_text(dpy, err));
    attached_ = true;
  }
  ~ShmImage() {
    if (attached_) {
      XShmDetach(dpy_, &info_);
      XSync(dpy_, False);
    }
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
    else if (info_.shmid >= 0 && !attached_) shmctl(info_.shmid, IPC_RMID, nullptr);
    if (img_ != nullptr) {
      img_->data = nullptr;  // the segment is not Xlib's to free
      XDestroyImage(img_);
    }
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  XImage* image() { return img_; }

 private:
  Display* dpy_;
  XShmSegmentInfo info_{0, -1, nullptr, False};
  XImage* img_ = nullptr;
  bool attached_ = false;
};

class X11ScreenSource : public ScreenSource {
 public:
  explicit X11ScreenSource(std::optional<std::string> name) : name_(std::move(name)) {}

  std::vector<ScreenMonitor> monitors() override {
    Connection& c = connection();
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
    Connection& c = connection();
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

  ScreenRect bounds() override { return bounds_of(connection()); }

  RgbaImage grab_fast(const ScreenRect& rect, std::stop_token stop) override {
    Connection& c = connection();
    if (!c.shm()) throw ScreenError("shared-memory grabs are not available on this display");
    const ScreenRect r = clip(c, rect);
    if (stop.stop_requested()) throw ScreenError("grab stopped");
    ShmImage shm(c.display(), r.width, r.height);
    ErrorTrap trap(c.display());
    const Bool ok = XShmGetImage(c.display(), c.root(), shm.image(), r.x, r.y, AllPlanes);
    const int err = trap.finish();
    if (!ok || err != 0) {
      throw ScreenError("XShmGetImage failed" + (err != 0 ? ": " + x_error_text(c.display(), err) : std::string()));
    }
    if (stop.stop_requested()) throw ScreenError("grab stopped");
    return to_rgba(shm.image(), r.width, r.height);
  }

  RgbaImage grab_plain(const ScreenRect& rect) override {
    Connection& c = connection();
    const ScreenRect r = clip(c, rect);
    ErrorTrap trap(c.display());
    XImagePtr img(XGetImage(c.display(), c.root(), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap));
    const int err = trap.finish();
    if (!img || err != 0) {
      throw ScreenError("XGetImage failed" + (err != 0 ? ": " + x_error_text(c.display(), err) : std::string()));
    }
    return to_rgba(img.get(), r.width, r.height);
  }

  bool fast_path_available() override { return connection().shm(); }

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

  Connection& connection() {
    thread_local std::map<std::string, std::unique_ptr<Connection>> per_thread;
    auto& slot = per_thread[name_.value_or(std::string())];
    if (!slot || slot->display() == nullptr) slot = std::make_unique<Connection>(name_);
    if (slot->display() == nullptr) {
      const char* env = std::getenv("DISPLAY");
      throw ScreenError("Cannot open display " + name_.value_or(env != nullptr ? env : ""));
    }
    return *slot;
  }

  std::optional<std::string> name_;
};

}  // namespace

std::shared_ptr<ScreenSource> make_x11_screen_source(std::optional<std::string> display_name) {
  return std::make_shared<X11ScreenSource>(std::move(display_name));
}

}  // namespace vantorel::platform
