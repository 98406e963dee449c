// A pick on a private Xvfb server, driven by synthetic pointer and key input.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/fakes/fake_plugin_services.h"
#include "platform/fakes/fake_window_host.h"
#include "platform/linux/x11_screen_pointer.h"
#include "src/eyedropper/eyedropper.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vantorel::eyedropper {
namespace {

using namespace std::chrono_literals;

testing::XvfbServer& server() {
  static testing::XvfbServer s(1024, 768);
  return s;
}

// Synthetic input on its own connection.
class Input {
 public:
  Input() : dpy_(XOpenDisplay(server().name().c_str())) {}
  ~Input() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(dpy_, 0, x, y, CurrentTime);
    XSync(dpy_, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(dpy_, 1, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  void escape(bool down) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XK_Escape), down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  // True while another client holds the pointer: this connection cannot take it.
  bool pointer_held_elsewhere() {
    const int r = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0,
                               0, CurrentTime);
    if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
    XSync(dpy_, False);
    return r == AlreadyGrabbed;
  }

 private:
  Display* dpy_;
};

// Waits (bounded, generously for a loaded machine) for what another thread or process brings about.
template <typename F>
bool eventually(F&& f, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!f()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A plain window of one colour that counts the presses of the primary button it receives.
class ClickCounter {
 public:
  ClickCounter(int x, int y, unsigned size, unsigned long rgb) : dpy_(XOpenDisplay(server().name().c_str())) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = rgb;
    a.event_mask = ButtonPressMask;
    win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, size, size, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XMapRaised(dpy_, win_);
    XSync(dpy_, False);
  }
  ~ClickCounter() {
    XDestroyWindow(dpy_, win_);
    XCloseDisplay(dpy_);
  }
  int presses() {
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (e.type == ButtonPress && e.xbutton.button == 1) ++presses_;
    }
    return presses_;
  }

 private:
  Display* dpy_;
  Window win_ = 0;
  int presses_ = 0;
};

struct Fixture {
  platform::FakeWindowHost windows;
  platform::FakeClipboard clipboard;
  std::unique_ptr<Eyedropper> picker;

  Fixture() {
    windows.add_window("main");
    picker = std::make_unique<Eyedropper>(EyedropperServices{
        windows, clipboard, nullptr, [] { return platform::make_x11_screen_pointer(server().name()); },
        [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
        EyedropperTimings{0ms, 0ms, 3000ms, 25ms, 16}});
  }
  ~Fixture() { picker.reset(); }
};

class X11Eyedropper : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server().running()) GTEST_SKIP() << "Xvfb could not be started";
    server().fill(0, 0, 1024, 768, 0x202020);
    server().fill(600, 400, 3, 3, 0x0aabff);
  }
};

TEST_F(X11Eyedropper, ClickPicksThePaintedColour) {
  Fixture f;
  Input input;
  input.move(601, 401);
  input.button(true);  // held when the pick starts: not a pick
  auto picked = std::async(std::launch::async, [&] { return f.picker->pick(); });
  input.move(300, 300);
  input.button(false);
  // The picker holds the pointer once the starting click is over.
  ASSERT_TRUE(eventually([&] { return input.pointer_held_elsewhere(); }));
  input.move(601, 401);
  input.button(true);
  input.button(false);
  ASSERT_EQ(picked.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(picked.get(), "#0AABFF");
  EXPECT_EQ(f.clipboard.text, "#0AABFF");
  EXPECT_FALSE(input.pointer_held_elsewhere());
}

TEST_F(X11Eyedropper, ThePickingClickDoesNotReachTheWindowUnderTheCursor) {
  ClickCounter below(500, 300, 200, 0x0aabff);
  Fixture f;
  Input input;
  input.move(601, 401);
  auto picked = std::async(std::launch::async, [&] { return f.picker->pick(); });
  ASSERT_TRUE(eventually([&] { return input.pointer_held_elsewhere(); }));
  input.button(true);
  input.button(false);
  ASSERT_EQ(picked.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(picked.get(), "#0AABFF");
  // With the pick over, a click reaches the window. Events arrive in order: once this one is
  // counted, a pick's press that went through would have been counted before it.
  input.button(true);
  input.button(false);
  ASSERT_TRUE(eventually([&] { return below.presses() > 0; }));
  EXPECT_EQ(below.presses(), 1);
}

TEST_F(X11Eyedropper, EscapeReturnsNothing) {
  Fixture f;
  Input input;
  input.move(100, 100);
  auto picked = std::async(std::launch::async, [&] { return f.picker->pick(); });
  ASSERT_TRUE(eventually([&] { return input.pointer_held_elsewhere(); }));
  // Held until the poll has seen it: the key's state is polled, not delivered.
  input.escape(true);
  const bool ended = picked.wait_for(30s) == std::future_status::ready;
  input.escape(false);
  ASSERT_TRUE(ended);
  EXPECT_EQ(picked.get(), std::nullopt);
  EXPECT_FALSE(f.clipboard.text);
  EXPECT_FALSE(f.windows.exists("color-toast"));
}

}  // namespace
}  // namespace vantorel::eyedropper
