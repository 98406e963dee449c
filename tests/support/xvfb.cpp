/*
 * Runs a private Xvfb server and paints test content on its root window. The constructor forks the
 * server, learns its display number through a pipe and opens a connection, which the drawing and
 * resource methods then use, so they need a successful start. xrandr instead reaches the server by
 * name from a separate process. When the connection cannot be opened, the name is cleared again.
 */
#include "tests/support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace vantorel::testing {
namespace {

Display* dpy(void* p) { return static_cast<Display*>(p); }

}  // namespace

XvfbServer::XvfbServer(std::uint32_t width, std::uint32_t height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    // Set before exec, which preserves it, so the server itself receives the signal.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    // With -displayfd the server picks a free display number and writes it to this descriptor,
    // which stays open across exec.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this end, a child that exits early would never cause end-of-file, and
  // the loop below would wait out its ten seconds.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // Waiting in slices of 100 ms lets the deadline be checked even when nothing arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) name_.clear();
}

XvfbServer::~XvfbServer() {
  // The connections of the code under test close at thread exit; the server must outlive them,
  // so it is left to die with this process (see PR_SET_PDEATHSIG above).
  if (display_ != nullptr) XCloseDisplay(dpy(display_));
}

void XvfbServer::fill(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
  Display* d = dpy(display_);
  GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
  XSetForeground(d, gc, rgb);
  XFillRectangle(d, DefaultRootWindow(d), gc, x, y, w, h);
  XFreeGC(d, gc);
  // Waits until the server has handled the drawing, so a capture over another connection sees it.
  XSync(d, False);
}

void XvfbServer::put_image(const platform::RgbaImage& image, std::int32_t x, std::int32_t y) {
  Display* d = dpy(display_);
  const int screen = DefaultScreen(d);
  std::vector<char> data(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::size_t i = 0; i < data.size(); i += 4) {
    // Swaps red and blue for the 24-bit visual: bytes 10 20 30 255 become 30 20 10 0.
    data[i] = static_cast<char>(image.pixels[i + 2]);
    data[i + 1] = static_cast<char>(image.pixels[i + 1]);
    data[i + 2] = static_cast<char>(image.pixels[i]);
    data[i + 3] = 0;
  }
  XImage* img = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, data.data(), image.width, image.height, 32,
                             static_cast<int>(image.width * 4));
  GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
  XPutImage(d, DefaultRootWindow(d), gc, img, 0, 0, x, y, image.width, image.height);
  XFreeGC(d, gc);
  // XDestroyImage would free the pixel buffer, which belongs to the vector.
  img->data = nullptr;
  XDestroyImage(img);
  XSync(d, False);
}

bool XvfbServer::xrandr(const std::string& args) {
  // DISPLAY is set for this command alone, leaving the test process's environment as it was.
  const std::string cmd = "DISPLAY=" + name_ + " xrandr " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void XvfbServer::set_resources(const std::string& text) {
  Display* d = dpy(display_);
  // Replaces the whole resource text instead of merging; format 8 makes the length a byte count.
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XSync(d, False);
}

}  // namespace vantorel::testing
