/*
 * Turns RGBA images into PNG bytes and back. encode_png cuts the rows into bands, and parallel_for
 * runs encode_band on them; each call reads the shared image and settings and writes its own Band.
 * Filtering looks at original pixels across band edges, but compression never refers to another
 * band, so the pieces join in order into one zlib stream, with the checksums merged afterwards.
 * decode_png is independent and uses libpng's simplified read API.
 */
#include "src/capture/png_codec.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/capture/parallel.h"

namespace vantorel::capture {
namespace {

constexpr std::size_t kBpp = 4;
// Below this many raw bytes one thread is quicker than starting helpers.
constexpr std::size_t kParallelThreshold = 512 * 1024;
// Rows per band aim at this many raw bytes: big enough that a fresh dictionary per band costs
// little, small enough to spread over the cores.
constexpr std::size_t kBandBytes = 1024 * 1024;
constexpr std::uint32_t kStopCheckRows = 32;

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Picks the neighbour (a left, b above, c upper left) nearest to a + b - c: for 100, 50 and 60 the
// estimate is 90, the distances are 10, 40 and 30, and 100 wins. Ties must go to a, then b, as
// decoders repeat the choice.
inline std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Writes `row` filtered with `f` into out; prev is the row above (zeros for the first row).
void apply_filter(Filter f, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
  // Differences wrap modulo 256: 5 after 10 is stored as 251, and the decoder's addition wraps
  // back to 5.
  switch (f) {
    case kNone: std::memcpy(out, row, n); break;
    case kSub:
      for (std::size_t i = 0; i < kBpp; ++i) out[i] = row[i];
      for (std::size_t i = kBpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - kBpp]);
      break;
    case kUp:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < kBpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (prev[i] >> 1));
      for (std::size_t i = kBpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - kBpp] + prev[i]) >> 1));
      break;
    case kPaeth:
      // With left and upper left taken as zero, the Paeth choice is always the byte above.
      for (std::size_t i = 0; i < kBpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      for (std::size_t i = kBpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - kBpp], prev[i], prev[i - kBpp]));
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

// Filter order matters: encode_band starts with the first and changes only for a strictly lower
// cost, so ties go to the earlier one.
Settings settings_for(bool fast) {
  if (fast) return {1, Z_DEFAULT_STRATEGY, {kSub, kUp, kPaeth}};
  return {6, Z_FILTERED, {kNone, kSub, kUp, kAverage, kPaeth}};
}

// One band of rows: filtered, deflated as a raw stream that ends on a byte boundary (or with the
// final block when it is the last band), and its Adler-32 over the filtered bytes.
struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::size_t filtered_size = 0;
};

void encode_band(const RgbaImage& image, std::uint32_t first, std::uint32_t last, bool final_band,
                 const Settings& s, const std::stop_token& stop, Band& band) {
  const std::size_t n = static_cast<std::size_t>(image.width) * kBpp;
  std::vector<std::uint8_t> zeros(n, 0);
  std::vector<std::uint8_t> filtered((n + 1) * (last - first));
  std::vector<std::uint8_t> trial(n);
  for (std::uint32_t y = first; y < last; ++y) {
    if ((y - first) % kStopCheckRows == 0 && stop.stop_requested()) throw PngError("encoding stopped");
    const std::uint8_t* row = image.row(y);
    // The row above may lie in the previous band, which is fine because filtering reads the
    // unchanged image, not another band's output.
    const std::uint8_t* prev = y == 0 ? zeros.data() : image.row(y - 1);
    std::uint8_t* out = filtered.data() + (n + 1) * (y - first);
    Filter best = s.filters.front();
    apply_filter(best, row, prev, n, out + 1);
    std::uint64_t best_cost = s.filters.size() > 1 ? cost(out + 1, n) : 0;
    for (std::size_t k = 1; k < s.filters.size() && best_cost > 0; ++k) {
      apply_filter(s.filters[k], row, prev, n, trial.data());
      const std::uint64_t c = cost(trial.data(), n);
      if (c < best_cost) {
        std::memcpy(out + 1, trial.data(), n);
        best_cost = c;
        best = s.filters[k];
      }
    }
    out[0] = best;
  }
  band.filtered_size = filtered.size();
  band.adler = adler32(1L, filtered.data(), static_cast<uInt>(filtered.size()));

  z_stream z{};
  // Negative window bits give raw deflate: a zlib header or checksum inside each band would break
  // the joined stream.
  if (deflateInit2(&z, s.level, Z_DEFLATED, -15, 8, s.strategy) != Z_OK) throw PngError("deflateInit2 failed");
  // deflateBound assumes Z_FINISH; a flush adds its own marker, hence the spare bytes.
  band.deflated.resize(deflateBound(&z, filtered.size()) + 16);
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  z.next_out = band.deflated.data();
  z.avail_out = static_cast<uInt>(band.deflated.size());
  // A full flush ends on a byte boundary without marking a last block, so the next band can follow
  // directly. An end mark before the final band would make decoders stop early.
  const int rc = deflate(&z, final_band ? Z_FINISH : Z_FULL_FLUSH);
  const bool ok = final_band ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
  band.deflated.resize(z.total_out);
  deflateEnd(&z);
  if (!ok) throw PngError("deflate failed");
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The payload is written as prefix, data, suffix, unlike the parameter order. The length counts
// the payload alone, while the CRC also covers the four type bytes, hence start and total + 4.
void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t len,
               const std::uint8_t* suffix = nullptr, std::size_t suffix_len = 0,
               const std::uint8_t* prefix = nullptr, std::size_t prefix_len = 0) {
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

std::vector<std::uint8_t> encode_png(const RgbaImage& image, bool fast, std::stop_token stop) {
  if (image.width == 0 || image.height == 0) throw PngError("image has zero width or height");
  if (image.width > 0x7fffffffu || image.height > 0x7fffffffu) throw PngError("image is too large");
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * kBpp;
  if (image.pixels.size() < row_bytes * image.height) throw PngError("pixel buffer is shorter than the image");

  const Settings s = settings_for(fast);
  const std::size_t raw = (row_bytes + 1) * image.height;
  std::uint32_t rows_per_band = image.height;
  if (raw > kParallelThreshold) {
    // At 1920 x 1080 a filtered row is 7681 bytes, giving 136 rows per band and 8 bands, the last
    // with 128 rows. The floor of 16 rows takes over for very wide images, where the division
    // would give less, even 0.
    rows_per_band = static_cast<std::uint32_t>(std::max<std::size_t>(16, kBandBytes / (row_bytes + 1)));
  }
  const std::uint32_t band_count = (image.height + rows_per_band - 1) / rows_per_band;
  std::vector<Band> bands(band_count);
  parallel_for(band_count, [&](std::size_t b) {
    const auto first = static_cast<std::uint32_t>(b * rows_per_band);
    const std::uint32_t last = std::min(image.height, first + rows_per_band);
    // Every call has its own element of the presized vector, so no lock is needed.
    encode_band(image, first, last, b + 1 == band_count, s, stop, bands[b]);
  });

  // adler32_combine needs the length of the second part, and the bands must be merged in row
  // order.
  uLong adler = bands[0].adler;
  for (std::size_t b = 1; b < bands.size(); ++b)
    adler = adler32_combine(adler, bands[b].adler, static_cast<z_off_t>(bands[b].filtered_size));

  // Signature, IHDR, IEND and the zlib header and trailer come to 51 bytes, within the 64; each
  // IDAT adds 12 for length, type and CRC.
  std::size_t total = 64;
  for (const auto& b : bands) total += b.deflated.size() + 12;
  std::vector<std::uint8_t> out;
  out.reserve(total);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);

  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, image.width);
  put_u32(ihdr, image.height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filtering, no interlace
  put_chunk(out, "IHDR", ihdr.data(), ihdr.size());

  // The zlib wrapper around the concatenated bands: a header with a valid check value, and the
  // Adler-32 of all filtered bytes at the end.
  const std::uint8_t header[2] = {0x78, static_cast<std::uint8_t>(fast ? 0x01 : 0x9c)};
  std::uint8_t trailer[4] = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                             static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  // Decoders join the IDAT payloads, so the zlib header goes into the first and the checksum into
  // the last; a single band gets both.
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const bool first = b == 0, last = b + 1 == bands.size();
    put_chunk(out, "IDAT", bands[b].deflated.data(), bands[b].deflated.size(), last ? trailer : nullptr,
              last ? 4 : 0, first ? header : nullptr, first ? 2 : 0);
  }
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

RgbaImage decode_png(std::span<const std::uint8_t> bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    const std::string message = img.message;
    png_image_free(&img);
    throw PngError(message);
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  img.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = img.width;
  out.height = img.height;
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  // A stride of 0 means tightly packed rows. On success libpng has released its state itself, so
  // the return below frees nothing.
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string message = img.message;
    png_image_free(&img);
    throw PngError(message);
  }
  return out;
}

}  // namespace vantorel::capture
