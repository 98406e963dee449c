#pragma once
// One X error handler for the whole process. Xlib's default handler ends the process; ours records
// the errors of the connections registered here for the thread that caused them (each connection
// belongs to one thread) and hands every other connection's errors to the handler it replaced.
// Capture and global shortcuts share it, so the order in which they start no longer matters.
#include <X11/Xlib.h>

#include <string>

namespace vantorel::platform {

// Registers a connection (installing the handler the first time); forget it before closing it.
void trap_errors_of(Display* dpy);
void stop_trapping(Display* dpy);

// Collects the errors of the requests made between its construction and finish().
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* dpy);
  // Waits for the server to answer everything sent so far and reports the first error, if any.
  int finish();

 private:
  Display* dpy_;
};

// Waits for the server to answer everything sent so far on `dpy` and takes the first error this
// thread saw since the last trap or take (0 for none).
int take_x_errors(Display* dpy);

// For requests that wait for their reply anyway (an error arrives in the reply's place), without
// the extra round trip: forget this thread's earlier errors, then take the first one since.
void forget_x_errors();
int take_x_errors_unsynced();

std::string x_error_text(Display* dpy, int code);

}  // namespace vantorel::platform
