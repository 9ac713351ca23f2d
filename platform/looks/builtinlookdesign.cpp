/*
 * Computes what each built-in look does to one colour and samples that mapping into the text of a
 * cube file. builtinCubeText walks an n by n by n grid and sends each point through
 * builtinLookMap, which picks the operation and its constants: channel gains in linear light,
 * chroma scaling around luma, vibrancy that sets that scaling per pixel, a change limited to a
 * range of hues, or halved light. No function keeps state between calls.
 */
#include "platform/looks/builtinlookdesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/smoothstep.h"

namespace {

float toLinear(float v) {
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float toEncoded(float v) {
  // Gains can push a channel past 1, so it is clipped here before encoding.
  v = std::clamp(v, 0.0f, 1.0f);
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

float lumaLinear(const float c[3]) {
  return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// Channel gains in linear light, then a common factor that keeps the luminance.
void gainsKeepingLuminance(const float in[3], const float gains[3], float out[3]) {
  float linear[3];
  for (int i = 0; i < 3; ++i) {
    linear[i] = toLinear(in[i]);
  }
  const float before = lumaLinear(linear);
  float shifted[3];
  for (int i = 0; i < 3; ++i) {
    shifted[i] = linear[i] * gains[i];
  }
  const float after = lumaLinear(shifted);
  // With the cool gains, a grey of linear 0.2 gets a factor of about 1.048 and becomes 0.168,
  // 0.203, 0.262. Black has no luminance to divide by and keeps factor 1.
  const float keep = after > 1e-6f ? before / after : 1.0f;
  for (int i = 0; i < 3; ++i) {
    out[i] = toEncoded(shifted[i] * keep);
  }
}

// Moves every channel away from (k > 1) or towards (k < 1) the pixel's luma, at most as far as the
// colour stays inside 0..1, so strong settings do not shift hues at the gamut edge.
void scaleChroma(const float in[3], float k, float out[3]) {
  const float luma = 0.2126f * in[0] + 0.7152f * in[1] + 0.0722f * in[2];
  // For (0.9, 0.5, 0.5) and k = 2 the luma is 0.585, and red reaches 1 at a factor of 1.32. All
  // three channels use that smallest limit, giving about (1.0, 0.473, 0.473).
  float limit = k;
  if (k > 1.0f) {
    for (int i = 0; i < 3; ++i) {
      const float d = in[i] - luma;
      if (d > 1e-6f) {
        limit = std::min(limit, (1.0f - luma) / d);
      } else if (d < -1e-6f) {
        limit = std::min(limit, -luma / d);
      }
    }
    // A channel already at 0 or 1 gives a limit of 1, which rounding could take slightly below;
    // the colour must not lose chroma here.
    limit = std::max(limit, 1.0f);
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = std::clamp(luma + (in[i] - luma) * limit, 0.0f, 1.0f);
  }
}

void toHsv(const float c[3], float &h, float &s, float &v) {
  const float maximum = std::max({c[0], c[1], c[2]});
  const float minimum = std::min({c[0], c[1], c[2]});
  const float delta = maximum - minimum;
  v = maximum;
  s = maximum > 1e-6f ? delta / maximum : 0.0f;
  // Greys have no hue; 0 stands in, and the division by delta below is avoided.
  if (delta <= 1e-6f) {
    h = 0.0f;
    return;
  }
  if (maximum == c[0]) {
    h = 60.0f * std::fmod((c[1] - c[2]) / delta, 6.0f);
  } else if (maximum == c[1]) {
    h = 60.0f * ((c[2] - c[0]) / delta + 2.0f);
  } else {
    h = 60.0f * ((c[0] - c[1]) / delta + 4.0f);
  }
  // Only the red branch can go negative, when blue exceeds green: (1, 0, 0.5) gives -30, stored as
  // 330.
  if (h < 0.0f) {
    h += 360.0f;
  }
}

void fromHsv(float h, float s, float v, float c[3]) {
  h = std::fmod(h, 360.0f);
  if (h < 0.0f) {
    h += 360.0f;
  }
  // Hue 30, saturation 0.5 and value 0.8 give chroma 0.4, x 0.2 and m 0.4, hence (0.8, 0.6, 0.4).
  const float chroma = v * s;
  const float x = chroma * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
  const float m = v - chroma;
  float r = 0, g = 0, b = 0;
  if (h < 60) {
    r = chroma, g = x;
  } else if (h < 120) {
    r = x, g = chroma;
  } else if (h < 180) {
    g = chroma, b = x;
  } else if (h < 240) {
    g = x, b = chroma;
  } else if (h < 300) {
    r = x, b = chroma;
  } else {
    r = chroma, b = x;
  }
  c[0] = r + m, c[1] = g + m, c[2] = b + m;
}

float hueDistance(float a, float b) {
  float d = std::fabs(a - b);
  // Goes the short way round the circle: 350 and 10 are 20 degrees apart, not 340. Both hues must
  // lie in 0..360.
  return d > 180.0f ? 360.0f - d : d;
}

// 1 up to inner degrees from the centre, falling smoothly to 0 at outer degrees.
float hueWindow(float hue, float centre, float inner, float outer) {
  const float d = hueDistance(hue, centre);
  if (d <= inner) {
    return 1.0f;
  }
  if (d >= outer) {
    return 0.0f;
  }
  const float t = (d - inner) / (outer - inner);
  return 0.5f + 0.5f * std::cos(t * 3.14159265f);
}

// How much a colour looks like skin, which vibrancy spares.
float skinWeight(const float c[3]) {
  float h = 0, s = 0, v = 0;
  toHsv(c, h, s, v);
  // The factors multiply, so failing one test is enough to rule skin out. Full weight needs a hue
  // of 13 to 37 degrees, a saturation of 0.2 to 0.6 and a value of at least 0.35.
  return hueWindow(h, 25.0f, 12.0f, 30.0f) * smoothstep(0.1f, 0.2f, s) * (1.0f - smoothstep(0.6f, 0.75f, s)) *
         smoothstep(0.2f, 0.35f, v);
}

void vibrancy(const float in[3], float amount, float out[3]) {
  float h = 0, s = 0, v = 0;
  toHsv(in, h, s, v);
  // Full skin weight leaves 30 percent of a boost: at amount 1 and saturation 0.4, k is 1.18
  // instead of 1.6. Reductions ignore this factor.
  const float spare = 1.0f - 0.7f * skinWeight(in);
  float k = 1.0f;
  if (amount >= 0.0f) {
    // Dull colours gain most, saturated ones little.
    k = 1.0f + amount * (1.0f - s) * spare;
  } else {
    // At amount -1 a saturation of 0.5 keeps 75 percent of its chroma, while a nearly grey colour
    // loses almost all.
    k = 1.0f + amount * (1.0f - s) * (1.0f - s);
  }
  // A negative factor would turn colours into their opposites, so it stops at 0.
  scaleChroma(in, std::max(k, 0.0f), out);
}

// builtinLookMap fills this by position, so reordering the fields silently changes the looks.
struct HueLook {
  float centre;
  float inner;
  float outer;
  // Saturation and brightness factors, and how far the hue moves towards target.
  float saturation;
  float brightness;
  float target;
  float pull;
  // Colours below these saturation and value levels are left as they are.
  float minSaturation;
  float minValue;
};

void hueLook(const HueLook &look, const float in[3], float out[3]) {
  float h = 0, s = 0, v = 0;
  toHsv(in, h, s, v);
  // Hue, saturation and value each fade the effect in, so the edges of the selected range show no
  // hard step.
  const float w = hueWindow(h, look.centre, look.inner, look.outer) *
                  smoothstep(look.minSaturation, look.minSaturation + 0.15f, s) *
                  smoothstep(look.minValue, look.minValue + 0.15f, v);
  // Returns the input exactly, without a rounding trip through HSV. Greys end here too, as their
  // saturation is 0.
  if (w <= 0.0f) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
    return;
  }
  // Turns towards the target by the shorter way round the hue circle.
  float delta = look.target - h;
  if (delta > 180.0f) {
    delta -= 360.0f;
  } else if (delta < -180.0f) {
    delta += 360.0f;
  }
  // With the SkyDeepBlue values and w = 1, hue 205 moves by 13 * 0.3 to 208.9, saturation 0.4
  // rises to 0.62 and value 0.8 falls to 0.704.
  const float newHue = h + delta * look.pull * w;
  const float newSaturation = std::clamp(s * (1.0f + (look.saturation - 1.0f) * w), 0.0f, 1.0f);
  const float newValue = std::clamp(v * (1.0f + (look.brightness - 1.0f) * w), 0.0f, 1.0f);
  fromHsv(newHue, newSaturation, newValue, out);
}

} // namespace

void builtinLookMap(BuiltinLookKind kind, const float in[3], float out[3]) {
  using K = BuiltinLookKind;
  switch (kind) {
  case K::TemperatureCool: {
    const float gains[3] = {0.80f, 0.97f, 1.25f};
    gainsKeepingLuminance(in, gains, out);
    return;
  }
  case K::TemperatureWarm: {
    const float gains[3] = {1.22f, 1.0f, 0.78f};
    gainsKeepingLuminance(in, gains, out);
    return;
  }
  case K::TintGreen: {
    const float gains[3] = {0.92f, 1.16f, 0.92f};
    gainsKeepingLuminance(in, gains, out);
    return;
  }
  case K::TintMagenta: {
    const float gains[3] = {1.08f, 0.85f, 1.08f};
    gainsKeepingLuminance(in, gains, out);
    return;
  }
  case K::SaturationLess:
    scaleChroma(in, 0.0f, out);
    return;
  case K::SaturationMore:
    scaleChroma(in, 2.0f, out);
    return;
  case K::VibrancyLess:
    vibrancy(in, -1.0f, out);
    return;
  case K::VibrancyMore:
    vibrancy(in, 1.0f, out);
    return;
  case K::OutputVibrancy:
    vibrancy(in, 1.5f, out);
    return;
  case K::NeutralDensity: {
    // One stop less light.
    for (int i = 0; i < 3; ++i) {
      out[i] = toEncoded(toLinear(in[i]) * 0.5f);
    }
    return;
  }
  case K::SkyDeepBlue:
    hueLook({212.0f, 18.0f, 40.0f, 1.55f, 0.88f, 218.0f, 0.3f, 0.12f, 0.25f}, in, out);
    return;
  case K::SkyClear:
    hueLook({208.0f, 18.0f, 40.0f, 1.3f, 0.95f, 205.0f, 0.3f, 0.12f, 0.25f}, in, out);
    return;
  case K::FoliageGreenFresh:
    hueLook({100.0f, 30.0f, 55.0f, 1.35f, 1.04f, 105.0f, 0.3f, 0.15f, 0.1f}, in, out);
    return;
  case K::FoliageGreenLush:
    hueLook({105.0f, 30.0f, 55.0f, 1.5f, 0.95f, 118.0f, 0.35f, 0.15f, 0.1f}, in, out);
    return;
  case K::FoliageGreenSpring:
    hueLook({95.0f, 30.0f, 55.0f, 1.3f, 1.07f, 85.0f, 0.35f, 0.15f, 0.1f}, in, out);
    return;
  case K::FoliageBrownAutumn:
    hueLook({34.0f, 10.0f, 24.0f, 1.35f, 0.95f, 28.0f, 0.3f, 0.35f, 0.1f}, in, out);
    return;
  case K::FoliageBrownGolden:
    hueLook({36.0f, 10.0f, 24.0f, 1.3f, 1.04f, 42.0f, 0.3f, 0.35f, 0.1f}, in, out);
    return;
  }
  // Reached only by a kind without a case above, which leaves the colour unchanged.
  out[0] = in[0], out[1] = in[1], out[2] = in[2];
}

std::string builtinCubeText(BuiltinLookKind kind, const std::string &title, int n) {
  std::string text = "TITLE \"" + title + "\"\n";
  text += "LUT_3D_SIZE " + std::to_string(n) + "\n";
  text += "DOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n\n";
  // n must be at least 2, or this divides by zero. With n = 33, index 16 becomes 0.5.
  const float k = 1.0f / static_cast<float>(n - 1);
  char line[96];
  // The cube format lists red fastest and blue slowest, so the nesting order of these loops
  // matters.
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const float in[3] = {static_cast<float>(r) * k, static_cast<float>(g) * k, static_cast<float>(b) * k};
        float out[3];
        builtinLookMap(kind, in, out);
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", static_cast<double>(out[0]),
                      static_cast<double>(out[1]), static_cast<double>(out[2]));
        text += line;
      }
    }
  }
  return text;
}
