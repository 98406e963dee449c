// Presses a key combination through XTest and reports, in milliseconds, how long until the screen
// at a probe point shows the expected colour (read back from the X server, so only what has been
// drawn counts). Usage: overlay_probe KEYS X Y R G B [TIMEOUT_MS]; KEYS like "ctrl+shift+c".
// Prints the elapsed time, or "timeout".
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
  const double start = now_ms();
  for (int i = 0; i < n; i++) XTestFakeKeyEvent(d, codes[i], True, 0);
  for (int i = n - 1; i >= 0; i--) XTestFakeKeyEvent(d, codes[i], False, 0);
  XFlush(d);
  const Window root = DefaultRootWindow(d);
  for (;;) {
    XImage* img = XGetImage(d, root, x, y, 4, 4, AllPlanes, ZPixmap);
    int all = img != NULL;
    for (int j = 0; all && j < 4; j++)
      for (int i = 0; all && i < 4; i++) all = close_to(XGetPixel(img, i, j), r, g, b);
    if (img) XDestroyImage(img);
    const double t = now_ms() - start;
    if (all) {
      printf("%.1f\n", t);
      return 0;
    }
    if (t > limit) {
      printf("timeout\n");
      return 3;
    }
  }
}
