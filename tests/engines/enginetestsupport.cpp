/*
 * Builds synthetic test pictures, runs the correction engine on them and measures the outcome.
 * Pictures are drawn by makeImage from a function of x and y that returns RGB from 0 to 1, and
 * setPixel and pixel hide the channel order and bit depth, so scenes and measures work alike on
 * all layouts. The engine is then used in two steps: analyse an image into a profile, then apply
 * that profile with a parameter block to a copy. Scenes under a coloured light are computed in
 * linear light, with the gains scaled to keep luminance.
 */
#include "tests/engines/enginetestsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "engines/common/cielab.h"
#include "tests/engines/defaultcoreblock.h"

namespace enginetest {

bool is16(int format) {
  return format == 3 || format == 4 || format == 6 || format == 7;
}
bool hasAlpha(int format) {
  return format == 2 || format == 4 || format == 5 || format == 7;
}

namespace {

// Together with is16 and hasAlpha this fixes the pixel layouts: 0 is BGR, 1 RGB, 2 RGBA and 5 BGRA
// in 8 bits; 3 is BGR, 4 BGRA, 6 RGB and 7 RGBA in 16 bits. The three lists must stay in step, as
// a number missing from all of them is treated as 8-bit RGB.
bool blueFirst(int format) {
  return format == 0 || format == 3 || format == 4 || format == 5;
}
int samples(int format) {
  return hasAlpha(format) ? 4 : 3;
}

double srgbToLinear(double e) {
  return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}
double linearToSrgb(double l) {
  return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

} // namespace

Rgb TestImage::pixel(int x, int y) const {
  const int n = samples(format);
  float v[3];
  for (int k = 0; k < 3; ++k) {
    if (is16(format)) {
      std::uint16_t s;
      // The 16-bit samples sit in a byte vector, so they are copied out with memcpy rather than
      // read through a cast pointer, which could break alignment and aliasing rules.
      std::memcpy(&s, bytes.data() + static_cast<std::size_t>(y) * stride + (x * n + k) * 2, 2);
      v[k] = s / 65535.0f;
    } else {
      v[k] = bytes[static_cast<std::size_t>(y) * stride + x * n + k] / 255.0f;
    }
  }
  return blueFirst(format) ? Rgb{v[2], v[1], v[0]} : Rgb{v[0], v[1], v[2]};
}

// Requires a format with alpha: with three samples per pixel the offset would land on the next
// pixel's first sample. The value comes back unscaled, up to 255 or 65535 depending on the depth.
int TestImage::alpha(int x, int y) const {
  const int n = samples(format);
  if (is16(format)) {
    std::uint16_t s;
    std::memcpy(&s, bytes.data() + static_cast<std::size_t>(y) * stride + (x * n + 3) * 2, 2);
    return s;
  }
  return bytes[static_cast<std::size_t>(y) * stride + x * n + 3];
}

void TestImage::setPixel(int x, int y, Rgb c, int alphaValue) {
  const int n = samples(format);
  const float rgb[3] = {c.r, c.g, c.b};
  float v[4];
  for (int k = 0; k < 3; ++k) {
    // Clamping comes before the conversion to integers, so a scene may overshoot 0 to 1 without
    // wrapping round. For blue-first formats 2 - k swaps red and blue and leaves green in place.
    v[k] = std::clamp(rgb[blueFirst(format) ? 2 - k : k], 0.0f, 1.0f);
  }
  // v[3] is never filled: the fourth sample is taken from alphaValue, which is cast without
  // clamping and ignored when the format has no alpha.
  for (int k = 0; k < n; ++k) {
    if (is16(format)) {
      const std::uint16_t s = k == 3 ? static_cast<std::uint16_t>(alphaValue)
                                     : static_cast<std::uint16_t>(std::lround(v[k] * 65535.0f));
      std::memcpy(bytes.data() + static_cast<std::size_t>(y) * stride + (x * n + k) * 2, &s, 2);
    } else {
      bytes[static_cast<std::size_t>(y) * stride + x * n + k] =
          k == 3 ? static_cast<std::uint8_t>(alphaValue)
                 : static_cast<std::uint8_t>(std::lround(v[k] * 255.0f));
    }
  }
}

TestImage makeImage(int width, int height, int format, const std::function<Rgb(int, int)> &fn) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.format = format;
  const int bpp = samples(format) * (is16(format) ? 2 : 1);
  // Rounds the row up to a multiple of 4 and adds 4 more: 5 pixels of 3 bytes take 15, rounded to
  // 16, so the stride is 20. Code that assumes a stride of width times pixel size goes wrong on
  // these images.
  image.stride = (width * bpp + 3) / 4 * 4 + 4; // padded, and a little more than needed
  // setPixel writes pixel bytes alone, so the row padding keeps 0xA5 and a write past a row's end
  // can be noticed.
  image.bytes.assign(static_cast<std::size_t>(image.stride) * height, 0xA5);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha varies from pixel to pixel, so a lost, constant or shifted alpha channel shows up in
      // a comparison.
      const int a = is16(format) ? (x * 977 + y * 131) % 65536 : (x * 7 + y * 13) % 256;
      image.setPixel(x, y, fn(x, y), a);
    }
  }
  return image;
}

TestImage makeScene(int width, int height, int format, float evOffset) {
  const double gain = std::exp2(evOffset);
  return makeImage(width, height, format, [=](int x, int y) {
    const double u = (x + 0.5) / width;
    const double v = (y + 0.5) / height;
    double r, g, b;
    if (v < 0.4) { // sky
      r = 0.45 + 0.3 * v;
      g = 0.6 + 0.2 * v;
      b = 0.85;
    } else { // ground with texture
      const double t =
          0.5 + 0.25 * std::sin(u * 90.0) * std::sin(v * 70.0) + 0.1 * std::sin(u * 400.0 + v * 13.0);
      r = 0.35 * t + 0.1;
      g = 0.42 * t + 0.08;
      b = 0.22 * t + 0.05;
    }
    const double dx = u - 0.65, dy = v - 0.55;
    if (dx * dx + dy * dy < 0.02) { // a warm object
      r = 0.8;
      g = 0.45;
      b = 0.3;
    }
    if (u > 0.1 && u < 0.2 && v > 0.5 && v < 0.9) { // a white post
      r = g = b = 0.93;
    }
    auto expose = [&](double e) {
      // The offset is a gain in linear light, where one stop is a factor of 2, and highlights clip
      // at 1. The post's 0.93 is about 0.85 linear, so half a stop up gives about 1.2, which clips
      // to white.
      return static_cast<float>(linearToSrgb(std::min(1.0, srgbToLinear(e) * gain)));
    };
    return Rgb{expose(r), expose(g), expose(b)};
  });
}

// Returns false only when the file cannot be opened. On a fatal decoding error libjpeg's standard
// handler ends the process instead of returning here.
bool readJpeg(const std::string &path, TestImage *out) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Must stand between reading the header, which sets the default output colour space, and
  // starting the decompression, which uses it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width);
  const int h = static_cast<int>(info.output_height);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.output_scanline) * w * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  *out = makeImage(w, h, 0, [&](int x, int y) {
    const std::uint8_t *p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
    return Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  });
  return true;
}

VTLCOREPARAM defaultBlock() {
  return defaultCoreBlock();
}

double meanChroma(const TestImage &image) {
  double sum = 0.0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      const vtlengine::Lab lab = vtlengine::srgbToLab(c.r, c.g, c.b);
      sum += std::hypot(lab.a, lab.b);
    }
  }
  return sum / (static_cast<double>(image.width) * image.height);
}

VTLCOREPARAM automaticWithTint() {
  VTLCOREPARAM p = defaultBlock();
  p.bAbnormalTintRemoval = 1;
  p.eTintMode = 2;
  p.fTintScale = 1.0f;
  return p;
}

double toSrgb(double l) {
  return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

double toLinear(double e) {
  return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

// Zeroing the whole block leaves the other switches off, so a test can turn on one correction and
// measure it alone. The engine is handed the block as raw bytes, so it must have no unset fields.
VTLCOREPARAM neutralBlock() {
  VTLCOREPARAM p;
  std::memset(&p, 0, sizeof p);
  p.bEnabled = 1;
  p.eTintMode = 1;
  return p;
}

// Weights the encoded values as they are, unlike logKey, which decodes to linear light first.
double meanLuma(const TestImage &image) {
  double sum = 0.0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    }
  }
  return sum / (static_cast<double>(image.width) * image.height);
}

double logKey(const TestImage &image) {
  double sum = 0.0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      // The small offset keeps black finite: a black pixel counts as about -13.3 rather than minus
      // infinity. Away from black and clipping, darkening by one stop lowers the result by about
      // 1.
      sum += std::log2(0.2126 * toLinear(c.r) + 0.7152 * toLinear(c.g) + 0.0722 * toLinear(c.b) + 1.0e-4);
    }
  }
  return sum / (static_cast<double>(image.width) * image.height);
}

// A mid-key meadow with a white sail and a few glints at white, as a good photo has them.
TestImage meadowScene() {
  // t stays within 0.15 to 0.85, so the meadow's green peaks near 0.61 and just the sail and the
  // glints, about one pixel in 97, come near white.
  return makeImage(240, 160, 0, [](int x, int y) {
    const float t =
        0.5f + 0.25f * std::sin(x * 0.21f) * std::cos(y * 0.13f) + 0.1f * std::sin((x + 3 * y) * 0.7f);
    if (x > 150 && x < 175 && y > 30 && y < 90) {
      return Rgb{0.97f, 0.97f, 0.96f};
    }
    if ((x * 7 + y * 13) % 97 == 0) {
      return Rgb{1.0f, 1.0f, 1.0f};
    }
    return Rgb{0.45f * t + 0.1f, 0.6f * t + 0.1f, 0.3f * t + 0.08f};
  });
}

// Walks a's width and height, so b must be at least as large. The formats may differ, since pixel
// returns RGB for both.
double meanDeltaE(const TestImage &a, const TestImage &b) {
  double sum = 0.0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.pixel(x, y);
      const Rgb q = b.pixel(x, y);
      sum += vtlengine::ciede2000(vtlengine::srgbToLab(p.r, p.g, p.b), vtlengine::srgbToLab(q.r, q.g, q.b));
    }
  }
  return sum / (static_cast<double>(a.width) * a.height);
}

TestImage downscale(const TestImage &image, int width, int height) {
  return makeImage(width, height, image.format, [&](int x, int y) {
    // Each target pixel averages a box of source pixels: 5 columns reduced to 2 give columns 0 to
    // 1 and 2 to 4. The max keeps a box at least one pixel wide when enlarging, which also avoids
    // dividing by zero. The average is of encoded values, and alpha is makeImage's pattern, not
    // the source's.
    const int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
    const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
    double r = 0, g = 0, b = 0;
    for (int yy = y0; yy < y1; ++yy) {
      for (int xx = x0; xx < x1; ++xx) {
        const Rgb c = image.pixel(xx, yy);
        r += c.r;
        g += c.g;
        b += c.b;
      }
    }
    const double n = static_cast<double>(x1 - x0) * (y1 - y0);
    return Rgb{static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
  });
}

} // namespace enginetest

#include "engines/correction/correctionengine.h"

namespace enginetest {

Corrected correctWithProfileOf(vtlengine::CorrectionEngine &engine, const TestImage &analysed,
                               const TestImage &input, VTLCOREPARAM block) {
  Corrected out;
  TestImage source = analysed;
  vtlengine::ImageView view;
  vtlengine::makeImageView(source.bytes.data(), source.width, source.height, source.stride, source.format,
                           &view);
  vtlengine::EngineProfile *profile = engine.analyse(&view);
  // The copy must be made before the view below takes its data pointer, as assigning the vector
  // may reallocate it. apply then works on this copy, and the caller's input stays as it was.
  out.image = input;
  vtlengine::ImageView target;
  vtlengine::makeImageView(out.image.bytes.data(), out.image.width, out.image.height, out.image.stride,
                           out.image.format, &target);
  out.result = engine.apply(target, *profile, reinterpret_cast<std::uint8_t *>(&block));
  // Copied after apply, so that tests see what the engine wrote back into the block, such as the
  // strength it chose.
  out.block = block;
  delete profile;
  return out;
}

Corrected correct(vtlengine::CorrectionEngine &engine, const TestImage &input, VTLCOREPARAM block) {
  return correctWithProfileOf(engine, input, input, block);
}

vtlengine::ProfileStats profileStatsOf(vtlengine::CorrectionEngine &engine, TestImage image) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(image.bytes.data(), image.width, image.height, image.stride, image.format, &view);
  const std::unique_ptr<vtlengine::EngineProfile> profile(engine.analyse(&view));
  return profile->stats;
}

vtlengine::CastEstimate castEstimateOf(vtlengine::CorrectionEngine &engine, TestImage image, bool *detected) {
  const vtlengine::ProfileStats stats = profileStatsOf(engine, std::move(image));
  *detected = vtlengine::tintDetected(stats, 2);
  return vtlengine::estimateCast(stats);
}

double removedShift(const vtlengine::CastEstimate &e) {
  return vtlengine::castRemovalShare(e, 2) * e.magnitude;
}

void expectLeanKeptAndCastTakenBack(vtlengine::CorrectionEngine &engine, const TestImage &good,
                                    const TestImage &cast, double within, const char *name) {
  // Starts as true so that the EXPECT_FALSE below depends on castEstimateOf having written it.
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, good, &detected)), 0.03) << name;
  EXPECT_FALSE(detected) << name;
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f)
      << name << ": estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_TRUE(detected) << name;
  const Corrected back = correct(engine, cast, automaticWithTint());
  // A failed ASSERT leaves this helper alone; the calling test goes on.
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), within * meanDeltaE(cast, good)) << name;
}

TestImage shadedSurfaces(const double left[3], const double right[3], int leftColumns,
                         const double light[3]) {
  // Dividing by the light's own luminance keeps a grey's luminance unless a channel clips. For
  // gains 0.75, 1.0, 1.3 the norm is about 0.969, so the effective gains are about 0.77, 1.03 and
  // 1.34.
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = sceneRipple(x, y);
    const double shade = 0.03 + 0.9 * std::fmin(1.0, std::fmax(0.0, t));
    const double *surface = x < leftColumns ? left : right;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, surface[k] * shade * light[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

TestImage thingsBelow(const double light[3],
                      const std::function<bool(int x, int y, double t, double c[3])> &top) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kColours[4][3] = {
        {0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.3, 0.18, 0.08}, {0.1, 0.2, 0.5}};
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    double c[3];
    // top returns true once it has filled c; on false the pixel gets a colour from the grid of 50
    // by 53 pixel cells, or the grey patch, the one neutral surface among them.
    if (!top(x, y, t, c)) {
      for (int k = 0; k < 3; ++k) {
        c[k] = x >= 200 && x < 224 && y >= 70 && y < 110 ? 0.45 * (0.6 + 0.4 * t)
                                                          : kColours[(x / 50 + y / 53) % 4][k] * (0.15 + 0.8 * t);
      }
    }
    for (int k = 0; k < 3; ++k) {
      // The inner limit clips the photo before the light is laid over it, the outer one after. A
      // backdrop of 1.3 under gains 0.75, 1.0, 1.3 becomes 1.0, then red falls to one level of
      // about 0.77 while green and blue clip again. Without the inner limit red would stay near 1
      // and keep its variation.
      c[k] = toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm));
    }
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
}

TestImage laidOver(const TestImage &image, const double gains[3]) {
  const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
  // The result is 8-bit BGR whatever the input's format, so a 16-bit image loses precision here.
  return makeImage(image.width, image.height, 0, [&](int x, int y) {
    const Rgb p = image.pixel(x, y);
    const double in[3] = {p.r, p.g, p.b};
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, toLinear(in[k]) * gains[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace enginetest
