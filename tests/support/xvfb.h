#pragma once
// A private Xvfb server for one test or benchmark process, and painting on its root window.
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/screen_source.h"

namespace vantorel::testing {

class XvfbServer {
 public:
  // Starts `Xvfb -displayfd` (it picks a free display number) with one screen of this size.
  // The server is killed when this process ends, after every connection has closed.
  XvfbServer(std::uint32_t width, std::uint32_t height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

  void fill(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t rgb);
  void put_image(const platform::RgbaImage& image, std::int32_t x, std::int32_t y);
  // Runs `xrandr` against this server; true when it exits with 0.
  bool xrandr(const std::string& args);
  // Sets the desktop's resource string (as xrdb would), e.g. "Xft.dpi:\t144\n".
  void set_resources(const std::string& text);

 private:
  pid_t pid_ = -1;
  std::string name_;
  void* display_ = nullptr;
};

}  // namespace vantorel::testing
