// Prints "ready", then the CLOCK_MONOTONIC time (seconds) at which a top-level window whose
// WM_CLASS holds the given text is mapped.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static int matches(Display* d, Window w, const char* want) {
  XClassHint hint;
  if (!XGetClassHint(d, w, &hint)) return 0;
  int ok = (hint.res_name && strstr(hint.res_name, want)) || (hint.res_class && strstr(hint.res_class, want));
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && matches(d, e.xmap.window, argv[1])) {
      struct timespec ts;
      clock_gettime(CLOCK_MONOTONIC, &ts);
      printf("%.6f\n", ts.tv_sec + ts.tv_nsec / 1e9);
      fflush(stdout);
      return 0;
    }
  }
}
