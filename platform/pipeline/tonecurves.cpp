/*
 * Builds 256-entry tone tables and applies them to 8-bit or 16-bit pixels. buildToneCurve computes
 * exposure as a power function and gets the other kinds by drawing a Bezier curve into a raster
 * and reading one output row per input column. finishingCurveTable chains several such tables into
 * one, so the picture is passed over once whatever the number of curves. Pixels change only in
 * applyToneCurve, which widens the table with expandCurve16 first when samples have 16 bits.
 */
#include "platform/pipeline/tonecurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRaster = 256;

// An aliased one-pixel raster with x to the right and y downwards; pixel centres on integer coordinates.
class CurveRaster {
public:
  CurveRaster() : m_lit(static_cast<std::size_t>(kRaster * kRaster), 0) {}

  // Points outside the raster are silently dropped, and the drawing relies on it: a curve end at
  // 1.0 scales to 256, one past the last column and row.
  void plot(int x, int y) {
    if (x >= 0 && x < kRaster && y >= 0 && y < kRaster) {
      m_lit[static_cast<std::size_t>(y * kRaster + x)] = 1;
    }
  }

  // Bresenham's algorithm: dy is held negative and error carries both axes, so one pass may step
  // x, y or both. From (0,0) to (2,1) error starts at 1, the first pass moves both axes to (1,1)
  // and the second moves x alone to (2,1).
  void line(float x0, float y0, float x1, float y1) {
    int ax = static_cast<int>(std::floor(x0 + 0.5f));
    int ay = static_cast<int>(std::floor(y0 + 0.5f));
    const int bx = static_cast<int>(std::floor(x1 + 0.5f));
    const int by = static_cast<int>(std::floor(y1 + 0.5f));
    const int dx = std::abs(bx - ax);
    const int dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1;
    const int sy = ay < by ? 1 : -1;
    int error = dx + dy;
    while (true) {
      plot(ax, ay);
      if (ax == bx && ay == by) {
        break;
      }
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        ax += sx;
      }
      if (twice <= dx) {
        error += dx;
        ay += sy;
      }
    }
  }

  void bezier(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3) {
    // Fine flattening: segments well under a pixel long.
    const int steps = 1024;
    float px = p0.x;
    float py = p0.y;
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      const float u = 1.0f - t;
      const float x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
      const float y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
      // Each segment starts at the previous end, and both round to the same pixel, so the drawn
      // curve has no gaps.
      line(px, py, x, y);
      px = x;
      py = y;
    }
  }

  bool lit(int x, int y) const { return m_lit[static_cast<std::size_t>(y * kRaster + x)] != 0; }

private:
  std::vector<std::uint8_t> m_lit;
};

CurvePoint point(double x, double y) {
  return {static_cast<float>(x), static_cast<float>(y)};
}

void compose(ToneTable &into, const ToneTable &after) {
  for (std::uint8_t &value : into) {
    value = after[value];
  }
}

} // namespace

ToneTable identityToneTable() {
  ToneTable table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  return table;
}

// Columns in which nothing is lit keep the value the table came with, so it must be filled
// beforehand. The two straight lines join the curve's ends to the corners (0,0) and (1,1).
void rasterizeBezierCurve(ToneTable &table, CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3) {
  const float s = static_cast<float>(kRaster);
  CurveRaster raster;
  raster.line(0.0f, 0.0f, p0.x * s, p0.y * s);
  raster.bezier({p0.x * s, p0.y * s}, {p1.x * s, p1.y * s}, {p2.x * s, p2.y * s}, {p3.x * s, p3.y * s});
  raster.line(p3.x * s, p3.y * s, s, s);
  // Rows are read from 0 upwards, so where the curve lights several rows of a column the largest
  // output wins.
  for (int row = 0; row < kRaster - 1; ++row) {
    for (int column = 0; column < kRaster; ++column) {
      if (raster.lit(column, row)) {
        table[static_cast<std::size_t>(column)] = static_cast<std::uint8_t>(row);
      }
    }
  }
  // From the first column that reaches the last row, everything is 255. A curve ending at y = 1
  // needs this: its closing line runs along row 256, outside the raster, and lights nothing.
  for (int column = 0; column < kRaster; ++column) {
    if (raster.lit(column, kRaster - 1)) {
      std::fill(table.begin() + column, table.end(), std::uint8_t(255));
      break;
    }
  }
  // Everything before the last column lit in row 1 becomes 0, which removes outputs of 1 ahead of
  // it; that column keeps its own value.
  int lastInRowOne = 0;
  for (int column = 0; column < kRaster; ++column) {
    if (raster.lit(column, 1)) {
      lastInRowOne = column;
    }
  }
  if (lastInRowOne > 0) {
    std::fill(table.begin(), table.begin() + lastInRowOne, std::uint8_t(0));
  }
}

ToneTable buildToneCurve(int kind, int level, int amount) {
  ToneTable table = identityToneTable();
  if (level == 0) {
    return table;
  }
  if (kind == ToneCurveKind::Exposure) {
    // The exponent is (|level| + 20) / 20, so it is above 1 here. Level -20 gives 2 and takes
    // input 128 to 64; level 20 uses the same power on the mirrored input and takes 128 to 191.
    const int o = level > 0 ? -level - 20 : 20 - level;
    const float p = static_cast<float>(std::abs(o)) / 20.0f;
    for (int i = 0; i < 256; ++i) {
      int t = 0;
      if (o > 0) {
        const float base = static_cast<float>(i / 255.0);
        t = static_cast<int>(std::pow(base, p) * 255.0f);
      } else {
        const float base = static_cast<float>((255 - i) / 255.0);
        t = static_cast<int>(255.0f - std::pow(base, p) * 255.0f);
      }
      table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(t, 0, 255));
    }
    return table;
  }
  if (kind < ToneCurveKind::Contrast || kind > ToneCurveKind::Whites) {
    return table;
  }
  const int l = std::clamp(amount, 0, 100);
  // As amount goes from 0 to 100, md runs from 0 to 0.25 and k from 0 to 1; apart from Contrast,
  // the control points below are placed with them.
  const float m = static_cast<float>(l / 100.0 * 0.25);
  const double md = m;
  const double k = 4.0 * md;
  const double c97 = 0.97f;
  const double c96 = 0.96f;
  const double c53 = 0.53f;
  CurvePoint p0 = point(0, 0);
  CurvePoint p1 = point(0, 0);
  CurvePoint p2 = point(0, 0);
  CurvePoint p3 = point(1, 1);
  const bool up = level > 0;
  switch (kind) {
  case ToneCurveKind::Contrast:
    if (up) {
      p1 = point(0.5, 0), p2 = point(0.5, c97);
    } else {
      p1 = point(0, 0.5), p2 = point(c97, 0.5);
    }
    break;
  case ToneCurveKind::Blacks:
    if (up) {
      const double d = 0.5 + md;
      const double u = 2.0 * d;
      // This reduces to 2d - 0.85: amount 10 gives d = 0.525 and r = 0.2. With p3 on the diagonal,
      // the closing line leaves inputs above d as they are.
      const double r = d - (1.0 - (d - 0.5) / 0.35) * 0.35;
      p1 = point(0.16 * u * u, 0.34 * u * u), p2 = point(r, r), p3 = point(d, d);
    } else {
      p1 = point(0.1 + 0.65 * k, 0), p2 = point(0.59 * k, 0), p3 = point(0.4 + 0.38 * k, 0.4 + 0.38 * k);
    }
    break;
  case ToneCurveKind::Shadows:
    if (up) {
      const double t = 0.12 + 0.73 * k;
      p1 = point(0.25 + 0.25 * k, 0.5 + 0.5 * k), p2 = point(t, t), p3 = point(0.8 + 0.2 * k, 0.8 + 0.2 * k);
    } else {
      p1 = point(0.25 + 0.53 * k, 0), p2 = point(0.48 * k, 0), p3 = point(c96, c96);
    }
    break;
  case ToneCurveKind::Highlights:
    if (up) {
      const double a = 0.25 + 0.47 * k;
      // p3 lies on the top edge, so inputs beyond it turn white: at amount 70 that is from 0.834
      // of the range, before the blending below.
      p1 = point(a, a), p2 = point(a, 1), p3 = point(0.54 + 0.42 * k, 1);
    } else {
      const double a = 0.25 + 0.62 * k;
      p1 = point(a, a), p2 = point(0.57 + 0.1 * k, 0.26 * k);
    }
    break;
  case ToneCurveKind::Whites:
    if (up) {
      const double a = 0.66 + 0.14 * k;
      p0 = point(c53, c53), p1 = point(a, a), p2 = point(0.66 + 0.22 * k, 1), p3 = point(0.8 + 0.15 * k, 1);
    } else {
      const double c = 0.48 + 0.27 * k;
      const double a = 0.77 + 0.09 * k;
      p0 = point(c, c), p1 = point(a, a), p2 = point(0.88 + 0.03 * k, 0.58 + 0.18 * k);
    }
    break;
  default:
    break;
  }
  rasterizeBezierCurve(table, p0, p1, p2, p3);
  if (level < -99 || level > 99) {
    return table;
  }
  const int weight = std::abs(level);
  for (int i = 0; i < 256; ++i) {
    const int entry = table[static_cast<std::size_t>(i)];
    // Moves from the input towards the curve by weight percent: input 100 with entry 200 at level
    // 50 gives 150. The cast then cuts off any fraction.
    const double blended = static_cast<double>((entry - i) * weight) / 100.0 + i;
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::clamp(static_cast<int>(blended), 0, 255));
  }
  return table;
}

ToneTable finishingCurveTable(const VTLParams &record, int highlightsAmount) {
  ToneTable table = identityToneTable();
  if (!record.bGroupFinishing) {
    return table;
  }
  struct Step {
    bool on;
    int kind;
    int level;
    int amount;
  };
  // The order is part of the result, since each curve reads the output of the one before. Exposure
  // ignores its amount.
  const Step steps[] = {
      {record.bFinishExposure, ToneCurveKind::Exposure, record.iFinishExposure, 0},
      {record.bFinishContrast, ToneCurveKind::Contrast, record.iFinishContrast, 0},
      {record.bFinishShadows, ToneCurveKind::Shadows, record.iFinishShadows, 1},
      {record.bFinishBlacks, ToneCurveKind::Blacks, record.iFinishBlacks, 10},
      {record.bFinishWhites, ToneCurveKind::Whites, record.iFinishWhites, 100},
      {record.bFinishHighlights, ToneCurveKind::Highlights, record.iFinishHighlights, highlightsAmount},
  };
  for (const Step &step : steps) {
    if (step.on) {
      compose(table, buildToneCurve(step.kind, step.level, step.amount));
    }
  }
  return table;
}

std::vector<std::uint16_t> expandCurve16(const ToneTable &table) {
  std::vector<std::uint16_t> expanded(65536);
  for (int i = 0; i < 255; ++i) {
    // Entries 20 and 22 for inputs 10 and 11 take the 16-bit input 2688 (10 x 256 + 128) to 5120 +
    // 128 x 2 = 5376.
    const int base = 256 * table[static_cast<std::size_t>(i)];
    const int difference = table[static_cast<std::size_t>(i + 1)] - table[static_cast<std::size_t>(i)];
    for (int j = 0; j < 256; ++j) {
      expanded[static_cast<std::size_t>(256 * i + j)] =
          static_cast<std::uint16_t>(std::clamp(base + j * difference, 0, 65535));
    }
  }
  // The top segment runs from 256 x T[255] to 257 x T[255], so the identity stays the identity.
  const int top = table[255];
  for (int j = 0; j < 256; ++j) {
    expanded[static_cast<std::size_t>(65280 + j)] =
        static_cast<std::uint16_t>(std::min(256 * top + j * top / 255, 65535));
  }
  return expanded;
}

void applyToneCurve(const TonePicture &picture, const ToneTable &table) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
    return;
  }
  // The three colour samples go through the same table, so their order does not matter; a fourth
  // sample is stepped over.
  const int step = picture.alpha ? 4 : 3;
  if (!picture.sixteenBit) {
    for (int y = 0; y < picture.height; ++y) {
      std::uint8_t *pixel = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride;
      for (int x = 0; x < picture.width; ++x, pixel += step) {
        pixel[0] = table[pixel[0]];
        pixel[1] = table[pixel[1]];
        pixel[2] = table[pixel[2]];
      }
    }
    return;
  }
  const std::vector<std::uint16_t> expanded = expandCurve16(table);
  for (int y = 0; y < picture.height; ++y) {
    auto *pixel =
        reinterpret_cast<std::uint16_t *>(picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride);
    for (int x = 0; x < picture.width; ++x, pixel += step) {
      pixel[0] = expanded[pixel[0]];
      pixel[1] = expanded[pixel[1]];
      pixel[2] = expanded[pixel[2]];
    }
  }
}

bool applyPreExposure(const TonePicture &picture, int storedValue) {
  // Less than a stop either way shows as 0 EV in the panel, but the curve below would darken there.
  if (storedValue > -20 && storedValue < 20) {
    return true;
  }
  // Takes off the 20 that buildToneCurve adds back and flips the sign, so the exponent is the
  // stored size over 20: 40 becomes level -20 and exponent 2, which darkens. At exactly 20 or -20
  // the level is 0 and the table is the identity.
  const int level = storedValue > 0 ? 20 - storedValue : -storedValue - 20;
  applyToneCurve(picture, buildToneCurve(ToneCurveKind::Exposure, level, 0));
  return true;
}

bool applyFinishingCurves(const TonePicture &picture, int exposure, int contrast, int shadows, int blacks,
                          int whites, int highlights) {
  if (exposure == 0 && contrast == 0 && shadows == 0 && blacks == 0 && whites == 0 && highlights == 0) {
    return true;
  }
  VTLParams record{};
  record.bGroupFinishing = true;
  record.iFinishExposure = exposure;
  record.iFinishContrast = contrast;
  record.iFinishShadows = shadows;
  record.iFinishBlacks = blacks;
  record.iFinishWhites = whites;
  record.iFinishHighlights = highlights;
  record.bFinishExposure = exposure != 0;
  record.bFinishContrast = contrast != 0;
  record.bFinishShadows = shadows != 0;
  record.bFinishBlacks = blacks != 0;
  record.bFinishWhites = whites != 0;
  record.bFinishHighlights = highlights != 0;
  // The highlights curve has a fixed shape amount of 70 here; the six arguments are levels only.
  applyToneCurve(picture, finishingCurveTable(record, 70));
  return true;
}
