/*
 * Resamples one-byte rasters in two ways: through an affine map with one sample per target pixel,
 * or stretched over an upright rectangle with weights worked out per axis. Both split their rows
 * into bands that may run on several threads, where each band writes only its own rows. Source and
 * target must therefore be different rasters. Pixels outside the drawn area keep their value, so
 * the caller's fill shows there.
 */
#include "platform/pipeline/maskraster.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "platform/base/processors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Keys' cubic with a = -0.5, the usual bicubic kernel.
double cubic(double x) {
  x = std::fabs(x);
  if (x < 1.0) {
    return (1.5 * x - 2.5) * x * x + 1.0;
  }
  if (x < 2.0) {
    return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  }
  return 0.0;
}

double linear(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Adding 0.5 before the cast rounds to nearest. The clamp is needed because the cubic kernel has
// negative weights, such as -0.0625 at distance 1.5, and can overshoot both ends of the range.
std::uint8_t toByte(double value) {
  return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

// Neighbours beyond the border repeat the edge pixel. At u = 3.5 the result is pixel 3 alone, at u
// = 4 an even mix of pixels 3 and 4 when bilinear.
double sampleAt(const MaskRaster &source, double u, double v, int interpolation) {
  // u, v in pixel units with centres at half-integers.
  const double x = u - 0.5;
  const double y = v - 0.5;
  auto pixel = [&](int px, int py) {
    px = std::clamp(px, 0, source.width - 1);
    py = std::clamp(py, 0, source.height - 1);
    return static_cast<double>(source.at(px, py));
  };
  // Nearest takes the floor of u and v themselves, not of x and y, because that is the pixel the
  // point lies in.
  if (interpolation <= MaskInterpolation::Nearest) {
    return pixel(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
  }
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const double fx = x - ix;
  const double fy = y - iy;
  if (interpolation == MaskInterpolation::Bilinear) {
    return (pixel(ix, iy) * (1 - fx) + pixel(ix + 1, iy) * fx) * (1 - fy) +
           (pixel(ix, iy + 1) * (1 - fx) + pixel(ix + 1, iy + 1) * fx) * fy;
  }
  float wx[4], wy[4];
  for (int i = 0; i < 4; ++i) {
    // The four taps are the pixels ix - 1 to ix + 2. At fx = 0.5 their weights are -0.0625,
    // 0.5625, 0.5625 and -0.0625, which add up to 1.
    wx[i] = static_cast<float>(cubic(i - 1 - fx));
    wy[i] = static_cast<float>(cubic(i - 1 - fy));
  }
  float sum = 0.0f;
  // When all 4 x 4 taps lie inside the source, they are read straight from memory; nearer the
  // border the loop below clamps each one.
  if (ix >= 1 && iy >= 1 && ix + 2 < source.width && iy + 2 < source.height) {
    const std::uint8_t *row = source.pixels.data() +
                              static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(source.width) +
                              static_cast<std::size_t>(ix - 1);
    for (int j = 0; j < 4; ++j, row += source.width) {
      sum += (row[0] * wx[0] + row[1] * wx[1] + row[2] * wx[2] + row[3] * wx[3]) * wy[j];
    }
    return sum;
  }
  for (int j = 0; j < 4; ++j) {
    float line = 0.0f;
    for (int i = 0; i < 4; ++i) {
      line += static_cast<float>(pixel(ix + i - 1, iy + j - 1)) * wx[i];
    }
    sum += line * wy[j];
  }
  return sum;
}

// Source indices (already clamped to the source) and their weights for one target pixel.
struct Weights {
  // An index can occur several times where the kernel reaches over the border; its weights then
  // add up on the edge pixel.
  std::vector<int> indices;
  std::vector<float> values;
};

// Resampling weights of each target pixel along one axis: the target span [offset, offset + length)
// shows the whole source of sourceSize pixels.
std::vector<Weights> axisWeights(int targetSize, int sourceSize, double offset, double length,
                                 int interpolation, int &firstTarget, int &endTarget) {
  // A target pixel belongs to the span if its centre does. Offset 10.3 and length 5 give pixels 10
  // to 14, with centres 10.5 to 14.5.
  firstTarget = std::max(0, static_cast<int>(std::ceil(offset - 0.5)));
  endTarget = std::min(targetSize, static_cast<int>(std::ceil(offset + length - 0.5)));
  std::vector<Weights> weights;
  if (endTarget <= firstTarget || sourceSize <= 0 || length <= 0.0) {
    // An empty range comes with an empty weight list, which stretchRaster() takes as nothing to
    // draw.
    endTarget = firstTarget;
    return weights;
  }
  // Source pixels per target pixel, above 1 when shrinking. The kernel is then widened by the same
  // factor so that no source pixel is skipped: 1024 pixels into 256 give a ratio of 4, a bicubic
  // support of 8 and 16 source pixels per target pixel.
  const double ratio = sourceSize / length;
  const double widen = interpolation >= MaskInterpolation::Bilinear ? std::max(1.0, ratio) : 1.0;
  const double support = (interpolation >= MaskInterpolation::Bicubic ? 2.0 : 1.0) * widen;
  weights.resize(static_cast<std::size_t>(endTarget - firstTarget));
  for (int t = firstTarget; t < endTarget; ++t) {
    Weights &w = weights[static_cast<std::size_t>(t - firstTarget)];
    const double centre = (t + 0.5 - offset) * ratio;
    if (interpolation <= MaskInterpolation::Nearest) {
      w.indices = {std::clamp(static_cast<int>(std::floor(centre)), 0, sourceSize - 1)};
      w.values = {1.0f};
      continue;
    }
    const int lo = static_cast<int>(std::floor(centre - 0.5 - support)) + 1;
    const int hi = static_cast<int>(std::floor(centre - 0.5 + support));
    std::vector<double> values;
    double total = 0.0;
    for (int s = lo; s <= hi; ++s) {
      const double distance = (s + 0.5 - centre) / widen;
      const double value = interpolation >= MaskInterpolation::Bicubic ? cubic(distance) : linear(distance);
      w.indices.push_back(std::clamp(s, 0, sourceSize - 1));
      values.push_back(value);
      total += value;
    }
    // Scaling the weights to a sum of 1 keeps an even area at its value, which the sampled kernel
    // alone would not guarantee.
    for (double value : values) {
      w.values.push_back(static_cast<float>(total != 0.0 ? value / total : value));
    }
  }
  return weights;
}

} // namespace

// Asks for one band per 128 * 1024 units of work, but no more than eight, the row count or the
// usable processors; small jobs run on the calling thread. It returns only after every band is
// done, so job may capture the caller's locals by reference. Bands can run at the same time and
// must not write to the same data.
void inRowBands(int rows, long long work, const std::function<void(int, int)> &job) {
  int bands = static_cast<int>(std::min<long long>(8, std::max<long long>(1, work / (128 * 1024))));
  bands = std::min({bands, rows, usableProcessors()});
  if (bands <= 1) {
    if (rows > 0) {
      job(0, rows);
    }
    return;
  }
  std::vector<std::thread> threads;
  // Rounded up so that all rows are covered: 10 rows in 4 bands give 3, 3, 3 and 1.
  const int per = (rows + bands - 1) / bands;
  for (int first = 0; first < rows; first += per) {
    const int end = std::min(rows, first + per);
    // A thread that cannot be started leaves its band to the calling thread.
    try {
      threads.emplace_back(job, first, end);
    } catch (const std::system_error &) {
      job(first, end);
    }
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
}

// The result applies this map first and n second. scale(2, 2).then(translate(10, 0)) sends x = 3
// to 16, the reverse order to 26.
AffineMap AffineMap::then(const AffineMap &n) const {
  AffineMap r;
  r.a = n.a * a + n.b * d;
  r.b = n.a * b + n.b * e;
  r.c = n.a * c + n.b * f + n.c;
  r.d = n.d * a + n.e * d;
  r.e = n.d * b + n.e * e;
  r.f = n.d * c + n.e * f + n.f;
  return r;
}

AffineMap AffineMap::inverse() const {
  const double det = a * e - b * d;
  AffineMap r;
  // A map that flattens the plane has no inverse; the identity is returned instead.
  if (det == 0.0) {
    return r;
  }
  r.a = e / det;
  r.b = -b / det;
  r.d = -d / det;
  r.e = a / det;
  // The offsets use the inverted coefficients, so those must be set first.
  r.c = -(r.a * c + r.b * f);
  r.f = -(r.d * c + r.e * f);
  return r;
}

AffineMap AffineMap::translate(double x, double y) {
  AffineMap m;
  m.c = x;
  m.f = y;
  return m;
}

AffineMap AffineMap::scale(double sx, double sy) {
  AffineMap m;
  m.a = sx;
  m.e = sy;
  return m;
}

AffineMap AffineMap::rotate(double degrees) {
  const double radians = degrees * kPi / 180.0;
  AffineMap m;
  m.a = std::cos(radians);
  m.b = -std::sin(radians);
  m.d = std::sin(radians);
  m.e = std::cos(radians);
  return m;
}

// Walks over the target and maps each pixel centre back into the source, so enlarging leaves no
// gaps. The kernel isn't widened when the map shrinks, unlike in stretchRaster().
void drawRaster(MaskRaster &target, const MaskRaster &source, const AffineMap &toTarget, int interpolation) {
  if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) {
    return;
  }
  const AffineMap back = toTarget.inverse();
  inRowBands(target.height, static_cast<long long>(target.width) * target.height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      for (int x = 0; x < target.width; ++x) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        const double u = back.a * px + back.b * py + back.c;
        const double v = back.d * px + back.e * py + back.f;
        // The upper bounds are exclusive, so the sampled point always lies within a source pixel.
        if (u < 0.0 || v < 0.0 || u >= source.width || v >= source.height) {
          continue;
        }
        target.at(x, y) = toByte(sampleAt(source, u, v, interpolation));
      }
    }
  });
}

void stretchRaster(MaskRaster &target, const MaskRaster &source, double x, double y, double w, double h,
                   int interpolation) {
  int firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
  const std::vector<Weights> columns =
      axisWeights(target.width, source.width, x, w, interpolation, firstColumn, endColumn);
  const std::vector<Weights> rows =
      axisWeights(target.height, source.height, y, h, interpolation, firstRow, endRow);
  if (columns.empty() || rows.empty()) {
    return;
  }
  // Horizontal pass over every source row, then the vertical pass into the target.
  const int spanWidth = endColumn - firstColumn;
  // The intermediate rows stay as floats, unrounded and unclamped, so that rounding happens once,
  // after the vertical pass.
  std::vector<float> horizontal(static_cast<std::size_t>(spanWidth) *
                                static_cast<std::size_t>(source.height));
  inRowBands(source.height, static_cast<long long>(spanWidth) * source.height, [&](int first, int end) {
    for (int sy = first; sy < end; ++sy) {
      const std::uint8_t *from =
          source.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width);
      float *into = horizontal.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(spanWidth);
      for (int t = 0; t < spanWidth; ++t) {
        const Weights &wt = columns[static_cast<std::size_t>(t)];
        float sum = 0.0f;
        for (std::size_t i = 0; i < wt.values.size(); ++i) {
          sum += static_cast<float>(from[wt.indices[i]]) * wt.values[i];
        }
        into[t] = sum;
      }
    }
  });
  inRowBands(
      endRow - firstRow, static_cast<long long>(spanWidth) * (endRow - firstRow), [&](int first, int end) {
        // Each band has its own line buffer, as bands may run side by side.
        std::vector<float> line(static_cast<std::size_t>(spanWidth));
        for (int r = first; r < end; ++r) {
          // r counts from the first drawn row, as the weights do; firstRow is added only to find
          // the place in the target.
          const Weights &wt = rows[static_cast<std::size_t>(r)];
          std::fill(line.begin(), line.end(), 0.0f);
          for (std::size_t i = 0; i < wt.values.size(); ++i) {
            const float *from = horizontal.data() +
                                static_cast<std::size_t>(wt.indices[i]) * static_cast<std::size_t>(spanWidth);
            const float weight = wt.values[i];
            for (int t = 0; t < spanWidth; ++t) {
              line[static_cast<std::size_t>(t)] += from[t] * weight;
            }
          }
          std::uint8_t *into =
              target.pixels.data() +
              static_cast<std::size_t>(firstRow + r) * static_cast<std::size_t>(target.width) +
              static_cast<std::size_t>(firstColumn);
          for (int t = 0; t < spanWidth; ++t) {
            into[t] =
                static_cast<std::uint8_t>(std::clamp(line[static_cast<std::size_t>(t)] + 0.5f, 0.0f, 255.0f));
          }
        }
      });
}
