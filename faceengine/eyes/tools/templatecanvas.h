#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A float coverage canvas for drawing the eye templates: soft brush dabs, tapered strokes along
// curves, soft filled areas and blurs. Values run from 0 (nothing) to 1 (full coverage).
struct TemplateCanvas {
  TemplateCanvas(int w, int h) : width(w), height(h), value(static_cast<std::size_t>(w) * h, 0.0f) {}

  float &at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
  float get(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }

  // A round soft dab: full strength inside radius - softness, falling off smoothly to 0 at radius.
  // Dabs of one stroke combine by their maximum.
  void dab(float cx, float cy, float radius, float strength, float softness = 1.0f) {
    const float reach = radius + 1.0f;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(cx + reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(cy + reach)));
    const float soft = std::max(0.5f, std::min(softness, radius));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        float t = (radius - d) / soft;
        if (t <= 0.0f)
          continue;
        t = std::min(t, 1.0f);
        const float v = strength * t * t * (3.0f - 2.0f * t);
        float &c = at(x, y);
        c = std::max(c, v);
      }
    }
  }

  // Another canvas laid over this one as a screen: coverage adds up without passing 1.
  void screen(const TemplateCanvas &layer) {
    for (std::size_t i = 0; i < value.size(); ++i)
      value[i] = 1.0f - (1.0f - value[i]) * (1.0f - layer.value[i]);
  }

  void multiply(const TemplateCanvas &layer) {
    for (std::size_t i = 0; i < value.size(); ++i)
      value[i] *= layer.value[i];
  }

  void scale(float factor) {
    for (float &v : value)
      v = std::min(1.0f, v * factor);
  }

  // Three box passes of the given radius: close to a Gaussian blur.
  void blur(int radius) {
    if (radius < 1)
      return;
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass) {
      for (int y = 0; y < height; ++y) {
        line.assign(value.begin() + static_cast<std::ptrdiff_t>(y) * width,
                    value.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
        boxLine(line, width, radius, [&](int x) -> float & { return at(x, y); });
      }
      for (int x = 0; x < width; ++x) {
        line.resize(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
          line[static_cast<std::size_t>(y)] = get(x, y);
        boxLine(line, height, radius, [&](int y) -> float & { return at(x, y); });
      }
    }
  }

  // The share of pixels with a byte value above 0.
  double coverage() const {
    std::size_t n = 0;
    for (float v : value)
      n += v * 255.0f >= 0.5f ? 1 : 0;
    return static_cast<double>(n) / static_cast<double>(value.size());
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
      out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(value[i], 0.0f, 1.0f) * 255.0f));
    return out;
  }

  int width;
  int height;
  std::vector<float> value;

private:
  template <typename Write> static void boxLine(const std::vector<float> &line, int n, int r, Write write) {
    double sum = 0.0;
    for (int i = -r; i <= r; ++i)
      sum += line[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
    for (int i = 0; i < n; ++i) {
      write(i) = static_cast<float>(sum / (2 * r + 1));
      sum += line[static_cast<std::size_t>(std::clamp(i + r + 1, 0, n - 1))];
      sum -= line[static_cast<std::size_t>(std::clamp(i - r, 0, n - 1))];
    }
  }
};

struct Vec {
  float x;
  float y;
};

inline Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float s) {
  return {a.x * s, a.y * s};
}
inline float length(Vec a) {
  return std::hypot(a.x, a.y);
}
inline Vec rotate(Vec a, float degrees) {
  const float r = degrees * 3.14159265f / 180.0f;
  return {a.x * std::cos(r) - a.y * std::sin(r), a.x * std::sin(r) + a.y * std::cos(r)};
}

// The lid curve through four points with the ends doubled (a Catmull-Rom spline, the curve the eye
// mesh places its lid points on), sampled densely and walked by its arc length.
class LidCurve {
public:
  LidCurve(Vec p0, Vec p1, Vec p2, Vec p3) {
    const Vec e[6] = {p0, p0, p1, p2, p3, p3};
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 200; ++i) {
        const float t = i / 200.0f, t2 = t * t, t3 = t2 * t;
        const float w0 = 2 * t2 - t3 - t, w1 = 3 * t3 - 5 * t2 + 2, w2 = t - 3 * t3 + 4 * t2, w3 = t3 - t2;
        m_points.push_back((e[k] * w0 + e[k + 1] * w1 + e[k + 2] * w2 + e[k + 3] * w3) * 0.5f);
      }
    }
    m_points.push_back(p3);
    m_length.push_back(0.0f);
    for (std::size_t i = 1; i < m_points.size(); ++i)
      m_length.push_back(m_length.back() + length(m_points[i] - m_points[i - 1]));
  }

  // The point at the share s (0..1) of the arc length.
  Vec at(float s) const { return m_points[index(s)]; }
  // The unit tangent at s, in the curve's direction.
  Vec tangent(float s) const {
    const std::size_t i = index(s);
    const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < m_points.size() ? i + 1 : i;
    const Vec d = m_points[b] - m_points[a];
    const float l = std::max(1e-6f, length(d));
    return d * (1.0f / l);
  }
  float total() const { return m_length.back(); }

  // The curve's y at a column, when the curve covers it.
  bool yAt(float x, float *y) const {
    for (std::size_t i = 1; i < m_points.size(); ++i) {
      const Vec a = m_points[i - 1], b = m_points[i];
      if ((a.x <= x && x <= b.x) || (b.x <= x && x <= a.x)) {
        const float t = b.x == a.x ? 0.0f : (x - a.x) / (b.x - a.x);
        *y = a.y + (b.y - a.y) * t;
        return true;
      }
    }
    return false;
  }

private:
  std::size_t index(float s) const {
    const float target = std::clamp(s, 0.0f, 1.0f) * m_length.back();
    const auto it = std::lower_bound(m_length.begin(), m_length.end(), target);
    return std::min<std::size_t>(static_cast<std::size_t>(it - m_length.begin()), m_points.size() - 1);
  }

  std::vector<Vec> m_points;
  std::vector<float> m_length;
};

// A tapered stroke along a quadratic Bezier from a to c with control b.
inline void taperedStroke(TemplateCanvas &canvas, Vec a, Vec b, Vec c, float rootRadius, float tipRadius,
                          float strength, float softness = 0.8f) {
  const float approx = length(b - a) + length(c - b);
  const int steps = std::max(4, static_cast<int>(approx * 3.0f));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps, u = 1.0f - t;
    const Vec p = a * (u * u) + b * (2 * u * t) + c * (t * t);
    const float r = rootRadius + (tipRadius - rootRadius) * t;
    canvas.dab(p.x, p.y, r, strength * (1.0f - 0.35f * t * t), softness);
  }
}

// A small deterministic generator, so the artwork is the same on every run.
class TemplateRandom {
public:
  explicit TemplateRandom(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  // Uniform in -1..1.
  float next() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
  }

private:
  std::uint32_t m_state;
};
