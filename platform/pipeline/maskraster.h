#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A one-byte-per-pixel picture used while rendering layer masks.
struct MaskRaster {
  MaskRaster() = default;
  MaskRaster(int w, int h, std::uint8_t fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  std::uint8_t &at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Interpolation of mask drawing: 0 or less nearest neighbour, 1 bilinear, 2 and more bicubic.
namespace MaskInterpolation {
constexpr int Nearest = 0;
constexpr int Bilinear = 1;
constexpr int Bicubic = 2;
} // namespace MaskInterpolation

// A 2D affine map: x' = a x + b y + c, y' = d x + e y + f.
struct AffineMap {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

  AffineMap then(const AffineMap &next) const;
  AffineMap inverse() const;
  static AffineMap translate(double x, double y);
  static AffineMap scale(double sx, double sy);
  // Clockwise on the screen, y pointing down.
  static AffineMap rotate(double degrees);
};

// Runs job(firstRow, endRow) over row bands on up to eight threads, by the amount of work.
void inRowBands(int rows, long long work, const std::function<void(int, int)> &job);

// Draws source into target: source point (u, v) lands at toTarget(u, v). Target pixels that no source
// pixel covers keep their value. Runs on up to eight threads.
void drawRaster(MaskRaster &target, const MaskRaster &source, const AffineMap &toTarget, int interpolation);

// Draws source stretched over the target rectangle (x, y, w, h) of a target that keeps its pixels
// outside it; separable resampling (a widened kernel when shrinking). Runs on up to eight threads.
void stretchRaster(MaskRaster &target, const MaskRaster &source, double x, double y, double w, double h,
                   int interpolation);
