/*
 * Cuts a polygon out of an image, by a plain copy of its bounding box where that is enough and
 * otherwise by a perspective warp. For the warp, the four corners are put in a fixed order, a
 * matrix from them to an upright rectangle is solved and inverted, and each output row is then
 * filled by looking up where its pixels came from. Float coordinates pass through saturating
 * conversions before they become pixel indices, and unusable geometry comes back as an error
 * result.
 */
#include "ocr_engine/lines/region_crop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ocr_engine/runtime/parallel.h"

namespace vantorel::ocr {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;

OcrEngineError image_processing_error(std::string message) {
  return OcrEngineError::processing(PipelineStage::ImageProcessing, std::move(message),
                                    make_cause("Image processing failed"));
}

// Float to pixel coordinate: truncation, saturating to the 32-bit unsigned range.
std::uint32_t pixel(float v) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967295.0f) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// The clone gives the crop its own pixels; a bare cv::Rect view would share them with the page.
// The caller must pass x0 < x1 and y0 < y1, both within the image.
RgbImage copy_block(const RgbImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  return image(
             cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)))
      .clone();
}

// Accepts corner orders that start along a horizontal or a vertical edge. The comparison is exact,
// so a tilt of a fraction of a pixel already means a warp.
bool axis_aligned(const Polygon& p) {
  return (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x) ||
         (p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y);
}

float distance(Point a, Point b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

std::uint32_t rounded_length(float v) {
  return pixel(std::round(v));  // half away from zero
}

// Cubic convolution kernel with parameter -0.5, which reaches two pixels to either side. Halfway
// between two pixels the four weights are -0.0625, 0.5625, 0.5625 and -0.0625, which sum to 1.
float cubic_weight(float s) {
  const float a = std::abs(s);
  if (a <= 1.0f) return 1.5f * a * a * a - 2.5f * a * a + 1.0f;
  if (a < 2.0f) return -0.5f * a * a * a + 2.5f * a * a - 4.0f * a + 2.0f;
  return 0.0f;
}

int floor_to_int(float v) {
  if (std::isnan(v)) return 0;
  const float f = std::floor(v);
  if (f >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

// Adjugate divided by determinant. The last element of the result is generally not 1; that does no
// harm, as warp_perspective divides by the third row and a common factor cancels.
Result<Matrix3> invert(const Matrix3& m) {
  const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  const float c00 = e * i - f * h;
  const float c01 = -(d * i - f * g);
  const float c02 = d * h - e * g;
  const float det = a * c00 + b * c01 + c * c02;
  if (det == 0.0f) return OcrEngineError::invalid_input("Cannot invert transformation matrix");
  const Matrix3 adj{c00, -(b * i - c * h), b * f - c * e, c01, a * i - c * g, -(a * f - c * d),
                    c02, -(a * h - b * g), a * e - b * d};
  Matrix3 out;
  for (int k = 0; k < 9; ++k) out[k] = adj[k] / det;
  return out;
}

RgbImage rotate_counter_clockwise(const RgbImage& image) {
  const int w = image.cols;
  const int h = image.rows;
  RgbImage out(w, h, CV_8UC3);  // h wide, w high
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = image.ptr<std::uint8_t>(y);
    for (int x = 0; x < w; ++x) {
      // Column x becomes row w - 1 - x, so the top right pixel ends up top left.
      std::uint8_t* dst = out.ptr<std::uint8_t>(w - 1 - x) + 3 * y;
      dst[0] = src[3 * x];
      dst[1] = src[3 * x + 1];
      dst[2] = src[3 * x + 2];
    }
  }
  return out;
}

// Takes exactly four points, in any order, by value because they are shifted and sorted in place.
Result<RgbImage> straighten(const RgbImage& image, Polygon quad) {
  const Bounds b = bounds_of(quad);
  const float width = static_cast<float>(image.cols);
  const float height = static_cast<float>(image.rows);
  const std::uint32_t x0 = pixel(std::max(b.min_x, 0.0f));
  const std::uint32_t y0 = pixel(std::max(b.min_y, 0.0f));
  const std::uint32_t x1 = pixel(std::min(b.max_x, width));
  const std::uint32_t y1 = pixel(std::min(b.max_y, height));
  if (!(x0 < x1 && y0 < y1)) return OcrEngineError::invalid_input("Invalid crop region");
  // A view that shares the image's pixels; sampling is confined to it, so colours beyond the box
  // never enter the crop.
  const RgbImage sub =
      image(cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)));
  // The corners must be relative to the view, since the warp samples from it. They can still lie
  // outside it where the quadrilateral overhangs the image.
  for (Point& p : quad) {
    p.x -= static_cast<float>(x0);
    p.y -= static_cast<float>(y0);
  }

  // Stable insertion sort by x: a point moves only past a strictly larger x.
  for (std::size_t i = 1; i < 4; ++i) {
    for (std::size_t j = i; j > 0 && quad[j - 1].x > quad[j].x; --j) std::swap(quad[j - 1], quad[j]);
  }
  // After the sort the first two points are the left pair and the last two the right pair, and y
  // tells upper from lower. Left points (10, 50) and (12, 10) give tl = (12, 10) and bl = (10,
  // 50).
  const Point tl = quad[1].y < quad[0].y ? quad[1] : quad[0];
  const Point bl = quad[1].y < quad[0].y ? quad[0] : quad[1];
  const Point tr = quad[3].y < quad[2].y ? quad[3] : quad[2];
  const Point br = quad[3].y < quad[2].y ? quad[2] : quad[3];

  // The longer of two opposite edges sets each side, so the shorter one is stretched rather than
  // the longer one shrunk.
  const std::uint32_t w = rounded_length(std::max(distance(tl, tr), distance(bl, br)));
  const std::uint32_t h = rounded_length(std::max(distance(tl, bl), distance(tr, br)));
  if (w == 0 || h == 0) return OcrEngineError::invalid_input("Invalid crop dimensions");
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);

  // Both lists run clockwise from the top left; a different order in one of them would mirror or
  // twist the crop.
  auto forward =
      solve_perspective_transform({tl, tr, br, bl}, {Point{0, 0}, Point{fw, 0}, Point{fw, fh}, Point{0, fh}});
  if (!forward) return std::move(forward).error();
  auto inverse = invert(forward.value());
  if (!inverse) return std::move(inverse).error();

  RgbImage out(static_cast<int>(h), static_cast<int>(w), CV_8UC3);
  const Matrix3& m = inverse.value();
  // Each call writes only its own output row and reads shared data that no longer changes, so rows
  // can run in parallel without a lock.
  auto row = [&](std::size_t y) {
    warp_perspective(sub, m, static_cast<int>(y), static_cast<int>(w), out.ptr<std::uint8_t>(static_cast<int>(y)));
  };
  if (h >= 2) {
    parallel_for_each_index(h, row);
  } else {
    row(0);
  }
  // A crop 20 wide is turned from a height of 30 on, but not at 29.
  if (fh >= 1.5f * fw) return rotate_counter_clockwise(out);
  return out;
}

}  // namespace

Result<Matrix3> solve_perspective_transform(const std::array<Point, 4>& source,
                                            const std::array<Point, 4>& destination) {
  // Multiplying u = (m0 x + m1 y + m2) / (m6 x + m7 y + 1) by its denominator makes it linear in
  // the unknowns. Each point pair gives one equation for u and one for v, so four pairs fix the
  // eight unknowns.
  float a[8][8] = {};
  float rhs[8] = {};
  for (int k = 0; k < 4; ++k) {
    const float x = source[k].x, y = source[k].y, u = destination[k].x, v = destination[k].y;
    float* r0 = a[2 * k];
    float* r1 = a[2 * k + 1];
    r0[0] = x;
    r0[1] = y;
    r0[2] = 1;
    r0[6] = -u * x;
    r0[7] = -u * y;
    r1[3] = x;
    r1[4] = y;
    r1[5] = 1;
    r1[6] = -v * x;
    r1[7] = -v * y;
    rhs[2 * k] = u;
    rhs[2 * k + 1] = v;
  }
  // LU decomposition with partial pivoting; a column of zeros is left as it is.
  int perm[8];
  for (int i = 0; i < 8; ++i) perm[i] = i;
  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    float largest = std::abs(a[col][col]);
    for (int r = col + 1; r < 8; ++r) {
      if (std::abs(a[r][col]) > largest) {
        largest = std::abs(a[r][col]);
        pivot = r;
      }
    }
    // Skipping avoids a division by zero; the zero stays on the diagonal and the check after the
    // loop turns it into an error.
    if (largest == 0.0f) continue;
    if (pivot != col) {
      // Swaps whole rows, including the factors already stored in them, while perm remembers which
      // right-hand side belongs to each row.
      std::swap(a[pivot], a[col]);
      std::swap(perm[pivot], perm[col]);
    }
    for (int r = col + 1; r < 8; ++r) {
      const float factor = a[r][col] / a[col][col];
      // The factor takes the place of the eliminated element, so both triangles share one array.
      a[r][col] = factor;
      for (int c = col + 1; c < 8; ++c) a[r][c] -= factor * a[col][c];
    }
  }
  for (int i = 0; i < 8; ++i) {
    if (a[i][i] == 0.0f) return OcrEngineError::invalid_input("Cannot solve perspective transformation");
  }
  // Forward substitution through the lower triangle, whose diagonal is an implied 1, so nothing is
  // divided here. The back substitution below then works from the last unknown up.
  float y[8];
  for (int i = 0; i < 8; ++i) {
    float s = rhs[perm[i]];
    for (int j = 0; j < i; ++j) s -= a[i][j] * y[j];
    y[i] = s;
  }
  float x[8];
  for (int i = 7; i >= 0; --i) {
    float s = y[i];
    for (int j = i + 1; j < 8; ++j) s -= a[i][j] * x[j];
    x[i] = s / a[i][i];
  }
  return Matrix3{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], 1.0f};
}

void warp_perspective(const RgbImage& source, const Matrix3& m, int row, int width, std::uint8_t* out) {
  const int max_x = source.cols - 1;
  const int max_y = source.rows - 1;
  const float y = static_cast<float>(row);
  for (int xi = 0; xi < width; ++xi) {
    const float x = static_cast<float>(xi);
    std::uint8_t* dst = out + 3 * xi;
    const float d = m[6] * x + m[7] * y + m[8];
    // A denominator this close to zero has no usable source position, so the pixel takes the
    // source's top left colour.
    if (std::abs(d) <= kEpsilon) {
      const std::uint8_t* s = source.ptr<std::uint8_t>(0);
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
      continue;
    }
    const float u = (m[0] * x + m[1] * y + m[2]) / d;
    const float v = (m[3] * x + m[4] * y + m[5]) / d;
    const int ix = floor_to_int(u);
    const int iy = floor_to_int(v);
    const float fx = u - std::floor(u);
    const float fy = v - std::floor(v);
    // Weights for the neighbours at offsets -1, 0, 1 and 2. For u = 10.25 these are columns 9 to
    // 12, at distances 1.25, 0.25, -0.75 and -1.75.
    const float wx[4] = {cubic_weight(fx + 1.0f), cubic_weight(fx), cubic_weight(fx - 1.0f), cubic_weight(fx - 2.0f)};
    const float wy[4] = {cubic_weight(fy + 1.0f), cubic_weight(fy), cubic_weight(fy - 1.0f), cubic_weight(fy - 2.0f)};
    int cols[4];
    for (int k = 0; k < 4; ++k) {
      const long c = static_cast<long>(ix) - 1 + k;
      // Positions outside the source repeat its edge pixels.
      cols[k] = static_cast<int>(std::clamp<long>(c, 0, max_x));
    }
    float acc[3] = {0.0f, 0.0f, 0.0f};
    for (int ky = 0; ky < 4; ++ky) {
      const long r = static_cast<long>(iy) - 1 + ky;
      const std::uint8_t* line = source.ptr<std::uint8_t>(static_cast<int>(std::clamp<long>(r, 0, max_y)));
      for (int kx = 0; kx < 4; ++kx) {
        const float weight = wy[ky] * wx[kx];
        const std::uint8_t* px = line + 3 * cols[kx];
        acc[0] += weight * static_cast<float>(px[0]);
        acc[1] += weight * static_cast<float>(px[1]);
        acc[2] += weight * static_cast<float>(px[2]);
      }
    }
    // The kernel's negative weights can push a sum below 0 or above 255 next to a sharp edge, so
    // it is limited before the cast.
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(std::clamp(std::round(acc[c]), 0.0f, 255.0f));
  }
}

Result<RgbImage> crop_text_region(const RgbImage& image, const Polygon& polygon) {
  if (polygon.empty()) return image_processing_error("Empty bounding box");
  const float width = static_cast<float>(image.cols);
  const float height = static_cast<float>(image.rows);
  if (polygon.size() == 4) {
    if (axis_aligned(polygon)) {
      const Bounds b = bounds_of(polygon);
      const std::uint32_t x0 = pixel(std::max(b.min_x, 0.0f));
      const std::uint32_t y0 = pixel(std::max(b.min_y, 0.0f));
      const std::uint32_t x1 = pixel(std::min(b.max_x, width));
      const std::uint32_t y1 = pixel(std::min(b.max_y, height));
      // An empty box falls through to straighten, whose identical test then returns the error.
      if (x0 < x1 && y0 < y1) return copy_block(image, x0, y0, x1, y1);
    }
    return straighten(image, polygon);
  }
  const Bounds b = bounds_of(polygon);
  const std::uint32_t last_x = static_cast<std::uint32_t>(std::max(image.cols - 1, 0));
  const std::uint32_t last_y = static_cast<std::uint32_t>(std::max(image.rows - 1, 0));
  // The start is an index and stops at the last pixel; the end is exclusive and may equal the
  // image's size.
  const std::uint32_t x0 = std::min(pixel(std::max(b.min_x, 0.0f)), last_x);
  const std::uint32_t y0 = std::min(pixel(std::max(b.min_y, 0.0f)), last_y);
  const std::uint32_t x1 = std::min(pixel(b.max_x), static_cast<std::uint32_t>(image.cols));
  const std::uint32_t y1 = std::min(pixel(b.max_y), static_cast<std::uint32_t>(image.rows));
  if (!(x1 > x0 && y1 > y0)) {
    return image_processing_error("Invalid crop region: (" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" +
                                  std::to_string(x1) + ", " + std::to_string(y1) + ")");
  }
  return copy_block(image, x0, y0, x1, y1);
}

}  // namespace vantorel::ocr
