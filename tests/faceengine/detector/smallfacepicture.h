#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// A planar 4:2:0 picture of a textured, leafy background with the network tests' face crops (112 x 112
// R, G, B) pasted small: the fixture of the small-face pass. Header-only, for the detector's and the
// engine's tests.
struct SmallFacePlanes {
  int width, height;
  std::vector<std::uint8_t> y, cb, cr;

  SmallFacePlanes(int w, int h, unsigned seed) : width(w), height(h) {
    y.resize(std::size_t(w) * h);
    cb.resize(std::size_t(w / 2) * (h / 2));
    cr.resize(cb.size());
    std::mt19937 random(seed);
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u) {
        // Waves of several lengths and noise: texture at every scale the cascades look at.
        const double wave = 40 * std::sin(u * 0.07) * std::cos(v * 0.05) + 25 * std::sin((u + 2 * v) * 0.21);
        const int noise = int(random() % 41) - 20;
        y[std::size_t(v) * w + u] = std::uint8_t(std::clamp(int(110 + wave) + noise, 0, 255));
      }
    for (int v = 0; v < h / 2; ++v)
      for (int u = 0; u < w / 2; ++u) {
        // Greens and blues of a colour photo, never skin.
        cb[std::size_t(v) * (w / 2) + u] = std::uint8_t(125 + (u / 20 + v / 15) % 4 * 10);
        cr[std::size_t(v) * (w / 2) + u] = std::uint8_t(105 + (u / 25) % 3 * 8);
      }
  }

  // Face crop n (1..4) of the network tests' data, or empty when it cannot be read.
  static std::vector<std::uint8_t> crop(const std::string &folder, int n) {
    std::ifstream file(folder + "/face" + std::to_string(n) + ".rgb", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }

  // The 112 x 112 R, G, B crop turned by `degrees` clockwise about its centre, sampled bilinearly, the
  // nearest edge pixel standing in outside it.
  static std::vector<std::uint8_t> turned(const std::vector<std::uint8_t> &rgb, double degrees) {
    constexpr int Crop = 112;
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a), m = (Crop - 1) / 2.0;
    std::vector<std::uint8_t> out(rgb.size());
    for (int v = 0; v < Crop; ++v)
      for (int u = 0; u < Crop; ++u) {
        // The source point that turns onto (u, v).
        const double x = m + (u - m) * c + (v - m) * s, y = m - (u - m) * s + (v - m) * c;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto at = [&](int px, int py, int k) {
          return double(
              rgb[(std::size_t(std::clamp(py, 0, Crop - 1)) * Crop + std::clamp(px, 0, Crop - 1)) * 3 + k]);
        };
        for (int k = 0; k < 3; ++k) {
          const double top = at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx;
          const double bottom = at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx;
          out[(std::size_t(v) * Crop + u) * 3 + k] = std::uint8_t(std::lround(top * (1 - fy) + bottom * fy));
        }
      }
    return out;
  }

  // Pastes a 112 x 112 R, G, B crop as side x side at (left, top), each pixel the mean of the crop's
  // pixels it covers, converted as JPEG does.
  void paste(const std::vector<std::uint8_t> &rgb, int left, int top, int side) {
    constexpr int Crop = 112;
    std::vector<double> r(std::size_t(side) * side), g(r.size()), b(r.size());
    for (int v = 0; v < side; ++v)
      for (int u = 0; u < side; ++u) {
        const int u0 = u * Crop / side, u1 = std::max(u0 + 1, (u + 1) * Crop / side);
        const int v0 = v * Crop / side, v1 = std::max(v0 + 1, (v + 1) * Crop / side);
        double s[3] = {0, 0, 0};
        for (int cv = v0; cv < v1; ++cv)
          for (int cu = u0; cu < u1; ++cu)
            for (int c = 0; c < 3; ++c)
              s[c] += rgb[(std::size_t(cv) * Crop + cu) * 3 + c];
        const double n = double((u1 - u0) * (v1 - v0));
        r[std::size_t(v) * side + u] = s[0] / n;
        g[std::size_t(v) * side + u] = s[1] / n;
        b[std::size_t(v) * side + u] = s[2] / n;
      }
    for (int v = 0; v < side; ++v)
      for (int u = 0; u < side; ++u) {
        const std::size_t i = std::size_t(v) * side + u;
        y[std::size_t(top + v) * width + left + u] =
            std::uint8_t(std::clamp(0.299 * r[i] + 0.587 * g[i] + 0.114 * b[i] + 0.5, 0.0, 255.0));
        if ((left + u) % 2 == 0 && (top + v) % 2 == 0) {
          const std::size_t c = std::size_t((top + v) / 2) * (width / 2) + (left + u) / 2;
          cb[c] = std::uint8_t(
              std::clamp(128 - 0.168736 * r[i] - 0.331264 * g[i] + 0.5 * b[i] + 0.5, 0.0, 255.0));
          cr[c] = std::uint8_t(
              std::clamp(128 + 0.5 * r[i] - 0.418688 * g[i] - 0.081312 * b[i] + 0.5, 0.0, 255.0));
        }
      }
  }
};
