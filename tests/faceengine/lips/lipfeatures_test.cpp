/*
 * Runs lipstick and lip sharpening through the driver's whole feature sequence on drawn mouths
 * whose lips, teeth and skin are known exactly. A MouthScene supplies both the pixels and the
 * landmarks, LipRig makes the library state around them, and DriverRun joins the two and keeps a
 * copy of the bytes from before the run. Settings and damaged landmarks have to be in place before
 * the sequence runs, because it edits the photo where it lies. Results are read as status codes,
 * as colours at points given in mouth coordinates, and as bytes that must not have changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "faceengine/analysis/innerlips.h"
#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/beautylibrary.h"
#include "tests/faceengine/lips/lipfixture.h"

namespace {

// Opening is a share of the eye distance: 0.05 of 120 puts the teeth 6 pixels above and below the
// centre line, and 0 closes the mouth.
MouthScene mouth(double cx, double cy, double opening = 0.05) {
  MouthScene s;
  s.cx = cx, s.cy = cy, s.opening = opening, s.eyeDistance = 120;
  return s;
}

// The driver's feature sequence with only the features the test switches on.
struct DriverRun {
  // The members are built in the order they are declared: the rig needs the finished photo, and
  // the copy in before is taken while the photo is still unedited. The result object comes from
  // the rig's allocator and so counts as one live block.
  DriverRun(BeautyPixelFormat format, const std::vector<MouthScene> &scenes, std::uint32_t width = 400,
            std::uint32_t height = 300, std::function<Colour(std::int32_t, std::int32_t)> paint = {})
      : photo(format, width, height, paint ? paint : paintScenes(scenes)), rig(&photo.image, scenes),
        before(photo.bytes) {
    rig.library.result = Beauty_ResultCreate(&rig.allocator.base);
  }
  // Runs before the members go, so the allocator inside the rig still exists when the result is
  // given back.
  ~DriverRun() { Beauty_ResultDestroy(rig.library.result); }
  std::int32_t run(std::int32_t code) {
    Beauty_RunFeatureSequence(&rig.library, nullptr, 0);
    return rig.library.result->codes[code];
  }
  LipPhoto photo;
  LipRig rig;
  std::vector<std::uint8_t> before;
};

// Places of the two features in the result's code array.
constexpr std::int32_t kLipstick = 11, kLipSharpening = 14;

TEST(Lipstick, MovesTheLipsTowardTheColourAndLeavesTeethAndSkin) {
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_Planar444, BeautyFormat_CbYCrY}) {
    const MouthScene s = mouth(200, 150);
    DriverRun d(format, {s});
    d.rig.library.config.lipstickLevel = 200;
    d.rig.library.config.lipstickColour[0] = 70;
    d.rig.library.config.lipstickColour[1] = 150;
    d.rig.library.config.lipstickColour[2] = 230;
    ASSERT_EQ(d.run(kLipstick), FaceStatus_Ok) << std::hex << format;
    // Points are given as a share of the half width across and of the eye distance down: one in
    // the middle of each lip and one nearer a corner.
    for (VTL_POINT p : {s.at(0, -0.1), s.at(0, 0.11), s.at(0.5, -0.07)}) {
      const Colour c = d.photo.at(p.x, p.y);
      EXPECT_GT(c.cr, s.lip.cr + 12) << std::hex << format << " lip at " << p.x << "," << p.y;
      EXPECT_GT(c.cb, s.lip.cb + 8) << std::hex << format;
      EXPECT_LT(c.y, s.lip.y - 5) << std::hex << format;
    }
    const Colour teeth = d.photo.at(s.at(0, 0).x, s.at(0, 0).y);
    EXPECT_LE(std::abs(teeth.cr - s.teeth.cr), 6) << std::hex << format << " teeth";
    // Above, below and beside the mouth. Skin must match exactly, whereas the teeth above are
    // allowed a small drift, since the mask fades at their edge.
    for (VTL_POINT p : {s.at(0, -0.3), s.at(0, 0.33), s.at(1.35, 0)}) {
      const Colour c = d.photo.at(p.x, p.y);
      EXPECT_EQ(c.cr, s.skin.cr) << std::hex << format << " skin at " << p.x << "," << p.y;
      EXPECT_EQ(c.y, s.skin.y) << std::hex << format;
    }
    EXPECT_TRUE(d.photo.sameOutside(d.before, lipRect(d.rig, 0))) << std::hex << format;
  }
}

// Landmarks without an inner lip and a face without mouth lines: the preparation measures the opening
// between the outer lips, so lipstick keeps off the teeth of an open mouth and covers closed lips whole.
TEST(Lipstick, InnerLipsFoundBetweenTheOuterLipsKeepTheTeethFree) {
  struct Case {
    const char *name;
    double opening, angle;
    bool lowerLipCut, darkLine, gloss;
  };
  const Case cases[] = {
      {"open", 0.05, 0, false, false, false},
      {"open, turned", 0.05, 25, false, false, false},
      {"open, lower landmarks on the teeth", 0.05, 0, true, false, false},
      {"closed", 0, 0, false, false, false},
      {"closed, dark where the lips meet", 0, 0, false, true, false},
      {"closed, a glossy highlight on the lower lip", 0, 0, false, true, true},
  };
  // The highlight: four rows on the lower lip, bright and hardly red.
  static constexpr Colour kGloss{220, 116, 146};
  for (const Case &c : cases) {
    MouthScene s = mouth(200, 150, c.opening);
    s.angle = c.angle;
    std::function<Colour(std::int32_t, std::int32_t)> paint = paintScenes({s});
    // The capture copies the plain painter before paint is replaced; calling paint from inside the
    // new function would make it call itself.
    if (c.darkLine)
      paint = [s, c, lips = paint](std::int32_t x, std::int32_t y) {
        // A shadow three pixels high, as red as the lips, or with the red taken out by its darkness.
        const bool lip = s.partAt(x, y) == MouthScene::Lip;
        if (lip && std::abs(y - 150) <= 1)
          return Colour{45, 118, static_cast<std::uint8_t>(c.gloss ? 150 : 172)};
        if (c.gloss && lip && y >= 156 && y <= 159 && std::abs(x - 200) < 25)
          return kGloss;
        return lips(x, y);
      };
    DriverRun d(BeautyFormat_Planar420, {s}, 400, 300, paint);
    // These are the points the work record refers to, so changes made through p are what the
    // library sees.
    VTL_POINT *p = d.rig.points[0].data();
    if (c.lowerLipCut) {
      // The locator's lower contour on the teeth's edge: the lower lip lies beyond it.
      const std::vector<VTL_POINT> edge = [&] {
        MouthScene t = s;
        // 0.01 of the eye distance is about one pixel, so the changed lower contour runs just
        // below the teeth. The upper contour and the corners keep their places.
        t.lowerLip = s.opening + 0.01;
        return t.landmarks();
      }();
      for (int k = 39; k <= 43; ++k)
        p[k] = edge[static_cast<std::size_t>(k)];
    }
    for (int k = 62; k <= 67; ++k)
      p[k] = {0, 0};
    // Points 62 to 67 were cleared just above, so the inner lip used by the lipstick run can come
    // only from this call, which therefore has to precede it.
    ASSERT_EQ(Beauty_PrepareFaceRegions(&d.rig.library, d.rig.work.data(), 1, 1024, 1024), FaceStatus_Ok)
        << c.name;
    if (c.opening == 0)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[62 + k].x, p[65 + k].x) << c.name << ": closed lips stay together";
        EXPECT_EQ(p[62 + k].y, p[65 + k].y) << c.name;
      }
    d.rig.library.config.lipstickLevel = 200;
    d.rig.library.config.lipstickColour[0] = 70;
    d.rig.library.config.lipstickColour[1] = 150;
    d.rig.library.config.lipstickColour[2] = 230;
    ASSERT_EQ(d.run(kLipstick), FaceStatus_Ok) << c.name;
    // The sample on the lower lip is left out when the contour was cut: it lies 0.11 eye distances
    // down, well beyond the contour at 0.06.
    std::vector<VTL_POINT> lips = {s.at(0, -0.1), s.at(0.5, -0.07)};
    if (!c.lowerLipCut)
      lips.push_back(s.at(0, 0.11));
    // With a dark line the sample moves 4 pixels down to row 154, between the shadow (rows 149 to
    // 151) and the highlight (156 to 159).
    if (c.opening == 0)
      lips.push_back(s.at(0, c.darkLine ? 0.03 : 0));
    for (VTL_POINT q : lips)
      EXPECT_GT(d.photo.at(q.x, q.y).cr, s.lip.cr + 12) << c.name << ": lip at " << q.x << "," << q.y;
    if (c.gloss) {
      EXPECT_GT(d.photo.at(200, 158).cr, kGloss.cr + 12) << c.name << ": the highlight is lip";
    }
    if (c.opening > 0)
      for (VTL_POINT q : {s.at(0, 0), s.at(-0.4, 0), s.at(0.4, 0)}) {
        const Colour teeth = d.photo.at(q.x, q.y);
        EXPECT_LE(std::abs(teeth.cr - s.teeth.cr), 4) << c.name << ": teeth at " << q.x << "," << q.y;
        EXPECT_LE(std::abs(teeth.y - s.teeth.y), 4) << c.name;
      }
    EXPECT_TRUE(d.photo.sameOutside(d.before, lipRect(d.rig, 0))) << c.name;
    EXPECT_EQ(d.rig.allocator.damaged, 0) << c.name;
  }
}

// One rule for the face statuses: 97 while no face is usable, 0 once one is done, the first failure.
TEST(LipFeatures, StatusesFollowTheFaces) {
  // The two faces stand side by side in one photo, and each can be made unusable in its own way:
  // the first by an eye box without width, the second by having no landmarks.
  struct Case {
    const char *name;
    BeautyPixelFormat format;
    bool firstUsable, secondUsable;
    std::int32_t lipstick, sharpening;
  };
  const Case cases[] = {
      {"both faces", BeautyFormat_Planar420, true, true, 0, 0},
      {"only the second", BeautyFormat_Planar420, false, true, 0, 0},
      {"no usable face", BeautyFormat_Planar420, false, false, 97, 97},
      {"a format without a rule", BeautyFormat_SemiPlanar420Swapped, true, true, -6, -6},
  };
  for (const Case &c : cases) {
    DriverRun d(c.format, {mouth(100, 150), mouth(300, 150)});
    d.rig.library.config.lipstickLevel = 150;
    d.rig.library.config.lipSharpenLevel = 150;
    d.rig.library.config.lipSharpenType = 3;
    if (!c.firstUsable)
      d.rig.work[0].face.eyeBox1.width = 0;
    if (!c.secondUsable)
      d.rig.work[1].landmarkCount = 0;
    // Called directly, not through run, because the codes of both features are read after a single
    // pass.
    Beauty_RunFeatureSequence(&d.rig.library, nullptr, 0);
    EXPECT_EQ(d.rig.library.result->codes[kLipstick], c.lipstick) << c.name;
    EXPECT_EQ(d.rig.library.result->codes[kLipSharpening], c.sharpening) << c.name;
    if (!c.firstUsable) {
      EXPECT_TRUE(d.photo.sameOutside(d.before, lipRect(d.rig, 1)))
          << c.name << ": the skipped face is as it was";
    }
    // Whatever else the sequence took from the allocator must have been given back by now, on the
    // failing paths too.
    EXPECT_EQ(d.rig.allocator.live, 1) << c.name << ": only the result object";
    EXPECT_EQ(d.rig.allocator.damaged, 0) << c.name;
  }
}

// Variance of luma over points in both lips, as the mean of the squares less the square of the
// mean. The rows at 0.1 and 0.11 eye distances keep clear of the teeth; a lip of one flat colour
// gives 0.
double lumaSpread(const LipPhoto &photo, const MouthScene &s) {
  double sum = 0, squares = 0;
  int n = 0;
  for (double u = -0.4; u <= 0.4; u += 0.05)
    for (double v : {-0.1, -0.09, 0.1, 0.11}) {
      const VTL_POINT p = s.at(u, v);
      const double y = photo.at(p.x, p.y).y;
      sum += y, squares += y * y, ++n;
    }
  return squares / n - (sum / n) * (sum / n);
}

TEST(LipSharpening, BringsOutTheLipTextureOnlyOnTheLips) {
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_YCbYCr, BeautyFormat_SemiPlanar420}) {
    MouthScene s = mouth(200, 150);
    s.lipTexture = 6;
    DriverRun d(format, {s});
    d.rig.library.config.lipSharpenLevel = 255;
    d.rig.library.config.lipSharpenType = 3;
    // Measured before the run, since the photo is sharpened in place. Twice the variance means a
    // texture about 1.4 times as strong.
    const double spread = lumaSpread(d.photo, s);
    ASSERT_EQ(d.run(kLipSharpening), FaceStatus_Ok) << std::hex << format;
    EXPECT_GT(lumaSpread(d.photo, s), 2 * spread) << std::hex << format;
    for (VTL_POINT p : {s.at(0, -0.1), s.at(0.3, 0.11)}) {
      EXPECT_EQ(d.photo.at(p.x, p.y).cr, s.lip.cr) << std::hex << format << " chroma stays";
      EXPECT_EQ(d.photo.at(p.x, p.y).cb, s.lip.cb) << std::hex << format;
    }
    const VTL_POINT skin = s.at(0, -0.3);
    EXPECT_EQ(d.photo.at(skin.x, skin.y).y, s.skin.y) << std::hex << format;
    EXPECT_TRUE(d.photo.sameOutside(d.before, lipRect(d.rig, 0))) << std::hex << format;
  }
}

// A type whose blur window is 1 leaves nothing to sharpen against: the photo stays as it is.
TEST(LipSharpening, ARegionBelowTheBlurWindowChangesNothing) {
  MouthScene s = mouth(200, 150);
  s.eyeDistance = 60;
  s.lipTexture = 6;
  DriverRun d(BeautyFormat_Planar420, {s});
  d.rig.library.config.lipSharpenLevel = 255;
  d.rig.library.config.lipSharpenType = 1;
  EXPECT_EQ(d.run(kLipSharpening), FaceStatus_Ok);
  EXPECT_EQ(d.photo.bytes, d.before);
  // The run must not write its own choice of type back into the caller's settings.
  EXPECT_EQ(d.rig.library.config.lipSharpenType, 1);
}

} // namespace
