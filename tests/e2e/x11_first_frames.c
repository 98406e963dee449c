// Presses a key combination through XTest and watches one screen point, read back from the X
// server, until it shows the wanted colour: every other colour seen on the way is reported, so a
// caller can tell that a window came up with something else first (an old picture, a black page).
// Usage: x11_first_frames KEYS X Y R G B [TIMEOUT_MS]
//   KEYS like "ctrl+shift+c".
// Prints JSON: {"ms": time until the wanted colour or null, "seen": ["rrggbb", ...]} with the colours
// seen before it in order of first appearance.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int close_to(unsigned long pixel, int r, int g, int b) {
  const int pr = (pixel >> 16) & 0xff, pg = (pixel >> 8) & 0xff, pb = pixel & 0xff;
  return abs(pr - r) <= 3 && abs(pg - g) <= 3 && abs(pb - b) <= 3;
}

int main(int argc, char** argv) {
  if (argc < 7) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int x = atoi(argv[2]), y = atoi(argv[3]);
  const int r = atoi(argv[4]), g = atoi(argv[5]), b = atoi(argv[6]);
  const double limit = argc > 7 ? atof(argv[7]) : 10000;

  KeyCode codes[8];
  int n = 0;
  char keys[128];
  snprintf(keys, sizeof keys, "%s", argv[1]);
  for (char* part = strtok(keys, "+"); part && n < 8; part = strtok(NULL, "+")) {
    const char* name = strcmp(part, "ctrl") == 0 ? "Control_L" : strcmp(part, "shift") == 0 ? "Shift_L" : part;
    codes[n++] = XKeysymToKeycode(d, XStringToKeysym(name));
  }
  unsigned long seen[64];
  int count = 0;
  const double start = now_ms();
  for (int i = 0; i < n; i++) XTestFakeKeyEvent(d, codes[i], True, 0);
  for (int i = n - 1; i >= 0; i--) XTestFakeKeyEvent(d, codes[i], False, 0);
  XFlush(d);
  const Window root = DefaultRootWindow(d);
  double found = -1;
  while (now_ms() - start <= limit) {
    XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) continue;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    if (close_to(p, r, g, b)) {
      found = now_ms() - start;
      break;
    }
    int known = 0;
    for (int i = 0; i < count && !known; i++) known = seen[i] == p;
    if (!known && count < 64) seen[count++] = p;
  }
  if (found < 0)
    printf("{\"ms\":null,\"seen\":[");
  else
    printf("{\"ms\":%.1f,\"seen\":[", found);
  for (int i = 0; i < count; i++) printf("%s\"%06lx\"", i ? "," : "", seen[i]);
  printf("]}\n");
  return found < 0 ? 3 : 0;
}
