// The analysis session with the real red-eye library from the plug-in folder: regions for both
// picture sizes, and no search when the photo says the flash did not fire.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/base/pixelformat.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"

namespace {

// Holds the centre and pupil radius of one drawn eye. eyesPicture and pupilIsDark both apply the
// scale themselves, so one table serves both picture sizes.
struct Eye {
  double x, y, pupil; // in preview pixels
};

const Eye kEyes[2] = {{150, 120, 6}, {230, 122, 6}};

// Two eyes with red pupils and catchlights on skin, no face around them; blue, green, red bytes.
ImageBuffer eyesPicture(int scale) {
  ImageBuffer image;
  image.allocateImage(380 * scale, 260 * scale, 8, 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Pixel centres are mapped back to preview units, which draws the same shapes at either
      // scale: column 301 at scale 2 gives 301.5 / 2 = 150.75.
      const double u = (x + 0.5) / scale, v = (y + 0.5) / scale;
      int rgb[3] = {219, 173, 148};
      for (const Eye &e : kEyes) {
        const double d = std::hypot(u - e.x, v - e.y);
        const double ex = (u - e.x) / 22.0, ey = (v - e.y) / 11.0;
        const double c = std::hypot(u - (e.x - 2.0), v - (e.y - 2.0));
        // The tests run from the innermost shape outwards, because the shapes overlap. The
        // catchlight reaches at most 2.83 + 1.5 = 4.33 from the eye's centre, inside the pupil's
        // 6, so testing the pupil first would paint over it.
        if (c <= 1.5) {
          rgb[0] = rgb[1] = rgb[2] = 247;
        } else if (d <= e.pupil) {
          rgb[0] = 199, rgb[1] = 31, rgb[2] = 26;
        } else if (d <= 12) {
          rgb[0] = 89, rgb[1] = 64, rgb[2] = 38;
        } else if (ex * ex + ey * ey <= 1.0) {
          rgb[0] = 235, rgb[1] = 230, rgb[2] = 224;
        }
      }
      std::uint8_t *p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(rgb[2]);
      p[1] = static_cast<std::uint8_t>(rgb[1]);
      p[2] = static_cast<std::uint8_t>(rgb[0]);
    }
  }
  return image;
}

// Samples one pixel per eye, offset by (2, 3) from the centre. That is about 3.6 away, inside the
// pupil and clear of the catchlight. As drawn, the pixel has red 199 and green 31, so an
// uncorrected pupil fails both conditions.
bool pupilIsDark(const ImageBuffer &image, int scale) {
  for (const Eye &e : kEyes) {
    const std::uint8_t *p =
        image.row(static_cast<int>((e.y + 3) * scale)) + static_cast<int>((e.x + 2) * scale) * 3;
    if (p[2] > 90 || p[2] > p[1] + 30) {
      return false;
    }
  }
  return true;
}

// The record points at the image's own pixels, so the image must outlive it, and a correction made
// through the record shows up in the image that pupilIsDark reads.
RedEyeImageRecord recordOf(ImageBuffer &image) {
  RedEyeImageRecord r;
  r.width = image.width;
  r.height = image.height;
  r.format = libraryFormat(0, image.width, image.stride, true);
  r.stride = image.stride;
  r.pixels = image.pixels;
  return r;
}

} // namespace

TEST(RedEyeSession, RegionsForBothSizesUnlessTheFlashDidNotFire) {
  CorrectionLibraries libraries;
  ASSERT_TRUE(libraries.load(VTL_PLUGIN_DIR));
  ASSERT_TRUE(libraries.redEyeLoaded()) << "redeye.so in the plug-in folder";
  for (bool noFlash : {false, true}) {
    ImageBuffer full = eyesPicture(2);
    ImageBuffer preview = eyesPicture(1);
    EngineSession session(libraries);
    AnalysisRequest request;
    request.analysed = describeImage(full);
    request.preview = describeImage(preview);
    request.redEyeOn = true;
    request.noFlash = noFlash;
    ASSERT_TRUE(session.analyze(request));
    EXPECT_EQ(session.redEyeDone(), !noFlash);
    // The width alone selects the list: 760 for the full picture, 380 for the preview.
    RedEyeRegionList *fullList = session.redEyeRegions(full.width);
    RedEyeRegionList *previewList = session.redEyeRegions(preview.width);
    EXPECT_EQ(fullList->count, noFlash ? 0 : 2);
    EXPECT_EQ(previewList->count, noFlash ? 0 : 2);
    if (noFlash) {
      continue;
    }
    RedEyeImageRecord fullRecord = recordOf(full), previewRecord = recordOf(preview);
    // Each list goes with the picture of its own width, since the regions are applied to that
    // picture's pixels.
    EXPECT_EQ(libraries.entries().reCorrectRegions(&fullRecord, fullList, nullptr, nullptr, 0), 0);
    EXPECT_EQ(libraries.entries().reCorrectRegions(&previewRecord, previewList, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(pupilIsDark(full, 2));
    EXPECT_TRUE(pupilIsDark(preview, 1));
  }
}
