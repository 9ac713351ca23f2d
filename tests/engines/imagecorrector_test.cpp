#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engines/common/pixelaccess.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/engineprofile.h"
#include "engines/correction/imageanalysis.h"
#include "engines/correction/imagecorrector.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  int stride = 0;
  int format = vtlengine::FormatBgr8;
  std::vector<std::uint8_t> bytes;
  vtlengine::ImageView view;
};

// Fine detail beside smooth shading, with bright and dark patches, so that the blur, the small layers and
// the tone each change pixels near every column; alpha (when there) varies too, and must stay as it was.
Picture makePicture(int width, int height, int format) {
  Picture p;
  p.width = width;
  p.height = height;
  p.format = format;
  vtlengine::PixelFormat pf;
  vtlengine::pixelFormatFromCode(format, &pf);
  p.stride = width * pf.bytesPerPixel + 8;
  p.bytes.assign(static_cast<std::size_t>(p.stride) * height, 0);
  const int depth = pf.is16 ? 2 : 1;
  const double top = pf.is16 ? 65535.0 : 255.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double shade = 0.25 + 0.5 * x / width + 0.15 * std::sin(y * 0.05);
      const double detail = ((x * 7 + y * 13) % 17 - 8) * 0.012 + (((x / 3 + y / 5) % 2) ? 0.04 : -0.04);
      const double patch = ((x / 97 + y / 61) % 5 == 0) ? 0.35 : 0.0;
      const double v[4] = {shade + detail + patch, 0.9 * shade - detail, 0.6 * shade + 0.5 * detail - patch,
                           ((x + y) % 255) / 255.0};
      for (int s = 0; s < pf.samplesPerPixel; ++s) {
        const auto value = static_cast<unsigned>(std::lround(std::fmin(1.0, std::fmax(0.0, v[s])) * top));
        std::uint8_t *at = p.bytes.data() + static_cast<std::size_t>(y) * p.stride +
                           static_cast<std::size_t>(x) * pf.bytesPerPixel +
                           static_cast<std::size_t>(s) * depth;
        if (depth == 2) {
          const auto sample = static_cast<std::uint16_t>(value);
          std::memcpy(at, &sample, 2);
        } else {
          *at = static_cast<std::uint8_t>(value);
        }
      }
    }
  }
  vtlengine::makeImageView(p.bytes.data(), width, height, p.stride, format, &p.view);
  return p;
}

vtlengine::CoreSettings everyStage(bool tint) {
  vtlengine::CoreSettings s;
  s.enabled = true;
  s.strength = 100;
  s.tintRemoval = tint;
  s.tintScale = 1.0f;
  s.blackEnhancement = 12;
  s.vibrancy = true;
  s.vibrancyAmount = 80;
  s.contrast = true;
  s.contrastMode = 1;
  s.contrastAmount = 60;
  s.sharpen = true;
  s.sharpenScale = 1.5f;
  s.skinTone = true;
  s.skinToneScale = 1.0f;
  s.lightDiffusion = true;
  s.lightDiffusionAmount = 0.8f;
  s.dynamicRange = true;
  s.fidelity = true;
  s.fidelityAmount = 0.5f;
  return s;
}

} // namespace

// A band's worker corrects its rows a strip of columns at a time, the blur reading across the strips'
// edges (the columns left of a strip are corrected by then). Whatever the strips' width, the number of
// workers, or the blur's reach beside it, every byte must be what whole rows on one thread give.
TEST(ImageCorrector, StripsOfColumnsGiveTheBytesOfWholeRows) {
  struct Case {
    const char *name;
    int width, height, format;
    bool tint;
    float sigma;
  };
  const Case cases[] = {
      {"8-bit, levels", 701, 150, vtlengine::FormatBgr8, false, 3.0f},
      {"8-bit with tint and alpha, wide blur", 640, 120, vtlengine::FormatRgba8, true, 6.0f},
      {"16-bit with alpha", 523, 90, vtlengine::FormatBgra16, false, 2.0f},
      // Over four megapixels: the large picture's taller bands and its few live workers.
      {"large, 8-bit", 2600, 1560, vtlengine::FormatRgb8, false, 4.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Picture source = makePicture(c.width, c.height, c.format);
    const std::unique_ptr<vtlengine::EngineProfile> profile =
        vtlengine::analyseImage(source.view, nullptr, true);
    ASSERT_NE(profile, nullptr);
    vtlengine::CorrectionPlan plan = vtlengine::makePlan(source.view, *profile, everyStage(c.tint), true);
    ASSERT_TRUE(plan.baseLayer && plan.diffusion);
    // The picture's fine pattern reads as noise, which turns sharpening off: it is turned on here, with
    // the blur's reach of the case.
    plan.sharpen = true;
    plan.sharpenAmount = 1.0f;
    plan.sharpenThreshold = 0.005f;
    plan.sharpenSigma = c.sigma;

    Picture whole = source;
    vtlengine::makeImageView(whole.bytes.data(), whole.width, whole.height, whole.stride, whole.format,
                             &whole.view);
    vtlengine::correctImage(whole.view, plan, true, 0);
    ASSERT_NE(whole.bytes, source.bytes) << "the plan must change the picture";

    // Strips as narrow as the blur's reach, uneven ones, and the default.
    for (const int strip : {1, 13, 100, 257, vtlengine::kCorrectionStripColumns}) {
      for (const bool single : {true, false}) {
        Picture part = source;
        vtlengine::makeImageView(part.bytes.data(), part.width, part.height, part.stride, part.format,
                                 &part.view);
        vtlengine::correctImage(part.view, plan, single, strip);
        EXPECT_TRUE(part.bytes == whole.bytes)
            << "strips of " << strip << (single ? ", one thread" : ", workers");
      }
    }
  }
}
