// Asks every mapped top-level window of a window class to close, the way a window manager does
// for Alt+F4 or the title bar's close button: a WM_DELETE_WINDOW message.
// Usage: x11_close_request CLASS   (prints how many windows were asked)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static int has_class(Display* dpy, Window w, const char* wanted) {
  XClassHint hint;
  if (!XGetClassHint(dpy, w, &hint)) return 0;
  int match = hint.res_class && strcmp(hint.res_class, wanted) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CLASS\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  Window root_return, parent, *children = NULL;
  unsigned count = 0, asked = 0;
  XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count);
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    if (!has_class(dpy, children[i], argv[1])) continue;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = children[i];
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)delete_window;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, children[i], False, NoEventMask, &ev);
    asked++;
  }
  if (children) XFree(children);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  printf("%u\n", asked);
  return 0;
}
