/* What the small X probes share: a millisecond clock, a colour match that allows for rounding in
   the window system's conversions, and a key combination ("ctrl+shift+a") pressed and released
   through XTest. */
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static inline double probe_now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static inline int probe_close_to(unsigned long pixel, int r, int g, int b) {
  const int pr = (pixel >> 16) & 0xff, pg = (pixel >> 8) & 0xff, pb = pixel & 0xff;
  return abs(pr - r) <= 3 && abs(pg - g) <= 3 && abs(pb - b) <= 3;
}

/* The key codes of "a+b+c", at most eight; "ctrl" and "shift" stand for the left keys. */
static inline int probe_key_codes(Display* d, const char* combination, KeyCode codes[8]) {
  int n = 0;
  char keys[128];
  snprintf(keys, sizeof keys, "%s", combination);
  for (char* part = strtok(keys, "+"); part && n < 8; part = strtok(NULL, "+")) {
    const char* name = strcmp(part, "ctrl") == 0 ? "Control_L" : strcmp(part, "shift") == 0 ? "Shift_L" : part;
    codes[n++] = XKeysymToKeycode(d, XStringToKeysym(name));
  }
  return n;
}

static inline void probe_press(Display* d, const KeyCode codes[8], int n) {
  for (int i = 0; i < n; i++) XTestFakeKeyEvent(d, codes[i], True, 0);
  for (int i = n - 1; i >= 0; i--) XTestFakeKeyEvent(d, codes[i], False, 0);
  XFlush(d);
}
