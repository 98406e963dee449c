/*
 * Turns X protocol errors on registered connections into a code per thread that callers collect.
 * The handler stores the code in a thread-local, and the take functions return and clear it, after
 * an XSync where an error may still be on its way. A trap must therefore be opened and finished on
 * the same thread.
 */
#include "platform/linux/x_error_trap.h"

#include <mutex>
#include <set>

namespace vantorel::platform {

namespace {

// Never destroyed: connections may close during the process's static destruction.
struct OurDisplays {
  std::mutex mutex;
  std::set<Display*> set;
};
OurDisplays& our_displays() {
  static OurDisplays* displays = new OurDisplays;
  return *displays;
}
XErrorHandler g_previous_handler = nullptr;
thread_local int t_last_error = 0;

int on_x_error(Display* dpy, XErrorEvent* event) {
  bool ours = false;
  {
    std::lock_guard lock(our_displays().mutex);
    ours = our_displays().set.count(dpy) != 0;
  }
  if (ours) {
    // The first code stays until it is taken: errors 8 and then 3 report 8.
    if (t_last_error == 0) t_last_error = event->error_code;
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(dpy, event) : 0;
}

}  // namespace

void trap_errors_of(Display* dpy) {
  static std::once_flag once;
  // A second installation would save on_x_error as its own predecessor, and an unregistered
  // connection's error would recurse without end.
  std::call_once(once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
  std::lock_guard lock(our_displays().mutex);
  our_displays().set.insert(dpy);
}

void stop_trapping(Display* dpy) {
  std::lock_guard lock(our_displays().mutex);
  our_displays().set.erase(dpy);
}

XErrorTrap::XErrorTrap(Display* dpy) : dpy_(dpy) {
  // Errors of earlier requests arrive here and are cleared, so they are not blamed on the trapped
  // ones.
  XSync(dpy_, False);
  t_last_error = 0;
}

int XErrorTrap::finish() { return take_x_errors(dpy_); }

int take_x_errors(Display* dpy) {
  XSync(dpy, False);
  return take_x_errors_unsynced();
}

void forget_x_errors() { t_last_error = 0; }

int take_x_errors_unsynced() {
  const int code = t_last_error;
  t_last_error = 0;
  return code;
}

std::string x_error_text(Display* dpy, int code) {
  char buf[256] = {0};
  XGetErrorText(dpy, code, buf, sizeof buf);
  return buf;
}

}  // namespace vantorel::platform
