/*
 * Fetches pixels from an X server and turns them into opaque RGBA. grab_root starts from a black
 * image, asks the server for the on-screen part and passes it to blit_to_rgba, which runs
 * blit_rows over the full height. The mask helpers serve the path for less common pixel layouts. A
 * Connection must outlive each ShmSegment made on its display, because the segment's destructor
 * still sends requests.
 */
#include "platform/linux/x11_connection.h"

#include "platform/linux/x_error_trap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantorel::platform::x11 {
namespace {

unsigned shift_of(unsigned long mask) {
  unsigned s = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
  return s;
}

// Counts the run of ones from the lowest set bit: 0xf800 gives 5, and an empty mask gives 0.
unsigned bits_of(unsigned long mask) {
  mask >>= shift_of(mask);
  unsigned n = 0;
  while (mask & 1) mask >>= 1, ++n;
  return n;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  const unsigned bits = bits_of(mask);
  if (bits == 0) return 0;
  const unsigned long v = (pixel & mask) >> shift_of(mask);
  // Wide channels keep their top eight bits; narrower ones are stretched so that full scale
  // reaches 255. With 5 bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
  if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
  return static_cast<std::uint8_t>(v * 255 / ((1ul << bits) - 1));
}

}  // namespace

Connection::Connection(const std::optional<std::string>& display_name, const char* failure) {
  dpy_ = XOpenDisplay(display_name ? display_name->c_str() : nullptr);
  if (dpy_ == nullptr) throw ScreenError(failure);
  trap_errors_of(dpy_);
}

Connection::~Connection() {
  stop_trapping(dpy_);
  XCloseDisplay(dpy_);
}

int Connection::sync_errors() { return take_x_errors(dpy_); }

ShmSegment::ShmSegment(Display* dpy, std::size_t bytes) : dpy_(dpy), size_(bytes) {
  info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info_.shmid < 0) throw ScreenError(std::string("shmget failed: ") + std::strerror(errno));
  void* addr = shmat(info_.shmid, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(info_.shmid, IPC_RMID, nullptr);
    throw ScreenError(std::string("shmat failed: ") + std::strerror(errno));
  }
  info_.shmaddr = static_cast<char*>(addr);
  info_.readOnly = False;
  // XShmAttach only queues a request, so a server's refusal arrives later as an X error, not as
  // its return value.
  XErrorTrap trap(dpy);
  XShmAttach(dpy, &info_);
  const int err = trap.finish();
  // Marked for removal at once: the segment goes away with its last user, even after a crash.
  shmctl(info_.shmid, IPC_RMID, nullptr);
  // A throwing constructor never runs the destructor, so the mapping is released here.
  if (err != 0) {
    shmdt(info_.shmaddr);
    throw ScreenError("XShmAttach failed: " + x_error_text(dpy, err));
  }
}

ShmSegment::~ShmSegment() {
  XShmDetach(dpy_, &info_);
  XSync(dpy_, False);
  shmdt(info_.shmaddr);
}

void blit_to_rgba(XImage* img, RgbaImage& out, std::uint32_t dx, std::uint32_t dy) {
  blit_rows(img, out, dx, dy, 0, static_cast<std::uint32_t>(img->height));
}

void blit_rows(XImage* img, RgbaImage& out, std::uint32_t dx, std::uint32_t dy, std::uint32_t first,
               std::uint32_t last) {
  // The inner min keeps the unsigned subtraction from wrapping: with out.width 100, dx 90 leaves
  // 10 columns and dx 120 leaves none.
  const std::uint32_t w =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(img->width), out.width - std::min(dx, out.width));
  const std::uint32_t h =
      std::min({static_cast<std::uint32_t>(img->height), out.height - std::min(dy, out.height), last});
  // In this layout the bytes lie in memory as blue, green, red, unused, so they can be swapped
  // directly without a XGetPixel call per pixel.
  const bool common = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                      img->green_mask == 0x00ff00 && img->blue_mask == 0x0000ff;
  for (std::uint32_t y = first; y < h; ++y) {
    std::uint8_t* dst = out.row(dy + y) + static_cast<std::size_t>(dx) * 4;
    if (common) {
      // Rows are stepped by bytes_per_line, since they may be padded beyond width * 4.
      const auto* src =
          reinterpret_cast<const std::uint8_t*>(img->data) + static_cast<std::size_t>(y) * img->bytes_per_line;
      for (std::uint32_t x = 0; x < w; ++x, src += 4, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
      }
    } else {
      for (std::uint32_t x = 0; x < w; ++x, dst += 4) {
        const unsigned long p = XGetPixel(img, static_cast<int>(x), static_cast<int>(y));
        dst[0] = channel(p, img->red_mask);
        dst[1] = channel(p, img->green_mask);
        dst[2] = channel(p, img->blue_mask);
        dst[3] = 255;
      }
    }
  }
}

RgbaImage grab_root(Connection& c, const ScreenRect& rect, const char* failure) {
  RgbaImage out = black_image(rect.width, rect.height);
  Screen* screen = DefaultScreenOfDisplay(c.display());
  // XGetImage fails for a rectangle reaching past the root window, hence the cut first.
  const ScreenRect part = intersect(rect, {0, 0, static_cast<std::uint32_t>(WidthOfScreen(screen)),
                                           static_cast<std::uint32_t>(HeightOfScreen(screen))});
  if (part.width == 0 || part.height == 0) return out;
  XImagePtr img(XGetImage(c.display(), c.root(), part.x, part.y, part.width, part.height, AllPlanes, ZPixmap));
  if (!img || c.sync_errors() != 0) throw ScreenError(failure);
  // The offset puts the cut part back in its place: rect.x = -10 with part.x = 0 gives column 10.
  blit_to_rgba(img.get(), out, static_cast<std::uint32_t>(part.x - rect.x),
               static_cast<std::uint32_t>(part.y - rect.y));
  return out;
}

RgbaImage black_image(std::uint32_t width, std::uint32_t height) {
  // Widening before the multiplication keeps the byte count from overflowing 32 bits.
  RgbaImage img{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace vantorel::platform::x11
