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

#include "tests/support/x11_probe.h"

int main(int argc, char** argv) {
  if (argc < 7) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int x = atoi(argv[2]), y = atoi(argv[3]);
  const int r = atoi(argv[4]), g = atoi(argv[5]), b = atoi(argv[6]);
  const double limit = argc > 7 ? atof(argv[7]) : 10000;

  KeyCode codes[8];
  const int n = probe_key_codes(d, argv[1], codes);
  unsigned long seen[64];
  int count = 0;
  const double start = probe_now_ms();
  probe_press(d, codes, n);
  const Window root = DefaultRootWindow(d);
  double found = -1;
  // One read every 2 ms still sees every frame of a 60 Hz screen, and leaves the X server and the
  // processors to the app being watched: a loop without a pause starved it on a two-processor
  // machine until the overlay never came.
  const struct timespec pause = {0, 2000000};
  while (probe_now_ms() - start <= limit) {
    XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) {
      nanosleep(&pause, NULL);
      continue;
    }
    const unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    if (probe_close_to(p, r, g, b)) {
      found = probe_now_ms() - start;
      break;
    }
    int known = 0;
    for (int i = 0; i < count && !known; i++) known = seen[i] == p;
    if (!known && count < 64) seen[count++] = p;
    nanosleep(&pause, NULL);
  }
  if (found < 0)
    printf("{\"ms\":null,\"seen\":[");
  else
    printf("{\"ms\":%.1f,\"seen\":[", found);
  for (int i = 0; i < count; i++) printf("%s\"%06lx\"", i ? "," : "", seen[i]);
  printf("]}\n");
  return found < 0 ? 3 : 0;
}
