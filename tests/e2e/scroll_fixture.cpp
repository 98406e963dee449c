// A page window for the end-to-end cases of the scrolling capture and the eyedropper: shows a
// noise page that moves 58 rows per wheel notch, prints "ready HASH WIDTH HEIGHT" (an FNV-1a hash
// of the page's RGBA bytes), then obeys lines on standard input: "move X Y", "click X Y", "escape"
// and "presses" (answered "presses N": the primary-button presses the window has received).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "fixture_window.h"
#include "synthetic.h"

int main() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return 2;
  const auto page = vantorel::testing::noise(320, 400 + 10 * 58, 99);
  vantorel::testing::FixtureOptions o;
  o.title = "Scroll fixture";
  o.x = 200;
  o.y = 150;
  o.width = 320;
  o.height = 470;
  o.page = page;
  o.header = 40;
  o.footer = 30;
  o.rows_per_notch = 58;
  vantorel::testing::FixtureWindow window(display, o);

  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : page.pixels) hash = (hash ^ b) * 16777619u;
  std::printf("ready %u %u %u\n", hash, page.width, page.height);
  std::fflush(stdout);

  Display* input = XOpenDisplay(display);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
      int x = 0, y = 0;
      words >> x >> y;
      XTestFakeMotionEvent(input, 0, x, y, CurrentTime);
      XSync(input, False);
    } else if (verb == "click") {
      int x = 0, y = 0;
      words >> x >> y;
      XTestFakeMotionEvent(input, 0, x, y, CurrentTime);
      XSync(input, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      XTestFakeButtonEvent(input, 1, True, CurrentTime);
      XSync(input, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      XTestFakeButtonEvent(input, 1, False, CurrentTime);
      XSync(input, False);
    } else if (verb == "escape") {
      const KeyCode k = XKeysymToKeycode(input, XK_Escape);
      XTestFakeKeyEvent(input, k, True, CurrentTime);
      XSync(input, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      XTestFakeKeyEvent(input, k, False, CurrentTime);
      XSync(input, False);
    } else if (verb == "presses") {
      std::printf("presses %u\n", window.presses());
    }
    std::printf("done\n");
    std::fflush(stdout);
  }
  XCloseDisplay(input);
  return 0;
}
