#pragma once
// Sound server for tests: a list of sources, a default, injectable failures,
// and samples that the test pushes into every running capture as if the server
// had delivered them.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_input.h"

namespace vantorel::platform {

class FakeAudioInput : public AudioInput {
 public:
  // Test controls (set them before the code under test runs).
  std::vector<AudioSource> source_list;
  std::optional<std::string> default_name;  // the default source's `name`; absent: no default
  std::optional<std::string> list_error;    // sources() and default_source() throw this text
  std::optional<std::string> open_error;    // open() throws this text

  static AudioSource mic(std::string name, SampleFormat format = SampleFormat::S16, std::uint32_t rate = 48000,
                         std::uint16_t channels = 2) {
    AudioSource s;
    s.description = name;
    s.name = std::move(name);
    s.format = format;
    s.format_name = format == SampleFormat::S16   ? "s16le"
                    : format == SampleFormat::U16 ? "u16le"
                    : format == SampleFormat::F32 ? "float32le"
                                                  : "s24le";
    s.rate = rate;
    s.channels = channels;
    return s;
  }

  std::vector<AudioSource> sources() override {
    if (list_error) throw AudioInputError(*list_error);
    return source_list;
  }

  std::optional<AudioSource> default_source() override {
    if (list_error) throw AudioInputError(*list_error);
    if (!default_name) return std::nullopt;
    for (const auto& s : source_list)
      if (s.name == *default_name) return s;
    return std::nullopt;
  }

  std::unique_ptr<AudioCapture> open(const AudioSource& source, AudioDataCallback on_data,
                                     AudioErrorCallback on_error) override {
    if (open_error) throw AudioInputError(*open_error);
    std::lock_guard lock(hub_->mutex);
    hub_->opened.push_back(source);
    auto capture = std::make_unique<Capture>(hub_, std::move(on_data), std::move(on_error));
    hub_->live.push_back(capture.get());
    return capture;
  }

  // The clock that dates pushed samples unless a push names its own time.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

  // Delivers bytes to every running capture, on the caller's thread, as captured at `captured_at`.
  void push_at(const void* data, std::size_t bytes, std::chrono::steady_clock::time_point captured_at) {
    std::lock_guard lock(hub_->mutex);
    for (auto* c : hub_->live)
      if (c->on_data) c->on_data(data, bytes, captured_at);
  }
  void push(const void* data, std::size_t bytes) { push_at(data, bytes, clock()); }
  template <typename T>
  void push_samples(const std::vector<T>& samples) {
    push(samples.data(), samples.size() * sizeof(T));
  }
  template <typename T>
  void push_samples_at(const std::vector<T>& samples, std::chrono::steady_clock::time_point captured_at) {
    push_at(samples.data(), samples.size() * sizeof(T), captured_at);
  }

  // Breaks every running stream the way a vanished server does.
  void fail_streams(const std::string& text) {
    std::lock_guard lock(hub_->mutex);
    for (auto* c : hub_->live)
      if (c->on_error) c->on_error(text);
  }

  std::size_t running() const {
    std::lock_guard lock(hub_->mutex);
    return hub_->live.size();
  }
  std::vector<AudioSource> opened() const {
    std::lock_guard lock(hub_->mutex);
    return hub_->opened;
  }

 private:
  struct Capture;
  struct Hub {
    mutable std::mutex mutex;
    std::vector<Capture*> live;
    std::vector<AudioSource> opened;
  };

  struct Capture : AudioCapture {
    Capture(std::shared_ptr<Hub> h, AudioDataCallback d, AudioErrorCallback e)
        : hub(std::move(h)), on_data(std::move(d)), on_error(std::move(e)) {}
    ~Capture() override { stop(); }
    // Taking the hub's lock waits out a push in progress, as the real stop
    // does.
    void stop() override {
      std::lock_guard lock(hub->mutex);
      hub->live.erase(std::remove(hub->live.begin(), hub->live.end(), this), hub->live.end());
    }
    std::shared_ptr<Hub> hub;
    AudioDataCallback on_data;
    AudioErrorCallback on_error;
  };

  std::shared_ptr<Hub> hub_ = std::make_shared<Hub>();
};

}  // namespace vantorel::platform
