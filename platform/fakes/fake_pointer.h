#pragma once
// A pointer for tests: a solid square with a hot spot, moved by the test, or hidden.
#include <mutex>

#include "platform/pointer_source.h"

namespace vantorel::platform {

class FakePointer : public PointerSource {
 public:
  struct State {
    std::mutex mutex;
    std::optional<PointerImage> image;
  };

  explicit FakePointer(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static PointerImage square(std::int32_t x, std::int32_t y, std::uint32_t size, std::uint32_t argb,
                             std::uint32_t hot = 0) {
    PointerImage p;
    p.x = x;
    p.y = y;
    p.hot_x = p.hot_y = hot;
    p.width = p.height = size;
    p.argb.assign(static_cast<std::size_t>(size) * size, argb);
    return p;
  }

  std::optional<PointerImage> pointer() override {
    std::lock_guard lock(state_->mutex);
    return state_->image;
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vantorel::platform
