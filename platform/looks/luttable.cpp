#include "platform/looks/luttable.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/processors.h"

bool LutTable::resize(int n) {
  if (n < 2 || n > kMaxSize) {
    return false;
  }
  size = n;
  grid.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 3,
              0.0f);
  return true;
}

void setIdentityLut(LutTable &table, int n) {
  if (!table.resize(n)) {
    return;
  }
  for (int i = 0; i < 3; ++i) {
    table.domainMin[i] = 0.0f;
    table.domainMax[i] = 1.0f;
  }
  const float k = 1.0f / static_cast<float>(n - 1);
  for (int r = 0; r < n; ++r) {
    for (int g = 0; g < n; ++g) {
      for (int b = 0; b < n; ++b) {
        float *e = table.entry(r, g, b);
        e[0] = static_cast<float>(r) * k;
        e[1] = static_cast<float>(g) * k;
        e[2] = static_cast<float>(b) * k;
      }
    }
  }
}

namespace {

// The tetrahedron of a cell by the order of the fractions: the axes from the largest fraction to the
// smallest, ties resolved as x before y before z only where the comparisons below say so.
constexpr int kAxisOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {1, 0, 2}};

constexpr int tetrahedronOf(bool xy, bool yz, bool xz, bool zy, bool zx) {
  return xy ? (yz ? 0 : (xz ? 1 : 2)) : (zy ? 3 : (zx ? 4 : 5));
}

// The tetrahedron for each outcome of the five comparisons, looked up instead of branched on: the
// fractions of a photo's pixels fall in any order, so branches would mostly be mispredicted.
struct TetrahedronTable {
  int of[32];
  constexpr TetrahedronTable() : of() {
    for (int bits = 0; bits < 32; ++bits)
      of[bits] =
          tetrahedronOf((bits & 16) != 0, (bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0);
  }
};
constexpr TetrahedronTable kTetrahedra;

// The interpolation inside one cell: c000 its lower corner, steps the offsets (in floats) to the next
// grid point along each axis (0 at the top of the grid), f the fractions.
inline void interpolateCell(const float *c000, const std::ptrdiff_t steps[3], const float f[3],
                            float out[3]) {
  const int bits = (f[0] >= f[1] ? 16 : 0) | (f[1] >= f[2] ? 8 : 0) | (f[0] >= f[2] ? 4 : 0) |
                   (f[2] >= f[1] ? 2 : 0) | (f[2] >= f[0] ? 1 : 0);
  const int *order = kAxisOrder[kTetrahedra.of[bits]];
  const float *a = c000 + steps[order[0]];
  const float *b = a + steps[order[1]];
  const float *c111 = c000 + steps[0] + steps[1] + steps[2];
  const float w0 = 1 - f[order[0]], w1 = f[order[0]] - f[order[1]], w2 = f[order[1]] - f[order[2]],
              w3 = f[order[2]];
  for (int c = 0; c < 3; ++c) {
    out[c] = w0 * c000[c] + w1 * a[c] + w2 * b[c] + w3 * c111[c];
  }
}

} // namespace

void sampleLutTetrahedral(const LutTable &table, float x, float y, float z, float out[3]) {
  const int n = table.size;
  const float top = static_cast<float>(n - 1);
  // NaN positions fall to 0 through the clamps below.
  x = x > 0.0f ? std::min(x, top) : 0.0f;
  y = y > 0.0f ? std::min(y, top) : 0.0f;
  z = z > 0.0f ? std::min(z, top) : 0.0f;
  const int i = static_cast<int>(x);
  const int j = static_cast<int>(y);
  const int k = static_cast<int>(z);
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(n) * n * 3;
  const std::ptrdiff_t steps[3] = {i + 1 < n ? plane : 0, j + 1 < n ? static_cast<std::ptrdiff_t>(n) * 3 : 0,
                                   k + 1 < n ? 3 : 0};
  const float f[3] = {x - static_cast<float>(i), y - static_cast<float>(j), z - static_cast<float>(k)};
  interpolateCell(table.entry(i, j, k), steps, f, out);
}

namespace {

float gridPosition(const LutTable &table, int axis, float value) {
  const float span = table.domainMax[axis] - table.domainMin[axis];
  return (value - table.domainMin[axis]) / span * static_cast<float>(table.size - 1);
}

bool unitDomain(const LutTable &table) {
  for (int i = 0; i < 3; ++i) {
    if (table.domainMin[i] != 0.0f || table.domainMax[i] != 1.0f) {
      return false;
    }
  }
  return true;
}

// The strength rule: below 100 towards the table's output, 100 the output, above 100 towards a
// second application of the table.
void applyStrength(const LutTable &table, const float colour[3], double strength, float out[3]) {
  float once[3];
  sampleLutColour(table, colour, once);
  if (strength == 100.0) {
    out[0] = once[0], out[1] = once[1], out[2] = once[2];
    return;
  }
  if (strength < 100.0) {
    const double factor = strength / 100.0;
    for (int c = 0; c < 3; ++c) {
      out[c] = static_cast<float>(colour[c] + (once[c] - colour[c]) * factor);
    }
    return;
  }
  float twice[3];
  sampleLutColour(table, once, twice);
  const double factor = (strength - 100.0) / 100.0;
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<float>(once[c] + (twice[c] - once[c]) * factor);
  }
}

// Where each 8-bit sample value falls on an axis of a unit-domain table: the offset of its cell's lower
// grid point, the step to the next one and the fraction, as sampleLutTetrahedral finds them.
struct AxisCells {
  std::ptrdiff_t offset[256];
  std::ptrdiff_t step[256];
  float fraction[256];

  AxisCells(const LutTable &table, std::ptrdiff_t stride) {
    const int n = table.size;
    const float top = static_cast<float>(n - 1);
    const float scale = static_cast<float>(n - 1) / 255.0f;
    for (int v = 0; v < 256; ++v) {
      float x = static_cast<float>(v) * scale;
      x = x > 0.0f ? std::min(x, top) : 0.0f;
      const int i = static_cast<int>(x);
      offset[v] = i * stride;
      step[v] = i + 1 < n ? stride : 0;
      fraction[v] = x - static_cast<float>(i);
    }
  }
};

// A unit-domain table at full strength on 8-bit samples, the common case of a look stage: the cell of
// each sample value is found once per call instead of once per pixel.
void applyRowsDirect8(const LutTable &table, std::uint8_t *pixels, int stride, int width, int firstRow,
                      int endRow, int channelCount, const int offsets[3]) {
  const std::ptrdiff_t n = table.size;
  const AxisCells red(table, n * n * 3), green(table, n * 3), blue(table, 3);
  const float *grid = table.grid.data();
  for (int y = firstRow; y < endRow; ++y) {
    std::uint8_t *pixel = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, pixel += channelCount) {
      const int r = pixel[offsets[0]], g = pixel[offsets[1]], b = pixel[offsets[2]];
      const std::ptrdiff_t steps[3] = {red.step[r], green.step[g], blue.step[b]};
      const float f[3] = {red.fraction[r], green.fraction[g], blue.fraction[b]};
      float result[3];
      interpolateCell(grid + red.offset[r] + green.offset[g] + blue.offset[b], steps, f, result);
      for (int c = 0; c < 3; ++c) {
        const float value = result[c] * 255.0f;
        pixel[offsets[c]] = value > 0.0f ? static_cast<std::uint8_t>(std::min(value, 255.0f)) : 0;
      }
    }
  }
}

template <typename Sample>
void applyRows(const LutTable &table, std::uint8_t *pixels, int stride, int width, int firstRow, int endRow,
               int channelCount, const int offsets[3], double strength) {
  constexpr float maximum = sizeof(Sample) == 1 ? 255.0f : 65535.0f;
  const float scale = static_cast<float>(table.size - 1) / maximum;
  const bool plain = unitDomain(table);
  for (int y = firstRow; y < endRow; ++y) {
    auto *row = reinterpret_cast<Sample *>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      Sample *pixel = row + static_cast<std::ptrdiff_t>(x) * channelCount;
      const float samples[3] = {static_cast<float>(pixel[offsets[0]]), static_cast<float>(pixel[offsets[1]]),
                                static_cast<float>(pixel[offsets[2]])};
      float result[3];
      if (strength == 100.0 && plain) {
        sampleLutTetrahedral(table, samples[0] * scale, samples[1] * scale, samples[2] * scale, result);
      } else {
        const float colour[3] = {samples[0] / maximum, samples[1] / maximum, samples[2] / maximum};
        applyStrength(table, colour, strength, result);
      }
      for (int c = 0; c < 3; ++c) {
        const float value = result[c] * maximum;
        pixel[offsets[c]] = value > 0.0f ? static_cast<Sample>(std::min(value, maximum)) : Sample(0);
      }
    }
  }
}

} // namespace

void sampleLutColour(const LutTable &table, const float colour[3], float out[3]) {
  sampleLutTetrahedral(table, gridPosition(table, 0, colour[0]), gridPosition(table, 1, colour[1]),
                       gridPosition(table, 2, colour[2]), out);
}

bool composeLut(LutTable &composite, const LutTable *look, double strength) {
  if (look == nullptr || strength <= 0.0) {
    return true;
  }
  if (look->size < 1) {
    return false;
  }
  if (!composite.isEmpty() && composite.size != look->size) {
    return false;
  }
  if (composite.isEmpty()) {
    setIdentityLut(composite, look->size);
    if (composite.isEmpty()) {
      return false;
    }
  }
  const std::size_t entries = composite.grid.size() / 3;
  for (std::size_t i = 0; i < entries; ++i) {
    float *e = composite.grid.data() + i * 3;
    const float colour[3] = {e[0], e[1], e[2]};
    applyStrength(*look, colour, strength, e);
  }
  return true;
}

void applyLut(const LutTable *table, std::uint8_t *pixels, int stride, int width, int height, bool sixteenBit,
              bool blueFirst, bool alpha, int /*kind*/, int strength) {
  if (table == nullptr || strength <= 0 || table->isEmpty() || pixels == nullptr || width <= 0 ||
      height <= 0) {
    return;
  }
  // The channel order belongs to this call, not to the table, so one table can serve images of either order.
  const int offsets[3] = {blueFirst ? 2 : 0, 1, blueFirst ? 0 : 2};
  const int channelCount = alpha ? 4 : 3;
  const double capped = std::min(strength, 200);
  // Rows are independent: a picture is split into bands of at least 64K pixels over up to eight
  // threads, so that a look on the 1200-pixel preview keeps pace with a slider.
  const long long pixelsTotal = static_cast<long long>(width) * height;
  int bands = static_cast<int>(std::min<long long>(8, std::max<long long>(1, pixelsTotal / (64 * 1024))));
  bands = std::min(bands, usableProcessors());
  bands = std::min(bands, height);
  auto run = [&](int first, int end) {
    if (sixteenBit) {
      applyRows<std::uint16_t>(*table, pixels, stride, width, first, end, channelCount, offsets, capped);
    } else if (capped == 100.0 && unitDomain(*table)) {
      applyRowsDirect8(*table, pixels, stride, width, first, end, channelCount, offsets);
    } else {
      applyRows<std::uint8_t>(*table, pixels, stride, width, first, end, channelCount, offsets, capped);
    }
  };
  if (bands <= 1) {
    run(0, height);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(bands));
  const int rowsPerBand = (height + bands - 1) / bands;
  for (int first = 0; first < height; first += rowsPerBand) {
    const int end = std::min(height, first + rowsPerBand);
    // A thread that cannot be started leaves its band to the calling thread.
    try {
      threads.emplace_back(run, first, end);
    } catch (const std::system_error &) {
      run(first, end);
    }
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
}
