// Reports a mapped top-level window by its title as JSON: where X has it, its input and bounding
// shapes, and whether it is the top of the stacking order.
// Usage: x11_shape_probe TITLE   (prints null when no such window is mapped)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <string.h>

static int titled(Display* dpy, Window w, const char* wanted) {
  char* name = NULL;
  int match = XFetchName(dpy, w, &name) && name && strcmp(name, wanted) == 0;
  if (name) XFree(name);
  return match;
}

// A window may go away between the listing and the questions about it: that is no failure.
static int ignore_errors(Display* dpy, XErrorEvent* e) {
  (void)dpy;
  (void)e;
  return 0;
}

static void print_rects(Display* dpy, Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(dpy, w, kind, &count, &ordering);
  printf("[");
  for (int i = 0; i < count; i++) printf("%s[%d,%d,%u,%u]", i ? "," : "", r[i].x, r[i].y, r[i].width, r[i].height);
  printf("]");
  if (r) XFree(r);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s TITLE\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(dpy), root_return, parent, *children = NULL;
  unsigned n = 0;
  XQueryTree(dpy, root, &root_return, &parent, &children, &n);
  int found = -1, top_mapped = -1;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    top_mapped = (int)i;
    if (titled(dpy, children[i], argv[1])) found = (int)i;
  }
  XWindowAttributes a;
  if (found < 0 || !XGetWindowAttributes(dpy, children[found], &a)) {
    printf("null\n");
  } else {
    Window w = children[found];
    printf("{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"top\":%s,\"input\":", a.x, a.y, a.width, a.height,
           found == top_mapped ? "true" : "false");
    print_rects(dpy, w, ShapeInput);
    printf(",\"bounding\":");
    print_rects(dpy, w, ShapeBounding);
    printf("}\n");
  }
  if (children) XFree(children);
  XCloseDisplay(dpy);
  return 0;
}
