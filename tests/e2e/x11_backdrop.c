// A window that covers the whole screen below every other one and shows a solid colour or a
// tiled two-colour bitmap: the tests' background. The root window will not do, because a
// compositing manager paints its own root background over what the root shows.
// Usage: x11_backdrop, then lines on standard input:
//   solid RRGGBB
//   tile FILE.xbm RRGGBB RRGGBB      (foreground, background)
//   quit
// Each line is answered with "ok" once the X server has the change (or "error").
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long rgb(const char* hex) { return strtoul(hex, NULL, 16) & 0xffffff; }

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  const int width = DisplayWidth(d, screen), height = DisplayHeight(d, screen);
  XSetWindowAttributes a = {0};
  a.background_pixel = 0;
  const Window w =
      XCreateWindow(d, root, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
  // A desktop window: window managers keep it below everything, undecorated, where it was put.
  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&desktop, 1);
  XSizeHints hints = {0};
  hints.flags = PPosition | USPosition | PSize | USSize;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "vantorel-test-backdrop");
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  XLowerWindow(d, w);
  XSync(d, False);
  Pixmap tile = None;
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    char what[16] = {0}, path[3000] = {0}, fg[16] = {0}, bg[16] = {0};
    const int n = sscanf(line, "%15s %2999s %15s %15s", what, path, fg, bg);
    int ok = 1;
    if (n >= 2 && strcmp(what, "solid") == 0) {
      XSetWindowBackground(d, w, rgb(path));
    } else if (n == 4 && strcmp(what, "tile") == 0) {
      unsigned int tw = 0, th = 0;
      int hx = 0, hy = 0;
      Pixmap bits = None;
      if (XReadBitmapFile(d, w, path, &tw, &th, &bits, &hx, &hy) != BitmapSuccess) {
        ok = 0;
      } else {
        if (tile != None) XFreePixmap(d, tile);
        tile = XCreatePixmap(d, w, tw, th, DefaultDepth(d, screen));
        XGCValues v;
        v.foreground = rgb(fg);
        v.background = rgb(bg);
        GC gc = XCreateGC(d, tile, GCForeground | GCBackground, &v);
        XCopyPlane(d, bits, tile, gc, 0, 0, tw, th, 0, 0, 1);
        XFreeGC(d, gc);
        XFreePixmap(d, bits);
        XSetWindowBackgroundPixmap(d, w, tile);
      }
    } else if (strcmp(what, "quit") == 0) {
      break;
    } else {
      ok = 0;
    }
    if (ok) XClearWindow(d, w);
    XSync(d, False);
    printf("%s\n", ok ? "ok" : "error");
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
