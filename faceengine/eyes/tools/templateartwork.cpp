#include "faceengine/eyes/tools/templateartwork.h"

#include <cmath>

#include "faceengine/eyes/tools/templatecanvas.h"

namespace {

constexpr int kLashW = 415, kLashH = 310;
constexpr float kPi = 3.14159265f;

// The lids of the lash and eyeliner templates through their reference points (first eye).
LidCurve upperLid() {
  return LidCurve({71, 192}, {161, 149}, {300, 151}, {414, 215});
}
LidCurve lowerLid() {
  return LidCurve({71, 192}, {165, 213}, {289, 215}, {414, 215});
}

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Upward normal of the upper lid (the curve runs from the outer corner on the left to the inner one).
Vec upNormal(Vec tangent) {
  return rotate(tangent, -90.0f);
}

struct LashStyle {
  int count;
  float length;
  float width;
  // Degrees the lashes lean outward at the outer corner, and how much further their tips curl.
  float outward;
  float curl;
  // 0: longest in the middle; above 0 longer toward the outer corner.
  float outerEmphasis;
  // Lashes per root (clumps) and the radius of the base line along the lid (0 for none).
  int perRoot;
  float baseLine;
  std::uint32_t seed;
};

void drawLashRow(TemplateCanvas &canvas, const LidCurve &lid, bool upper, const LashStyle &style, float from,
                 float to) {
  TemplateRandom random(style.seed);
  if (style.baseLine > 0.0f) {
    TemplateCanvas base(canvas.width, canvas.height);
    const int steps = static_cast<int>(lid.total() * 2.0f);
    for (int i = 0; i <= steps; ++i) {
      const float s = from + (to - from) * static_cast<float>(i) / steps;
      const float taper = smoothstep(from, from + 0.08f, s) * smoothstep(to, to - 0.12f, s);
      const Vec n = upper ? upNormal(lid.tangent(s)) : rotate(lid.tangent(s), 90.0f);
      const Vec p = lid.at(s) + n * (style.baseLine * 0.6f);
      base.dab(p.x, p.y, std::max(0.6f, style.baseLine * taper), 0.9f * taper, 1.2f);
    }
    canvas.screen(base);
  }
  for (int i = 0; i < style.count; ++i) {
    const float s = from + (to - from) * (i + 0.5f + 0.35f * random.next()) / style.count;
    const Vec tangent = lid.tangent(s);
    const Vec normal = upper ? upNormal(tangent) : rotate(tangent, 90.0f);
    // Position along the row from the outer end (0) to the inner end (1).
    const float u = (s - from) / (to - from);
    float profile = std::pow(std::sin(kPi * (0.12f + 0.8f * u)), 0.6f);
    profile *= (1.0f + style.outerEmphasis * (1.0f - u)) / (1.0f + 0.5f * style.outerEmphasis);
    const float lean = style.outward * std::pow(1.0f - u, 1.2f) - 8.0f * u;
    for (int k = 0; k < style.perRoot; ++k) {
      TemplateCanvas lash(canvas.width, canvas.height);
      const float len = style.length * profile * (0.82f + 0.18f * random.next());
      const float spread = style.perRoot > 1 ? (k - (style.perRoot - 1) * 0.5f) * 7.0f : 0.0f;
      const float angle = lean + spread + 6.0f * random.next();
      // Upper lashes turn outward (toward the left) by a negative angle, lower ones by a positive one.
      const float sign = upper ? -1.0f : 1.0f;
      const Vec dir = rotate(normal, sign * angle);
      const Vec tipDir = rotate(dir, sign * style.curl * (1.0f - 0.5f * u));
      const Vec root = lid.at(s) + normal * 1.5f;
      const Vec control = root + dir * (len * 0.55f);
      const Vec tip = root + tipDir * len;
      taperedStroke(lash, root, control, tip, style.width * (0.85f + 0.15f * profile), 0.35f, 1.0f);
      canvas.screen(lash);
    }
  }
}

const LashStyle kUpper[6] = {
    {46, 78, 1.7f, 38, 16, 0.2f, 1, 2.2f, 11},   // natural
    {50, 104, 1.8f, 44, 26, 0.3f, 1, 2.4f, 12},  // lengthening, curled
    {40, 86, 2.1f, 40, 18, 0.2f, 2, 3.2f, 13},   // volume in clumps
    {44, 90, 1.8f, 58, 24, 1.4f, 1, 2.6f, 14},   // winged toward the outer corner
    {60, 56, 1.25f, 32, 12, 0.1f, 1, 1.6f, 15},  // short and fine
    {48, 106, 2.4f, 48, 22, 0.6f, 2, 4.0f, 16},  // dramatic
};

const LashStyle kLower[6] = {
    {22, 30, 1.2f, 30, 8, 0.3f, 1, 0.0f, 21}, {26, 44, 1.3f, 34, 10, 0.4f, 1, 1.0f, 22},
    {18, 36, 1.6f, 30, 8, 0.3f, 2, 1.4f, 23}, {24, 50, 1.3f, 46, 12, 1.2f, 1, 1.0f, 24},
    {30, 24, 1.0f, 26, 6, 0.2f, 1, 0.0f, 25}, {28, 56, 1.7f, 40, 12, 0.6f, 2, 1.8f, 26},
};

// A line along a lid: radius from r0 at the outer end to r1 at the inner end, its lower (or upper)
// edge on the lid, tapering to a point at both ends.
void lidLine(TemplateCanvas &canvas, const LidCurve &lid, bool upper, float from, float to, float r0, float r1,
             float strength, float softness) {
  const int steps = static_cast<int>(lid.total() * 3.0f);
  for (int i = 0; i <= steps; ++i) {
    const float s = from + (to - from) * static_cast<float>(i) / steps;
    const float u = static_cast<float>(i) / steps;
    const float taper = smoothstep(0.0f, 0.06f, u) * 0.7f + 0.3f;
    const float r = (r0 + (r1 - r0) * u) * taper * (0.35f + 0.65f * smoothstep(1.0f, 0.82f, u));
    const Vec n = upper ? upNormal(lid.tangent(s)) : rotate(lid.tangent(s), 90.0f);
    const Vec p = lid.at(s) + n * (r * 0.55f);
    canvas.dab(p.x, p.y, std::max(0.7f, r), strength, softness);
  }
}

// The wing: from the outer corner outward and up to the tip.
void wing(TemplateCanvas &canvas, Vec tip, float radius, float strength) {
  const LidCurve lid = upperLid();
  const Vec start = lid.at(0.03f) + upNormal(lid.tangent(0.03f)) * (radius * 0.5f);
  const Vec control = start + (tip - start) * 0.5f + Vec{0, 4};
  taperedStroke(canvas, start, control, tip, radius, 0.8f, strength, 1.0f);
}

} // namespace

std::vector<std::uint8_t> drawUpperLashes(int style) {
  TemplateCanvas canvas(kLashW, kLashH);
  drawLashRow(canvas, upperLid(), true, kUpper[style], 0.02f, 0.97f);
  return canvas.bytes();
}

std::vector<std::uint8_t> drawLowerLashes(int style) {
  TemplateCanvas canvas(kLashW, kLashH);
  drawLashRow(canvas, lowerLid(), false, kLower[style], 0.03f, 0.82f);
  return canvas.bytes();
}

std::vector<std::uint8_t> drawEyeliner(int style) {
  TemplateCanvas canvas(kLashW, kLashH);
  const LidCurve upper = upperLid(), lower = lowerLid();
  switch (style) {
  case 0: // classic thin line
    lidLine(canvas, upper, true, 0.0f, 0.985f, 6.0f, 2.5f, 1.0f, 1.4f);
    break;
  case 1: // bolder line with a small wing
    lidLine(canvas, upper, true, 0.0f, 0.985f, 10.0f, 3.0f, 1.0f, 1.6f);
    wing(canvas, {28, 158}, 7.0f, 1.0f);
    break;
  case 2: // upper and lower lines
    lidLine(canvas, upper, true, 0.0f, 0.985f, 6.5f, 2.5f, 1.0f, 1.4f);
    lidLine(canvas, lower, false, 0.0f, 0.62f, 4.0f, 1.5f, 0.85f, 1.4f);
    break;
  case 3: { // smoky: a soft wide line with a crisp core, smudged under the eye
    TemplateCanvas smoke(kLashW, kLashH);
    lidLine(smoke, upper, true, 0.0f, 0.985f, 18.0f, 6.0f, 0.75f, 4.0f);
    lidLine(smoke, lower, false, 0.0f, 0.75f, 9.0f, 3.0f, 0.55f, 3.0f);
    smoke.blur(4);
    lidLine(canvas, upper, true, 0.0f, 0.985f, 6.0f, 2.5f, 1.0f, 1.4f);
    canvas.screen(smoke);
    break;
  }
  case 4: // cat eye: a long, lifted wing
    lidLine(canvas, upper, true, 0.0f, 0.985f, 9.0f, 3.0f, 1.0f, 1.5f);
    wing(canvas, {12, 128}, 8.5f, 1.0f);
    break;
  default: // tight line on both lids
    lidLine(canvas, upper, true, 0.0f, 0.985f, 3.5f, 2.0f, 1.0f, 1.2f);
    lidLine(canvas, lower, false, 0.0f, 0.985f, 3.0f, 1.5f, 0.9f, 1.2f);
    break;
  }
  return canvas.bytes();
}

namespace {

constexpr int kShadowW = 150, kShadowH = 102;

// The eyeshadow template's lids (first eye) extended past the corners, so areas above them can reach
// beyond the eye.
struct ShadowLids {
  LidCurve upper{{52, 67}, {71, 51}, {108, 49}, {131, 68}};
  LidCurve lower{{52, 67}, {77, 80}, {104, 76}, {131, 68}};
  float upperY(float x) const {
    float y = 0.0f;
    if (x < 52.0f)
      return 67.0f - (52.0f - x) * 0.55f;
    if (x > 131.0f)
      return 68.0f - (x - 131.0f) * 0.3f;
    upper.yAt(x, &y);
    return y;
  }
  float lowerY(float x) const {
    float y = 0.0f;
    if (x < 52.0f || x > 131.0f)
      return upperY(x);
    lower.yAt(x, &y);
    return y;
  }
  // The crease above the upper lid, highest over the middle of the eye.
  float creaseY(float x) const { return upperY(x) - (12.0f + 8.0f * std::sin(kPi * std::clamp((x - 40) / 100, 0.0f, 1.0f))); }
};

template <typename Shape> TemplateCanvas shadowArea(Shape shape, int blurRadius) {
  TemplateCanvas c(kShadowW, kShadowH);
  for (int y = 0; y < kShadowH; ++y)
    for (int x = 0; x < kShadowW; ++x)
      c.at(x, y) = std::clamp(shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
  c.blur(blurRadius);
  return c;
}

// Everything but the eye opening between the lids.
TemplateCanvas openEye(const ShadowLids &lids) {
  TemplateCanvas c = shadowArea(
      [&](float x, float y) {
        return y > lids.upperY(x) + 0.5f && y < lids.lowerY(x) - 0.5f ? 0.0f : 1.0f;
      },
      1);
  return c;
}

void normalise(TemplateCanvas &c, float peak) {
  float top = 0.0f;
  for (float v : c.value)
    top = std::max(top, v);
  if (top > 0.0f)
    for (float &v : c.value)
      v = v / top * peak;
}

} // namespace

std::vector<std::uint8_t> drawEyeshadow(int style, int layer) {
  const ShadowLids lids;
  auto lid = [&](float reach) {
    return [&lids, reach](float x, float y) {
      const float top = lids.creaseY(x) - reach;
      const float inside = smoothstep(38.0f, 50.0f, x) * smoothstep(140.0f, 128.0f, x);
      return y <= lids.upperY(x) + 1.0f && y >= top ? inside : 0.0f;
    };
  };
  auto crease = [&](float width, float outward) {
    return [&lids, width, outward](float x, float y) {
      const float d = std::fabs(y - lids.creaseY(x) + 2.0f);
      const float along = smoothstep(30.0f - outward, 48.0f, x) * smoothstep(132.0f, 105.0f, x);
      return (1.0f - smoothstep(0.0f, width, d)) * along;
    };
  };
  auto outerV = [&](float size) {
    return [&lids, size](float x, float y) {
      // A wedge from the outer corner up and out, inside the lid and crease.
      const float dx = 62.0f - x, dy = lids.upperY(x) - y;
      if (dy < -1.0f || x > 92.0f)
        return 0.0f;
      const float r = std::hypot(dx + 8.0f, dy * 0.8f);
      return (1.0f - smoothstep(size * 0.5f, size, r)) * smoothstep(94.0f, 74.0f, x);
    };
  };
  auto browBone = [&](float strength) {
    return [&lids, strength](float x, float y) {
      const float top = 16.0f, bottom = lids.creaseY(x) - 7.0f;
      const float v = smoothstep(top, top + 6.0f, y) * smoothstep(bottom + 2.0f, bottom - 6.0f, y);
      return v * smoothstep(48.0f, 70.0f, x) * smoothstep(138.0f, 110.0f, x) * strength;
    };
  };
  auto innerCorner = [&](float radius) {
    return [radius](float x, float y) { return 1.0f - smoothstep(radius * 0.4f, radius, std::hypot(x - 131.0f, y - 64.0f)); };
  };
  auto lowerSmudge = [&](float depth, float to) {
    return [&lids, depth, to](float x, float y) {
      const float d = y - lids.lowerY(x);
      if (x > to + 8.0f || d < -1.0f)
        return 0.0f;
      return (1.0f - smoothstep(depth * 0.4f, depth, d)) * smoothstep(40.0f, 56.0f, x) * smoothstep(to + 8.0f, to - 10.0f, x);
    };
  };

  TemplateCanvas c(kShadowW, kShadowH);
  float peak = 1.0f;
  bool keepsLowerLid = false;
  switch (style * 3 + layer) {
  case 0: c = shadowArea(lid(2.0f), 3); peak = 0.8f; break;              // natural: lid wash
  case 1: c = shadowArea(crease(7.0f, 6.0f), 3); peak = 0.7f; break;     // soft crease
  case 2: c = shadowArea(innerCorner(11.0f), 2); c.screen(shadowArea(browBone(0.7f), 3)); peak = 0.55f; break;
  case 3: c = shadowArea(lid(4.0f), 3); peak = 1.0f; break;              // smoky: dense lid
  case 4: c = shadowArea(outerV(40.0f), 6); c.screen(shadowArea(crease(9.0f, 14.0f), 3)); peak = 0.9f; break;
  case 5: c = shadowArea(lowerSmudge(9.0f, 112.0f), 2); peak = 0.7f; keepsLowerLid = true; break;
  case 6: c = shadowArea(lid(1.0f), 3); c.multiply(shadowArea([](float x, float) { return 1.0f - 0.7f * std::exp(-std::pow((x - 90.0f) / 16.0f, 2.0f)); }, 0)); peak = 0.9f; break;
  case 7: c = shadowArea([&lids](float x, float y) { const float m = std::exp(-std::pow((x - 90.0f) / 15.0f, 2.0f)); return y <= lids.upperY(x) + 1.0f && y >= lids.creaseY(x) + 3.0f ? m : 0.0f; }, 3); peak = 0.75f; break;
  case 8: c = shadowArea(crease(10.0f, 10.0f), 4); peak = 0.6f; break;
  case 9: c = shadowArea(browBone(1.0f), 3); c.screen(shadowArea(innerCorner(10.0f), 2)); peak = 0.65f; break;
  case 10: c = shadowArea(lid(0.0f), 3); peak = 0.8f; break;
  default: c = shadowArea(outerV(34.0f), 6); c.screen(shadowArea(crease(6.0f, 8.0f), 3)); peak = 0.85f; break;
  }
  if (!keepsLowerLid)
    c.multiply(openEye(lids));
  normalise(c, peak);
  return c.bytes();
}

std::vector<std::uint8_t> drawEyeCircle() {
  TemplateCanvas c(150, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 150; ++x) {
      // A crescent under the lower lid: an ellipse whose upper edge follows the lid's curve.
      const float fx = (x + 0.5f - 75.0f) / 72.0f;
      const float lift = 10.0f * fx * fx;
      const float fy = (y + 0.5f - 22.0f + lift) / 62.0f;
      const float e = fx * fx + fy * fy;
      const float body = std::pow(std::max(0.0f, 1.0f - e), 1.3f);
      const float top = smoothstep(-4.0f, 14.0f, y + lift);
      c.at(x, y) = body * top;
    }
  }
  c.blur(4);
  normalise(c, 1.0f);
  return c.bytes();
}

void catchlightSize(int type, int *width, int *height) {
  static const int kSizes[5][2] = {{81, 50}, {180, 130}, {206, 100}, {66, 97}, {137, 129}};
  *width = kSizes[type][0];
  *height = kSizes[type][1];
}

namespace {

TemplateCanvas catchlightShape(int type) {
  int w = 0, h = 0;
  catchlightSize(type, &w, &h);
  TemplateCanvas c(w, h);
  switch (type) {
  case 0: // a round highlight and a faint second one
    c.dab(30, 17, 9.5f, 1.0f, 5.0f);
    c.dab(51, 31, 3.5f, 0.45f, 2.5f);
    break;
  case 1: { // a ring light around the pupil
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float d = std::hypot(x + 0.5f - 90.0f, y + 0.5f - 65.0f);
        const float ring = 1.0f - smoothstep(2.0f, 6.5f, std::fabs(d - 38.0f));
        c.at(x, y) = ring * (0.75f + 0.25f * smoothstep(65.0f, 27.0f, y + 0.5f));
      }
    }
    c.blur(1);
    break;
  }
  case 2: { // the arc of a wide soft light above the pupil
    taperedStroke(c, {64, 40}, {103, 14}, {142, 40}, 6.0f, 4.0f, 1.0f, 4.0f);
    c.blur(2);
    break;
  }
  case 3: // a tall strip light
    taperedStroke(c, {23, 20}, {21, 40}, {24, 60}, 5.0f, 4.0f, 1.0f, 3.0f);
    c.blur(1);
    break;
  default: { // a window of four panes
    for (int pane = 0; pane < 4; ++pane) {
      const float x0 = 38.0f + (pane % 2) * 22.0f, y0 = 30.0f + (pane / 2) * 20.0f;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (x >= x0 && x < x0 + 19.0f && y >= y0 && y < y0 + 17.0f)
            c.at(x, y) = std::max(c.at(x, y), 0.9f - 0.15f * (pane / 2));
    }
    c.blur(2);
    break;
  }
  }
  return c;
}

} // namespace

std::vector<std::uint8_t> drawCatchlightMask(int type) {
  static const float kPeaks[5] = {1.0f, 0.6f, 0.78f, 1.0f, 0.86f};
  TemplateCanvas c = catchlightShape(type);
  normalise(c, kPeaks[type]);
  return c.bytes();
}

std::vector<std::uint8_t> drawCatchlightImage(int type) {
  // Near white everywhere, brightest in the highlight's core.
  TemplateCanvas c = catchlightShape(type);
  normalise(c, 1.0f);
  for (float &v : c.value)
    v = (228.0f + 27.0f * v) / 255.0f;
  return c.bytes();
}
