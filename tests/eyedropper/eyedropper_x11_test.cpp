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

// Runs the picker against a private X server while a second client connection plays the user. Each
// test starts pick() on another thread and sends timed motion, button or key events, then checks
// the returned colour and the fakes. The server is a function-local static, started on first use
// and shared by the tests, so pointer position and pixels carry over from one to the next; SetUp
// therefore repaints the screen.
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
    // XSync waits until the server has handled the event, so the pauses in the tests count from
    // input that has already taken effect.
    XSync(dpy_, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(dpy_, 1, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  void escape(bool down) {
    // Key codes depend on the server's keymap, so Escape is looked up at run time.
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XK_Escape), down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }

 private:
  Display* dpy_;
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
    // A skip in SetUp also keeps the test body from running, so Input sends nothing over a null
    // display.
    if (!server().running()) GTEST_SKIP() << "Xvfb could not be started";
    server().fill(0, 0, 1024, 768, 0x202020);
    // The 3 x 3 patch is centred on (601, 401), the point the click test aims at.
    server().fill(600, 400, 3, 3, 0x0aabff);
  }
};

TEST_F(X11Eyedropper, ClickPicksThePaintedColour) {
  Fixture f;
  Input input;
  input.move(601, 401);
  input.button(true);  // held when the pick starts: not a pick
  auto picked = std::async(std::launch::async, [&] { return f.picker->pick(); });
  std::this_thread::sleep_for(150ms);
  // The first button is released over the background, so a pick wrongly taken there would give
  // #202020 and not the patch's colour.
  input.move(300, 300);
  input.button(false);
  std::this_thread::sleep_for(150ms);
  input.move(601, 401);
  std::this_thread::sleep_for(50ms);
  input.button(true);
  std::this_thread::sleep_for(50ms);
  input.button(false);
  ASSERT_EQ(picked.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(picked.get(), "#0AABFF");
  EXPECT_EQ(f.clipboard.text, "#0AABFF");
}

TEST_F(X11Eyedropper, EscapeReturnsNothing) {
  Fixture f;
  Input input;
  input.move(100, 100);
  auto picked = std::async(std::launch::async, [&] { return f.picker->pick(); });
  std::this_thread::sleep_for(200ms);
  input.escape(true);
  std::this_thread::sleep_for(50ms);
  input.escape(false);
  ASSERT_EQ(picked.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(picked.get(), std::nullopt);
  EXPECT_FALSE(f.clipboard.text);
  EXPECT_FALSE(f.windows.exists("color-toast"));
}

}  // namespace
}  // namespace vantorel::eyedropper
