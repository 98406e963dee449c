#include "src/core/png_codec.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "src/core/base64.h"
#include "src/core/parallel.h"

namespace vantorel {
namespace {

// Below this many raw bytes one thread is quicker than handing out work.
constexpr std::size_t kParallelThreshold = 256 * 1024;
// Rows per band aim at this many raw bytes: big enough that a fresh dictionary per band costs
// little (a few hundred bytes of output), small enough to spread a region over all cores.
constexpr std::size_t kBandBytes = 256 * 1024;
constexpr std::uint32_t kStopCheckRows = 32;

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

inline std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Writes `row` filtered with `f` into out; prev is the row above (zeros for the first row).
void apply_filter(Filter f, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                  std::uint8_t* out) {
  switch (f) {
    case kNone:
      std::memcpy(out, row, n);
      break;
    case kSub:
      for (std::size_t i = 0; i < bpp; ++i) out[i] = row[i];
      for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
      break;
    case kUp:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < bpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (prev[i] >> 1));
      for (std::size_t i = bpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - bpp] + prev[i]) >> 1));
      break;
    case kPaeth:
      for (std::size_t i = 0; i < bpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      for (std::size_t i = bpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], prev[i], prev[i - bpp]));
      break;
  }
}

// The usual heuristic: the filter whose output, read as signed bytes, has the smallest sum.
std::uint64_t cost(const std::uint8_t* data, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = static_cast<std::int8_t>(data[i]);
    sum += static_cast<std::uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

struct Settings {
  int level;
  int strategy;
  std::vector<Filter> filters;
};

// Fast: zlib's quickest level, still with adaptive filtering (what keeps screenshots small).
// Otherwise zlib's default level with all five filters tried per row.
Settings settings_for(bool fast) {
  if (fast) return {1, Z_DEFAULT_STRATEGY, {kSub, kUp, kPaeth}};
  return {6, Z_DEFAULT_STRATEGY, {kNone, kSub, kUp, kAverage, kPaeth}};
}

// One band of rows: filtered, deflated as a raw stream that ends on a byte boundary (or with the
// final block when it is the last band), and its Adler-32 over the filtered bytes.
// Output buffers of bands, kept for the next image: fresh memory costs a page fault per page.
class BufferPool {
 public:
  std::vector<std::uint8_t> take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return {};
    auto b = std::move(free_.back());
    free_.pop_back();
    return b;
  }
  void give(std::vector<std::uint8_t> b) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kMaxKept && b.capacity() <= kMaxBytes) free_.push_back(std::move(b));
  }

 private:
  static constexpr std::size_t kMaxKept = 256;
  static constexpr std::size_t kMaxBytes = 1024 * 1024;
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> free_;
};

BufferPool& band_buffers() {
  static BufferPool* pool = new BufferPool;  // outlives every encoder thread
  return *pool;
}

struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::size_t filtered_size = 0;
};

// Per-thread working memory kept between images: fresh buffers cost a page fault per page.
struct Scratch {
  std::vector<std::uint8_t> packed, packed_prev, filtered, trial;
  z_stream z{};
  bool z_ready = false;
  int z_level = -1, z_strategy = -1;

  ~Scratch() {
    if (z_ready) deflateEnd(&z);
  }

  z_stream& stream(int level, int strategy) {
    if (z_ready && (level != z_level || strategy != z_strategy)) {
      deflateEnd(&z);
      z_ready = false;
    }
    if (!z_ready) {
      z = z_stream{};
      if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw PngError("deflateInit2 failed");
      z_ready = true;
      z_level = level;
      z_strategy = strategy;
    } else {
      deflateReset(&z);
    }
    return z;
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// Row y in the PNG's own pixel layout: RGBA as it is, or RGB without the (opaque) alpha.
const std::uint8_t* packed_row(const platform::RgbaImage& image, std::uint32_t y, std::size_t bpp,
                               std::vector<std::uint8_t>& buf) {
  if (bpp == 4) return image.row(y);
  const std::uint8_t* src = image.row(y);
  std::uint8_t* dst = buf.data();
  for (std::uint32_t x = 0; x < image.width; ++x, src += 4, dst += 3) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  }
  return buf.data();
}

void encode_band(const platform::RgbaImage& image, std::size_t bpp, std::uint32_t first, std::uint32_t last,
                 bool final_band, const Settings& s, const std::stop_token& stop, Band& band) {
  Scratch& mem = scratch();
  const std::size_t n = static_cast<std::size_t>(image.width) * bpp;
  mem.packed.resize(n);
  mem.packed_prev.assign(n, 0);
  mem.trial.resize(n);
  mem.filtered.resize((n + 1) * (last - first));
  const std::uint8_t* prev = mem.packed_prev.data();
  if (first > 0) prev = packed_row(image, first - 1, bpp, mem.packed_prev);
  for (std::uint32_t y = first; y < last; ++y) {
    if ((y - first) % kStopCheckRows == 0 && stop.stop_requested()) throw PngError("encoding stopped");
    const std::uint8_t* row = packed_row(image, y, bpp, mem.packed);
    std::uint8_t* out = mem.filtered.data() + (n + 1) * (y - first);
    Filter best = s.filters.front();
    apply_filter(best, row, prev, n, bpp, out + 1);
    std::uint64_t best_cost = s.filters.size() > 1 ? cost(out + 1, n) : 0;
    for (std::size_t k = 1; k < s.filters.size() && best_cost > 0; ++k) {
      apply_filter(s.filters[k], row, prev, n, bpp, mem.trial.data());
      const std::uint64_t c = cost(mem.trial.data(), n);
      if (c < best_cost) {
        std::memcpy(out + 1, mem.trial.data(), n);
        best_cost = c;
        best = s.filters[k];
      }
    }
    out[0] = best;
    if (bpp == 4) {
      prev = row;
    } else {
      std::swap(mem.packed, mem.packed_prev);
      prev = mem.packed_prev.data();
    }
  }
  band.filtered_size = mem.filtered.size();
  band.adler = adler32(1L, mem.filtered.data(), static_cast<uInt>(mem.filtered.size()));

  z_stream& z = mem.stream(s.level, s.strategy);
  band.deflated = band_buffers().take();
  band.deflated.resize(deflateBound(&z, mem.filtered.size()) + 16);
  z.next_in = mem.filtered.data();
  z.avail_in = static_cast<uInt>(mem.filtered.size());
  z.next_out = band.deflated.data();
  z.avail_out = static_cast<uInt>(band.deflated.size());
  const int rc = deflate(&z, final_band ? Z_FINISH : Z_FULL_FLUSH);
  const bool ok = final_band ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
  band.deflated.resize(z.total_out);
  if (!ok) throw PngError("deflate failed");
}

bool fully_opaque(const platform::RgbaImage& image) {
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height * 4;
  const std::uint8_t* p = image.pixels.data();
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < n; i += 4) all &= p[i];
  return all == 255;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t len,
               const std::uint8_t* suffix = nullptr, std::size_t suffix_len = 0, const std::uint8_t* prefix = nullptr,
               std::size_t prefix_len = 0) {
  const std::size_t total = prefix_len + len + suffix_len;
  put_u32(out, static_cast<std::uint32_t>(total));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (prefix_len) out.insert(out.end(), prefix, prefix + prefix_len);
  if (len) out.insert(out.end(), data, data + len);
  if (suffix_len) out.insert(out.end(), suffix, suffix + suffix_len);
  put_u32(out, static_cast<std::uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(total + 4))));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const platform::RgbaImage& image, bool fast, std::stop_token stop) {
  if (image.width == 0 || image.height == 0) throw PngError("image has zero width or height");
  if (image.width > 0x7fffffffu || image.height > 0x7fffffffu) throw PngError("image is too large");
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
  if (image.pixels.size() < row_bytes * image.height) throw PngError("pixel buffer is shorter than the image");

  const Settings s = settings_for(fast);
  // Captures are opaque; leaving out their alpha saves a quarter of the work and of the file.
  const std::size_t bpp = fully_opaque(image) ? 3 : 4;
  const std::size_t raw = (static_cast<std::size_t>(image.width) * bpp + 1) * image.height;
  std::uint32_t rows_per_band = image.height;
  if (raw > kParallelThreshold) {
    rows_per_band = static_cast<std::uint32_t>(
        std::max<std::size_t>(16, kBandBytes / (static_cast<std::size_t>(image.width) * bpp + 1)));
  }
  const std::uint32_t band_count = (image.height + rows_per_band - 1) / rows_per_band;
  std::vector<Band> bands(band_count);
  parallel_for(band_count, [&](std::size_t b) {
    const auto first = static_cast<std::uint32_t>(b * rows_per_band);
    const std::uint32_t last = std::min(image.height, first + rows_per_band);
    encode_band(image, bpp, first, last, b + 1 == band_count, s, stop, bands[b]);
  });

  uLong adler = bands[0].adler;
  for (std::size_t b = 1; b < bands.size(); ++b)
    adler = adler32_combine(adler, bands[b].adler, static_cast<z_off_t>(bands[b].filtered_size));

  std::size_t total = 64;
  for (const auto& b : bands) total += b.deflated.size() + 12;
  std::vector<std::uint8_t> out;
  out.reserve(total);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);

  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, image.width);
  put_u32(ihdr, image.height);
  // 8 bits per channel, RGB or RGBA, deflate, adaptive filtering, no interlace.
  ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(bpp == 3 ? 2 : 6), 0, 0, 0});
  put_chunk(out, "IHDR", ihdr.data(), ihdr.size());

  // The zlib wrapper around the concatenated bands: a header with a valid check value, and the
  // Adler-32 of all filtered bytes at the end.
  const std::uint8_t header[2] = {0x78, static_cast<std::uint8_t>(fast ? 0x01 : 0x9c)};
  std::uint8_t trailer[4] = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                             static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const bool first = b == 0, last = b + 1 == bands.size();
    put_chunk(out, "IDAT", bands[b].deflated.data(), bands[b].deflated.size(), last ? trailer : nullptr, last ? 4 : 0,
              first ? header : nullptr, first ? 2 : 0);
  }
  put_chunk(out, "IEND", nullptr, 0);
  for (auto& b : bands) band_buffers().give(std::move(b.deflated));
  return out;
}

platform::RgbaImage decode_png(std::span<const std::uint8_t> bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    const std::string message = img.message;
    png_image_free(&img);
    throw PngError(message);
  }
  img.format = PNG_FORMAT_RGBA;
  platform::RgbaImage out;
  out.width = img.width;
  out.height = img.height;
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string message = img.message;
    png_image_free(&img);
    throw PngError(message);
  }
  return out;
}

CaptureResult png_capture_result(const platform::RgbaImage& image) {
  return {base64_encode(encode_png(image, false)), image.width, image.height};
}

}  // namespace vantorel
