// Says whether a compositing manager runs on the display: prints 1 when the selection
// _NET_WM_CM_S<screen> has an owner, else 0.
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  char name[32];
  snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(d));
  printf("%d\n", XGetSelectionOwner(d, XInternAtom(d, name, False)) != None);
  XCloseDisplay(d);
  return 0;
}
