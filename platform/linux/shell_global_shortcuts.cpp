/*
 * Grabs keys on the root window of an X display, so shortcuts fire whichever program has the
 * focus. After start-up one thread owns the connection: it waits on the X socket and on a pipe,
 * matches key events against the grab table and runs the handlers itself. The public methods wrap
 * their work as a task, queue it, wake that thread through the pipe and block for the result, so
 * the table needs no lock. If no display opens, construction still succeeds and later calls throw
 * the stored reason.
 */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/linux/shell_services.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x_error_trap.h"
#include "platform/log_sink.h"

namespace vantorel::platform {

namespace {

// Strips lock and mouse-button bits from an event's state before the lookup: Ctrl with NumLock on
// arrives as 4 | 16 = 20, and 20 & 77 leaves 4, plain Ctrl.
constexpr unsigned kModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
// NumLock (Mod2) and CapsLock must not stop a shortcut, so each grab is taken with every mix of them.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Key of the grab table. Spellings that resolve to the same pair, such as "Ctrl+Enter" and
// "control+return", are one shortcut.
struct Combination {
  KeyCode keycode = 0;
  unsigned modifiers = 0;
  bool operator<(const Combination& o) const { return std::tie(keycode, modifiers) < std::tie(o.keycode, o.modifiers); }
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Tries the named keys, then a letter or digit, the keypad, the F keys and last X's own key names.
// NoSymbol means none matched.
KeySym key_symbol(const std::string& key) {
  static const std::map<std::string, KeySym> named{
      {"space", XK_space},
      {"tab", XK_Tab},
      {"enter", XK_Return},
      {"return", XK_Return},
      {"escape", XK_Escape},
      {"esc", XK_Escape},
      {"backspace", XK_BackSpace},
      {"delete", XK_Delete},
      {"up", XK_Up},
      {"down", XK_Down},
      {"left", XK_Left},
      {"right", XK_Right},
      {"home", XK_Home},
      {"end", XK_End},
      {"pageup", XK_Prior},
      {"pagedown", XK_Next},
      {"insert", XK_Insert},
      {"printscreen", XK_Print},
      {"-", XK_minus},
      {"=", XK_equal},
      {"[", XK_bracketleft},
      {"]", XK_bracketright},
      {";", XK_semicolon},
      {"'", XK_apostrophe},
      {",", XK_comma},
      {".", XK_period},
      {"/", XK_slash},
      {"`", XK_grave},
      {"\\", XK_backslash},
  };
  const std::string k = lower(key);
  if (auto it = named.find(k); it != named.end()) return it->second;
  if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) return XStringToKeysym(k.c_str());
  if (k.size() == 4 && k.rfind("num", 0) == 0 && std::isdigit(static_cast<unsigned char>(k[3])))
    return XK_KP_0 + (k[3] - '0');
  if (k.size() >= 2 && k[0] == 'f' && std::all_of(k.begin() + 1, k.end(), ::isdigit)) {
    const int n = std::stoi(k.substr(1));
    // "f12" becomes XK_F1 + 11; numbers outside 1 to 24 fall through to the name lookup below.
    if (n >= 1 && n <= 24) return XK_F1 + (n - 1);
  }
  // Uses the caller's spelling, not the lowered copy, because X key names are case-sensitive.
  KeySym s = XStringToKeysym(key.c_str());
  return s;
}

// "Ctrl+Shift+F" -> modifiers and key symbol; throws on anything it cannot read.
std::pair<unsigned, KeySym> parse_accelerator(const std::string& text) {
  unsigned mods = 0;
  KeySym sym = NoSymbol;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('+', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    part.erase(0, part.find_first_not_of(" \t"));
    part.erase(part.find_last_not_of(" \t") + 1);
    parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Modifiers may come in any order, but the key must be the last part: "K+Ctrl" stops at K, and
  // "Ctrl+Shift" ends without a key, so both throw.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string p = lower(parts[i]);
    const bool last = i + 1 == parts.size();
    if (p == "ctrl" || p == "control" || p == "commandorcontrol" || p == "cmdorctrl" || p == "cmd" || p == "command") {
      mods |= ControlMask;
    } else if (p == "shift") {
      mods |= ShiftMask;
    } else if (p == "alt" || p == "option") {
      mods |= Mod1Mask;
    } else if (p == "super" || p == "meta" || p == "win") {
      mods |= Mod4Mask;
    } else if (last && !p.empty()) {
      sym = key_symbol(parts[i]);
    } else {
      sym = NoSymbol;
      break;
    }
  }
  if (sym == NoSymbol) throw std::runtime_error("invalid shortcut: " + text);
  return {mods, sym};
}

}  // namespace

struct X11GlobalShortcuts::Impl {
  std::optional<x11::Connection> connection;
  Display* display = nullptr;  // the connection's, while there is one
  std::string open_error;
  // Callers write a byte to wake[1]; the event thread polls wake[0]. Both ends are non-blocking.
  int wake[2] = {-1, -1};
  std::thread thread;

  std::mutex mutex;
  std::deque<std::function<void()>> requests;
  bool stopping = false;

  // Touched only on the event thread.
  struct Grab {
    std::string accelerator;
    std::function<void(ShortcutState)> on_event;
    // Set from the first press to the release, so repeats stay silent and a release finds its
    // grab.
    bool down = false;
  };
  std::map<Combination, Grab> grabs;

  // Runs `fn` on the event thread and returns its result (or rethrows its failure).
  template <typename F>
  auto call(F fn) -> decltype(fn()) {
    // A null display means no event thread is running, so waiting for a result would never end.
    if (display == nullptr) throw std::runtime_error(open_error);
    // std::function needs a copyable target and packaged_task can only be moved, hence the
    // shared_ptr.
    auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
    auto result = task->get_future();
    {
      std::lock_guard lock(mutex);
      requests.push_back([task] { (*task)(); });
    }
    const char b = 1;
    // A full pipe is no loss: its unread bytes already wake the thread, which then finds the
    // request queued above.
    [[maybe_unused]] auto w = ::write(wake[1], &b, 1);
    // Must not be reached from a shortcut handler: that runs on the event thread, which would wait
    // for itself.
    return result.get();
  }

  Combination combination(const std::string& accelerator) {
    auto [mods, sym] = parse_accelerator(accelerator);
    const KeyCode kc = XKeysymToKeycode(display, sym);
    if (kc == 0) throw std::runtime_error("invalid shortcut: " + accelerator);
    return {kc, mods};
  }

  void grab(const std::string& accelerator, std::function<void(ShortcutState)> on_event) {
    const Combination c = combination(accelerator);
    if (grabs.count(c) != 0) throw std::runtime_error("shortcut " + accelerator + " is already registered");
    const Window root = DefaultRootWindow(display);
    // XGrabKey reports failure asynchronously, so the trap gathers errors from the four requests
    // until finish().
    XErrorTrap trap(display);
    for (unsigned extra : kLockVariants)
      XGrabKey(display, c.keycode, c.modifiers | extra, root, True, GrabModeAsync, GrabModeAsync);
    const int error = trap.finish();
    // Some of the four variants may have been granted before one failed; releasing them all leaves
    // no half-registered shortcut.
    if (error != 0) {
      for (unsigned extra : kLockVariants) XUngrabKey(display, c.keycode, c.modifiers | extra, root);
      XSync(display, False);
    }
    if (error == BadAccess)
      throw std::runtime_error("shortcut " + accelerator + " is already registered by another application");
    if (error != 0)
      throw std::runtime_error("shortcut " + accelerator + " could not be registered (X error " +
                               std::to_string(error) + ")");
    grabs[c] = Grab{accelerator, std::move(on_event), false};
  }

  // unregister_all passes a reference to the key stored in grabs, so c must not be used after the
  // erase.
  void ungrab(const Combination& c) {
    for (unsigned extra : kLockVariants)
      XUngrabKey(display, c.keycode, c.modifiers | extra, DefaultRootWindow(display));
    XSync(display, False);
    grabs.erase(c);
  }

  void dispatch(const XEvent& ev) {
    if (ev.type != KeyPress && ev.type != KeyRelease) return;
    const XKeyEvent& k = ev.xkey;
    std::function<void(ShortcutState)> callback;
    ShortcutState state = ShortcutState::Pressed;
    if (ev.type == KeyPress) {
      auto it = grabs.find({static_cast<KeyCode>(k.keycode), k.state & kModifierMask});
      if (it == grabs.end() || it->second.down) return;  // held down: repeats raise nothing
      it->second.down = true;
      callback = it->second.on_event;
    } else {
      // The modifiers may already be up when the key is released: match the key alone.
      for (auto& [c, g] : grabs) {
        if (c.keycode == k.keycode && g.down) {
          g.down = false;
          callback = g.on_event;
          state = ShortcutState::Released;
          break;
        }
      }
    }
    if (callback) {
      // An exception leaving the event thread's function would terminate the process, so it ends
      // here as a log line.
      try {
        callback(state);
      } catch (const std::exception& e) {
        log_line("WARN", std::string("[shortcuts] a shortcut handler failed: ") + e.what());
      } catch (...) {
        log_line("WARN", "[shortcuts] a shortcut handler failed with an unknown error");
      }
    }
  }

  void loop() {
    for (;;) {
      // Xlib may have read events into its own queue during a task's XSync, where poll cannot see
      // them, so the queue is emptied before each wait.
      while (XPending(display) > 0) {
        XEvent ev;
        XNextEvent(display, &ev);
        dispatch(ev);
      }
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) {
        char buf[64];
        [[maybe_unused]] auto r = ::read(wake[0], buf, sizeof(buf));
      }
      std::deque<std::function<void()>> todo;
      {
        std::lock_guard lock(mutex);
        todo.swap(requests);
        if (stopping && todo.empty()) return;
      }
      for (auto& f : todo) f();
    }
  }
};

X11GlobalShortcuts::X11GlobalShortcuts(const char* display_name) : impl_(std::make_unique<Impl>()) {
  auto& s = *impl_;
  try {
    s.connection.emplace(display_name ? std::optional<std::string>(display_name) : std::nullopt);
  } catch (const ScreenError&) {
    s.open_error = "global shortcuts need an X display";
    return;
  }
  s.display = s.connection->display();
  // Without this a held key repeats as release/press pairs and would raise its event again and again.
  XkbSetDetectableAutoRepeat(s.display, True, nullptr);
  if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The null display is what call() and the destructor test, so it must be reset when no thread
    // will start.
    s.display = nullptr;
    s.connection.reset();
    s.open_error = "global shortcuts could not start";
    return;
  }
  s.thread = std::thread([&s] { s.loop(); });
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
  auto& s = *impl_;
  if (s.display == nullptr) return;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  const char b = 1;
  [[maybe_unused]] auto w = ::write(s.wake[1], &b, 1);
  // Joined before the pipe and the connection go away, because loop() uses both until it returns.
  s.thread.join();
  ::close(s.wake[0]);
  ::close(s.wake[1]);
}

void X11GlobalShortcuts::register_shortcut(const std::string& accelerator,
                                           std::function<void(ShortcutState)> on_event) {
  impl_->call([&] { impl_->grab(accelerator, std::move(on_event)); });
}

void X11GlobalShortcuts::unregister_shortcut(const std::string& accelerator) {
  impl_->call([&] {
    const Combination c = impl_->combination(accelerator);
    // A readable shortcut that is not registered is ignored; an unreadable one throws.
    if (impl_->grabs.count(c) != 0) impl_->ungrab(c);
  });
}

bool X11GlobalShortcuts::is_registered(const std::string& accelerator) {
  return impl_->call([&] {
    // Unreadable text counts as not registered. The catch is inside the task, so call() still
    // throws when there is no display.
    try {
      return impl_->grabs.count(impl_->combination(accelerator)) != 0;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
}

void X11GlobalShortcuts::unregister_all() {
  impl_->call([&] {
    while (!impl_->grabs.empty()) impl_->ungrab(impl_->grabs.begin()->first);
  });
}

}  // namespace vantorel::platform
