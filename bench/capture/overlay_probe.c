// Presses a key combination through XTest (or starts a program) and reports, in milliseconds, how
// long until the screen at a probe point shows the expected colour (read back from the X server,
// so only what has been drawn counts).
// Usage: overlay_probe KEYS X Y R G B [TIMEOUT_MS] [differs]
//   KEYS like "ctrl+shift+c", or "run:PROGRAM,ARG,..." to start a program instead, or "none";
//   with "differs" the wait is for any colour but R G B (a peer whose veil is not ours).
// Prints the elapsed time, or "timeout".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/x11_probe.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 7) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int x = atoi(argv[2]), y = atoi(argv[3]);
  const int r = atoi(argv[4]), g = atoi(argv[5]), b = atoi(argv[6]);
  const double limit = argc > 7 ? atof(argv[7]) : 10000;
  const int differs = argc > 8 && strcmp(argv[8], "differs") == 0;

  KeyCode codes[8];
  const int n = probe_key_codes(d, argv[1], codes);
  const double start = probe_now_ms();
  if (strncmp(argv[1], "run:", 4) == 0) {
    char* args[16];
    int a = 0;
    for (char* part = strtok(argv[1] + 4, ","); part && a < 15; part = strtok(NULL, ",")) args[a++] = part;
    args[a] = NULL;
    // Its output goes nowhere: the program may outlive the probe, and must not hold the pipe
    // the caller reads the figure from.
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (a == 0 || posix_spawnp(&pid, args[0], &io, NULL, args, environ) != 0) return 4;
    posix_spawn_file_actions_destroy(&io);
  } else if (strcmp(argv[1], "none") != 0) {
    probe_press(d, codes, n);
  }
  const Window root = DefaultRootWindow(d);
  // A read every millisecond: the figure gains at most that, and the program measured keeps the
  // processors and the X server it would lose to a loop without a pause.
  const struct timespec pause = {0, 1000000};
  for (;;) {
    XImage* img = XGetImage(d, root, x, y, 4, 4, AllPlanes, ZPixmap);
    int all = img != NULL;
    for (int j = 0; all && j < 4; j++)
      for (int i = 0; all && i < 4; i++) all = probe_close_to(XGetPixel(img, i, j), r, g, b) != differs;
    if (img) XDestroyImage(img);
    const double t = probe_now_ms() - start;
    if (all) {
      printf("%.1f\n", t);
      return 0;
    }
    if (t > limit) {
      printf("timeout\n");
      return 3;
    }
    nanosleep(&pause, NULL);
  }
}
