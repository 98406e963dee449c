// Reports a mapped top-level window by its title as JSON: where X has it, its input and bounding
// shapes, and whether it is the top of the stacking order. Under a window manager the window sits
// in the manager's frame: it is found there, its place is given on the screen, and the order is
// that of the frames.
// Usage: x11_shape_probe TITLE   (prints null when no such window is mapped)
//        x11_shape_probe --composited   (prints whether a compositing manager owns _NET_WM_CM_S0)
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

// A window listed by the tree query may be gone by the time it is read (a closing window is what
// some cases wait for): it counts as not mapped instead of ending the probe.
static XErrorHandler default_handler;
static int skip_vanished(Display* dpy, XErrorEvent* e) {
  return e->error_code == BadWindow ? 0 : default_handler(dpy, e);
}

static void print_rects(Display* dpy, Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(dpy, w, kind, &count, &ordering);
  printf("[");
  for (int i = 0; i < count; i++) printf("%s[%d,%d,%u,%u]", i ? "," : "", r[i].x, r[i].y, r[i].width, r[i].height);
  printf("]");
  if (r) XFree(r);
}

// The window titled `wanted` at or below `w`, or 0.
static Window find_titled(Display* dpy, Window w, const char* wanted, int depth) {
  if (titled(dpy, w, wanted)) return w;
  if (depth > 4) return 0;
  Window root_return, parent, *children = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &root_return, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; i++) found = find_titled(dpy, children[i], wanted, depth + 1);
  if (children) XFree(children);
  return found;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--composited") == 0) {
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    printf("%s\n", XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != None ? "true" : "false");
    XCloseDisplay(d);
    return 0;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: %s TITLE\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  default_handler = XSetErrorHandler(skip_vanished);
  Window root = DefaultRootWindow(dpy), root_return, parent, *children = NULL;
  unsigned n = 0;
  XQueryTree(dpy, root, &root_return, &parent, &children, &n);
  int found = -1, top_mapped = -1;
  Window client = 0;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    // The compositor's own windows are no part of the stacking of ours, nor are windows kept
    // beyond the screen, which cover nothing (mutter keeps one of its own above all others).
    if (a.override_redirect && a.class == InputOnly) continue;
    if (a.x + a.width <= 0 || a.y + a.height <= 0 || a.x >= WidthOfScreen(a.screen) || a.y >= HeightOfScreen(a.screen))
      continue;
    top_mapped = (int)i;
    Window w = find_titled(dpy, children[i], argv[1], 0);
    if (w) {
      found = (int)i;
      client = w;
    }
  }
  XWindowAttributes a;
  if (found < 0 || !XGetWindowAttributes(dpy, client, &a) || a.map_state != IsViewable) {
    printf("null\n");
  } else {
    Window w = client, child;
    int sx = a.x, sy = a.y;
    XTranslateCoordinates(dpy, w, root, 0, 0, &sx, &sy, &child);
    printf("{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"top\":%s,\"input\":", sx, sy, a.width, a.height,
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
