/*
 * Lists and describes the top-level windows of an X display, activates them, sends pointer and
 * wheel input, and captures one window's pixels. X11DesktopWindows opens a new connection for each
 * operation. Both list() and describe() go through describe_on(), which fills a DesktopWindow from
 * the window's attributes and properties. Windows can vanish between two requests, so
 * sync_errors() is checked where a failure changes the result. start_capture() hands out a
 * CompositeCapture, which keeps its own connection and reads the window's pixmap, or the screen
 * when that fails.
 */
#include "platform/linux/x11_desktop_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/linux/x11_connection.h"

namespace vantorel::platform {
namespace {

using x11::Connection;

constexpr long kIconicState = 3;  // ICCCM WM_STATE
constexpr std::int32_t kWheelNotch = 120;

// A property as a list of 32-bit items (X hands them over as longs).
std::vector<unsigned long> property32(Connection& c, Window w, Atom property, Atom type) {
  // A missing property, one of another type or one whose format is not 32 gives an empty list, so
  // callers read empty as "not set". At most 4096 items are read.
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(c.display(), w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

// Absent and empty differ here: a property that exists with no text gives an empty string, and
// describe_on() then keeps the empty title without trying WM_NAME. The check of the actual type
// matters because a mismatch also reports a count of zero.
std::optional<std::string> utf8_property(Connection& c, Window w, Atom property) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> out;
  if (XGetWindowProperty(c.display(), w, property, 0, 65536, False, c.atom("UTF8_STRING"), &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8 && actual == c.atom("UTF8_STRING"))
    out.emplace(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return out;
}

// WM_NAME in whatever encoding the client chose, as UTF-8.
std::string wm_name(Connection& c, Window w) {
  XTextProperty prop{};
  if (XGetWMName(c.display(), w, &prop) == 0 || prop.value == nullptr) return {};
  std::string out;
  char** list = nullptr;
  int n = 0;
  // Negative results are errors; a positive one counts characters that could not be converted, and
  // that text is still used. Several list items are joined without a separator.
  if (Xutf8TextPropertyToTextList(c.display(), &prop, &list, &n) >= Success && list != nullptr) {
    for (int i = 0; i < n; ++i) out += list[i];
    XFreeStringList(list);
  }
  XFree(prop.value);
  return out;
}

bool contains(const std::vector<unsigned long>& items, Atom a) {
  return std::find(items.begin(), items.end(), a) != items.end();
}

std::string exe_of_pid(unsigned long pid) {
  if (pid == 0) return {};
  char buf[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink() adds no terminator, so the string is built from the returned length. A failure,
  // such as a process that has ended, gives -1 and an empty path.
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::optional<DesktopWindow> describe_on(Connection& c, Window w) {
  XWindowAttributes attrs{};
  const bool ok = XGetWindowAttributes(c.display(), w, &attrs) != 0;
  // A window destroyed since its id was read fails here, before any field is filled; list() then
  // leaves it out.
  if (c.sync_errors() != 0 || !ok) return std::nullopt;
  DesktopWindow d;
  d.id = static_cast<std::int64_t>(w);
  d.viewable = attrs.map_state == IsViewable;

  const auto state = property32(c, w, c.atom("WM_STATE"), c.atom("WM_STATE"));
  const auto net_state = property32(c, w, c.atom("_NET_WM_STATE"), XA_ATOM);
  d.minimized = (!state.empty() && static_cast<long>(state[0]) == kIconicState) ||
                contains(net_state, c.atom("_NET_WM_STATE_HIDDEN"));
  const auto types = property32(c, w, c.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
  // Menus and tooltips bypass the window manager; they are not windows one could pick either.
  d.tool = attrs.override_redirect || contains(types, c.atom("_NET_WM_WINDOW_TYPE_UTILITY")) ||
           contains(types, c.atom("_NET_WM_WINDOW_TYPE_TOOLBAR")) ||
           contains(net_state, c.atom("_NET_WM_STATE_SKIP_TASKBAR"));

  if (auto name = utf8_property(c, w, c.atom("_NET_WM_NAME")))
    d.title = *name;
  else
    d.title = wm_name(c, w);

  Window child = None;
  int x = 0, y = 0;
  if (XTranslateCoordinates(c.display(), w, c.root(), 0, 0, &x, &y, &child) != 0 && c.sync_errors() == 0) {
    d.client = ScreenRect{x, y, static_cast<std::uint32_t>(attrs.width), static_cast<std::uint32_t>(attrs.height)};
    ScreenRect frame = *d.client;
    const auto extents = property32(c, w, c.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    // The four items are left, right, top and bottom. A client area of 800x600 at (100, 130) with
    // extents 1, 1, 30, 1 gives a frame of 802x631 at (99, 100). Without extents the frame equals
    // the client area.
    if (extents.size() == 4) {
      frame.x -= static_cast<std::int32_t>(extents[0]);
      frame.y -= static_cast<std::int32_t>(extents[2]);
      frame.width += static_cast<std::uint32_t>(extents[0] + extents[1]);
      frame.height += static_cast<std::uint32_t>(extents[2] + extents[3]);
    }
    d.frame = frame;
  }

  const auto pid = property32(c, w, c.atom("_NET_WM_PID"), XA_CARDINAL);
  if (!pid.empty()) d.exe_path = exe_of_pid(pid[0]);
  XClassHint hint{};
  if (XGetClassHint(c.display(), w, &hint) != 0) {
    if (hint.res_class != nullptr) d.class_name = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  c.sync_errors();
  return d;
}

// True only when the root window names a window manager that also lists _NET_ACTIVE_WINDOW as
// supported. Otherwise the message sent by activate() could go unanswered, so it raises and
// focuses the window itself.
bool has_window_manager(Connection& c) {
  const auto check = property32(c, c.root(), c.atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  if (check.empty()) return false;
  const auto supported = property32(c, c.root(), c.atom("_NET_SUPPORTED"), XA_ATOM);
  return contains(supported, c.atom("_NET_ACTIVE_WINDOW"));
}

// Reads a client area through the window's own off-screen pixmap, so parts that other windows
// cover come out right. The window stays redirected for the whole session.
class CompositeCapture : public WindowCapture {
 public:
  CompositeCapture(std::optional<std::string> display, Window w) : c_(display), w_(w) {
    int event = 0, error = 0, major = 0, minor = 2;
    // Version 0.2 is the first with XCompositeNameWindowPixmap, which from_pixmap() depends on.
    composite_ = XCompositeQueryExtension(c_.display(), &event, &error) != 0 &&
                 XCompositeQueryVersion(c_.display(), &major, &minor) != 0 && (major > 0 || minor >= 2);
    if (composite_) {
      XCompositeRedirectWindow(c_.display(), w_, CompositeRedirectAutomatic);
      // If the redirect was refused, the flag turns false: grabs then read the screen, and the
      // destructor does not undo a redirect that never took hold.
      composite_ = c_.sync_errors() == 0;
    }
  }
  ~CompositeCapture() override {
    if (composite_) {
      XCompositeUnredirectWindow(c_.display(), w_, CompositeRedirectAutomatic);
      c_.sync_errors();
    }
  }

  // The pixmap is tried anew on each call, so one failure does not switch later grabs to the
  // screen. The position in `client` matters only to from_screen(); from_pixmap() uses just its
  // size.
  RgbaImage grab(const ScreenRect& client) override {
    if (composite_) {
      if (auto img = from_pixmap(client)) return std::move(*img);
    }
    return from_screen(client);
  }

 private:
  std::optional<RgbaImage> from_pixmap(const ScreenRect& client) {
    Window root = None;
    int gx = 0, gy = 0;
    unsigned gw = 0, gh = 0, border = 0, depth = 0;
    if (XGetGeometry(c_.display(), w_, &root, &gx, &gy, &gw, &gh, &border, &depth) == 0 || c_.sync_errors() != 0)
      return std::nullopt;
    // The name is taken for each grab because the server gives the window a new pixmap when it is
    // resized or mapped again; an old name would keep showing the old contents.
    const Pixmap pixmap = XCompositeNameWindowPixmap(c_.display(), w_);
    if (c_.sync_errors() != 0) return std::nullopt;
    // Reading past the pixmap would fail, so the smaller size wins. If the window has shrunk to
    // 640x480 and the caller asks for 800x600, 640x480 is read and the rest of the output stays
    // black.
    const unsigned w = std::min<unsigned>(gw, client.width), h = std::min<unsigned>(gh, client.height);
    // The pixmap includes the window's border, so the contents start at (border, border).
    x11::XImagePtr img(
        XGetImage(c_.display(), pixmap, static_cast<int>(border), static_cast<int>(border), w, h, AllPlanes, ZPixmap));
    const int error = c_.sync_errors();
    // Freed before the result is checked, so a failed read does not leave the pixmap behind.
    XFreePixmap(c_.display(), pixmap);
    if (!img || error != 0) return std::nullopt;
    // An image read from a pixmap carries no channel masks; they are the window's visual's.
    if (img->red_mask == 0 && img->green_mask == 0 && img->blue_mask == 0) {
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(c_.display(), w_, &attrs) == 0 || attrs.visual == nullptr) return std::nullopt;
      img->red_mask = attrs.visual->red_mask;
      img->green_mask = attrs.visual->green_mask;
      img->blue_mask = attrs.visual->blue_mask;
    }
    RgbaImage out = x11::black_image(client.width, client.height);
    x11::blit_to_rgba(img.get(), out, 0, 0);
    return out;
  }

  // The client area as it shows on the screen, cut at the screen's edges.
  RgbaImage from_screen(const ScreenRect& client) {
    return x11::grab_root(c_, client, "Could not read the window's pixels");
  }

  Connection c_;
  Window w_;
  bool composite_ = false;
};

class X11DesktopWindows : public DesktopWindows {
 public:
  explicit X11DesktopWindows(std::optional<std::string> display) : display_(std::move(display)) {}

  std::vector<DesktopWindow> list() override {
    std::vector<DesktopWindow> out;
    Connection c(display_);
    // Both sources give the stacking order bottom to top.
    std::vector<Window> order;
    for (unsigned long w : property32(c, c.root(), c.atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW))
      order.push_back(static_cast<Window>(w));
    if (order.empty()) {
      Window root = None, parent = None, *children = nullptr;
      unsigned n = 0;
      if (XQueryTree(c.display(), c.root(), &root, &parent, &children, &n) != 0 && children != nullptr)
        order.assign(children, children + n);
      if (children != nullptr) XFree(children);
    }
    // Walked backwards, so the topmost window comes first in the result.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (auto d = describe_on(c, *it)) out.push_back(std::move(*d));
    return out;
  }

  std::optional<DesktopWindow> describe(std::int64_t id) override {
    // X ids fit in 32 bits and 0 is None, so other values cannot name a window and must not be cut
    // down to one that does.
    if (id <= 0 || id > UINT32_MAX) return std::nullopt;
    Connection c(display_);
    return describe_on(c, static_cast<Window>(id));
  }

  void activate(std::int64_t id) override {
    Connection c(display_);
    const auto w = static_cast<Window>(id);
    if (has_window_manager(c)) {
      // Source 2 ("pager") asks the window manager to obey rather than to flash the task bar.
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = c.atom("_NET_ACTIVE_WINDOW");
      e.xclient.format = 32;
      e.xclient.data.l[0] = 2;
      e.xclient.data.l[1] = CurrentTime;
      // A window manager selects these event masks on the root window, so the message goes there
      // and not to the window itself.
      XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
      // Mapping comes before the focus request because the server refuses to focus a window that
      // is not viewable.
      XMapRaised(c.display(), w);
      c.sync_errors();
      XSetInputFocus(c.display(), w, RevertToParent, CurrentTime);
    }
    c.sync_errors();
  }

  void move_pointer(std::int32_t x, std::int32_t y) override {
    Connection c(display_);
    XWarpPointer(c.display(), None, c.root(), 0, 0, 0, 0, x, y);
    c.sync_errors();
  }

  void wheel(std::int32_t delta) override {
    if (delta == 0) return;
    Connection c(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    if (XTestQueryExtension(c.display(), &event, &error, &major, &minor) == 0)
      throw ScreenError("The display cannot take synthetic wheel input (XTEST is missing)");
    // Buttons 4 and 5 are whole notches; a smaller step still moves one.
    const unsigned button = delta < 0 ? 5 : 4;
    // Widened to 64 bits first, since the magnitude of the lowest 32-bit value does not fit in 32
    // bits.
    const std::int64_t magnitude = std::abs(std::int64_t{delta});
    // Rounds up to whole notches: 30 gives 149 / 120 = 1, 120 gives 239 / 120 = 1, and 121 gives
    // 240 / 120 = 2.
    const std::int64_t notches = std::max<std::int64_t>(1, (magnitude + kWheelNotch - 1) / kWheelNotch);
    for (std::int64_t i = 0; i < notches; ++i) {
      XTestFakeButtonEvent(c.display(), button, True, CurrentTime);
      XTestFakeButtonEvent(c.display(), button, False, CurrentTime);
    }
    c.sync_errors();
  }

  std::unique_ptr<WindowCapture> start_capture(std::int64_t id) override {
    if (id <= 0 || id > UINT32_MAX) throw ScreenError("Invalid window handle");
    // The capture gets a copy of the display name and no reference to this object, so it may
    // outlive it.
    return std::make_unique<CompositeCapture>(display_, static_cast<Window>(id));
  }

 private:
  std::optional<std::string> display_;
};

}  // namespace

std::shared_ptr<DesktopWindows> make_x11_desktop_windows(std::optional<std::string> display_name) {
  return std::make_shared<X11DesktopWindows>(std::move(display_name));
}

}  // namespace vantorel::platform
