/*
 * Checks X11GlobalShortcuts against a real X server started for this run. Before the tests, the
 * environment forks Xvfb, learns its display number through a pipe and stores the name in a static
 * that the tests and the key-sending helper share. Each test registers shortcuts, and two of them
 * then send keys with xdotool and poll atomic counters that the callbacks raise. Since the tests
 * share one server, lock keys toggled by a test must be toggled back.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/linux/shell_services.h"

namespace vantorel::platform {
namespace {

// A private X server for the suite; -noreset keeps it as it is between clients.
class Xvfb : public ::testing::Environment {
 public:
  static inline std::string display;
  pid_t pid = -1;

  void SetUp() override {
    // Xvfb picks a free display number itself and writes it to the pipe, so suites running side
    // by side never share a server.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      // A suite killed on a time-out or by a crash takes its server with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The write end stays open across exec, because pipe() sets no close-on-exec flag; Xvfb gets
      // its number as an argument.
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      // Reached only if exec fails. Exiting closes the last write end, so the parent reads end of
      // file and finds the number empty.
      _exit(127);
    }
    // Without this the parent would hold a write end itself, and the read below would block
    // forever if Xvfb died without writing.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
    // Tries for about five seconds: 100 attempts, 50 ms apart.
    for (int i = 0; i < 100; ++i) {
      if (Display* d = XOpenDisplay(display.c_str())) {
        XCloseDisplay(d);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "Xvfb " << display << " does not answer";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Runs during static initialization, so the environment is known before the tests start; gtest
// owns and deletes it.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new Xvfb);

// A failed ASSERT here returns from this helper only; the calling test is marked failed but runs
// on.
void xdotool(const std::string& keys) {
  const std::string cmd = "DISPLAY=" + Xvfb::display + " xdotool " + keys;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

struct Counter {
  std::atomic<int> pressed{0}, released{0};
  std::function<void(ShortcutState)> callback() {
    return [this](ShortcutState s) { ++(s == ShortcutState::Pressed ? pressed : released); };
  }
  // Polls for about two seconds and wants both counts exact: a count that has already overshot
  // never matches and ends in false.
  bool wait_for(int p, int r) {
    for (int i = 0; i < 100; ++i) {
      if (pressed == p && released == r) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST(X11GlobalShortcutsTest, PressedOnceAlsoWithNumLockAndCapsLock) {
  X11GlobalShortcuts shortcuts(Xvfb::display.c_str());
  Counter c;
  shortcuts.register_shortcut("Ctrl+Shift+F", c.callback());
  EXPECT_TRUE(shortcuts.is_registered("Ctrl+Shift+F"));
  xdotool("key ctrl+shift+f");
  EXPECT_TRUE(c.wait_for(1, 1)) << c.pressed << "/" << c.released;
  // wait_for returns at the first match, so a surplus press arriving later shows only after this
  // pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(c.pressed, 1);  // exactly once

  xdotool("key Num_Lock");
  xdotool("key ctrl+shift+f");
  EXPECT_TRUE(c.wait_for(2, 2));
  // Num Lock goes off as Caps Lock comes on, so Caps Lock is tested alone.
  xdotool("key Num_Lock key Caps_Lock");
  xdotool("key ctrl+shift+f");
  EXPECT_TRUE(c.wait_for(3, 3));
  xdotool("key Caps_Lock");

  // Other modifiers make another combination.
  xdotool("key ctrl+f");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(c.pressed, 3);

  shortcuts.unregister_shortcut("Ctrl+Shift+F");
  EXPECT_FALSE(shortcuts.is_registered("Ctrl+Shift+F"));
  xdotool("key ctrl+shift+f");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(c.pressed, 3);
}

TEST(X11GlobalShortcutsTest, HeldKeyRaisesOnePress) {
  X11GlobalShortcuts shortcuts(Xvfb::display.c_str());
  Counter c;
  shortcuts.register_shortcut("Ctrl+Shift+W", c.callback());
  // xdotool returns only after the key is up, so repeats counted as presses would push the total
  // past 1.
  xdotool("keydown ctrl+shift+w sleep 0.8 keyup ctrl+shift+w");
  EXPECT_TRUE(c.wait_for(1, 1)) << c.pressed << "/" << c.released;
}

TEST(X11GlobalShortcutsTest, CombinationHeldByAnotherProgramIsAnError) {
  Display* other = XOpenDisplay(Xvfb::display.c_str());
  ASSERT_NE(other, nullptr);
  const KeyCode kc = XKeysymToKeycode(other, XK_k);
  XGrabKey(other, kc, ControlMask | Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
  // Makes the server process the grab before the second connection asks for the same keys.
  XSync(other, False);

  X11GlobalShortcuts shortcuts(Xvfb::display.c_str());
  try {
    shortcuts.register_shortcut("Ctrl+Alt+K", [](ShortcutState) {});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "shortcut Ctrl+Alt+K is already registered by another application");
  }
  EXPECT_FALSE(shortcuts.is_registered("Ctrl+Alt+K"));
  // Closing the connection releases its grabs.
  XCloseDisplay(other);
  // Once the other program lets go, the combination can be had.
  EXPECT_NO_THROW(shortcuts.register_shortcut("Ctrl+Alt+K", [](ShortcutState) {}));

  for (const char* bad : {"Ctrl+Nope", "Ctrl+", "", "Ctrl+Shift"}) {
    EXPECT_THROW(shortcuts.register_shortcut(bad, [](ShortcutState) {}), std::runtime_error) << bad;
  }
  EXPECT_NO_THROW(shortcuts.register_shortcut("Ctrl+Num5", [](ShortcutState) {}));
  EXPECT_NO_THROW(shortcuts.register_shortcut("Alt+PrintScreen", [](ShortcutState) {}));
  EXPECT_THROW(shortcuts.register_shortcut("Ctrl+Num5", [](ShortcutState) {}), std::runtime_error);
  shortcuts.unregister_all();
  EXPECT_FALSE(shortcuts.is_registered("Ctrl+Num5"));
}

}  // namespace
}  // namespace vantorel::platform
