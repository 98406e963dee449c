/*
 * Plays back scripted top-level windows from a list of entries and logs activation, pointer and
 * wheel calls as text. Activating a window decides which entry's handler gets later wheel input,
 * and a capture looks its entry up by id on each grab, so scrolling can change what the next grab
 * returns. One mutex guards the log, the active id and the count of open captures.
 */
#include "platform/fakes/fake_desktop_windows.h"

namespace vantorel::platform {

class FakeWindowCapture : public WindowCapture {
 public:
  FakeWindowCapture(FakeDesktopWindows& owner, std::int64_t id) : owner_(owner), id_(id) {}
  // Undoes the increment made in start_capture. The capture holds a plain reference, so the fake
  // must outlive it.
  ~FakeWindowCapture() override {
    std::lock_guard lock(owner_.mutex_);
    --owner_.open_;
  }

  RgbaImage grab(const ScreenRect& client) override {
    // Runs before the lock is taken, so the hook may call the fake's own locking methods without
    // deadlock.
    if (owner_.on_grab) owner_.on_grab();
    std::function<RgbaImage()> pixels;
    {
      std::lock_guard lock(owner_.mutex_);
      if (owner_.grab_error) throw ScreenError(*owner_.grab_error);
      auto* e = owner_.find(id_);
      if (e == nullptr || !e->pixels) throw ScreenError("Could not read the window's pixels");
      // Copied so that the callback runs after the lock is released.
      pixels = e->pixels;
    }
    RgbaImage img = pixels();
    if (img.width != client.width || img.height != client.height)
      throw ScreenError("the fake window's pixels do not fit its client area");
    return img;
  }

 private:
  FakeDesktopWindows& owner_;
  std::int64_t id_;
};

std::vector<std::string> FakeDesktopWindows::operations() {
  std::lock_guard lock(mutex_);
  return ops_;
}

int FakeDesktopWindows::captures_open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

FakeDesktopWindows::Entry* FakeDesktopWindows::find(std::int64_t id) {
  for (auto& e : entries)
    if (e.info.id == id) return &e;
  return nullptr;
}

void FakeDesktopWindows::record(std::string op) { ops_.push_back(std::move(op)); }

std::vector<DesktopWindow> FakeDesktopWindows::list() {
  std::lock_guard lock(mutex_);
  std::vector<DesktopWindow> out;
  for (const auto& e : entries) out.push_back(e.info);
  return out;
}

std::optional<DesktopWindow> FakeDesktopWindows::describe(std::int64_t id) {
  std::lock_guard lock(mutex_);
  if (auto* e = find(id)) return e->info;
  return std::nullopt;
}

void FakeDesktopWindows::activate(std::int64_t id) {
  std::lock_guard lock(mutex_);
  // Logged before the lookup: an unknown id still leaves a line, but the active window stays as it
  // was.
  record("activate " + std::to_string(id));
  if (auto* e = find(id)) {
    e->info.minimized = false;
    e->info.viewable = true;
    active_ = id;
  }
}

void FakeDesktopWindows::move_pointer(std::int32_t x, std::int32_t y) {
  std::lock_guard lock(mutex_);
  record("pointer " + std::to_string(x) + "," + std::to_string(y));
}

void FakeDesktopWindows::wheel(std::int32_t delta) {
  std::function<void(std::int32_t)> handler;
  {
    std::lock_guard lock(mutex_);
    record("wheel " + std::to_string(delta));
    if (auto* e = find(active_)) handler = e->on_wheel;
  }
  if (handler) handler(delta);
}

std::unique_ptr<WindowCapture> FakeDesktopWindows::start_capture(std::int64_t id) {
  std::lock_guard lock(mutex_);
  if (find(id) == nullptr) throw ScreenError("Invalid window handle");
  // Counted only once the id is found, so a refused start leaves captures_open() unchanged.
  ++open_;
  return std::make_unique<FakeWindowCapture>(*this, id);
}

}  // namespace vantorel::platform
