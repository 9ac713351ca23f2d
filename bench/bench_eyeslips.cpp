/*
 * Times face retouching features on two synthetic 24-megapixel portraits, painted straight into
 * planar 4:2:0 buffers instead of loaded from files. Portrait serves the mouth and blush
 * benchmarks: runFeatures builds one, raises the chosen levels and runs the library's whole
 * feature sequence. EyePortrait serves the eye benchmarks: one shared instance is built on first
 * use, and runEye calls a single feature on it directly. Both fill in by hand the bound state,
 * face records and analysis cache that the features read. Features change the pixels in place, so
 * both runners copy the original back with the timer paused.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/catchlightprep.h"
#include "faceengine/analysis/mouthanalysis.h"
#include "faceengine/engine/beautybinding.h"
#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/lips/lipliner.h"
#include "faceengine/lips/teethwhitening.h"
#include "faceengine/skin/blush.h"

// The eye and mouth features on a 24-megapixel 4:2:0 portrait with two faces: skin, red lips with an
// opening of teeth, the lip landmarks, eye boxes and each face's analysed mouth lines and cheeks, bound
// to a library at the analysis size 1024 x 682. Goal: every feature together at most 400 ms on 4 threads.
namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

// Centre of the mouth in photo pixels, and the length the rest of the face is scaled from. The two
// eye boxes are centred d apart.
struct Mouth {
  double cx, cy, d;
};
const Mouth kMouths[2] = {{1900, 2700, 600}, {4200, 2800, 560}};

// 0 skin, 1 lip, 2 teeth.
int partAt(const Mouth &m, double x, double y) {
  // Half the mouth's width: 252 pixels for d = 600. Columns at or beyond it are skin.
  const double hw = 0.42 * m.d, u = x - m.cx, v = y - m.cy;
  if (std::abs(u) >= hw)
    return 0;
  // Parabola that is 1 at the mouth's centre and 0 at its corners, so the lips taper to a point.
  // With d = 600 the centre column has lip from 78 above to 90 below cy, and teeth within 36 of
  // it.
  const double s = 1 - (u / hw) * (u / hw);
  if (v < -0.13 * m.d * s || v > 0.15 * m.d * s)
    return 0;
  return std::abs(v) < 0.06 * m.d * s ? 2 : 1;
}

// Turns an offset from the mouth's centre into the nearest whole photo pixel.
VTL_POINT at(const Mouth &m, double u, double v) {
  return {static_cast<std::int32_t>(std::lround(m.cx + u)), static_cast<std::int32_t>(std::lround(m.cy + v))};
}

// The library and the face records hold pointers into this object's own arrays and vectors, so a
// Portrait must not be copied or moved, and its vectors must keep their size once built.
struct Portrait {
  Portrait() : pixels(std::size_t(kW) * kH * 3 / 2), points(2, std::vector<VTL_POINT>(FaceLandmarkPoints)) {
    const std::uint32_t cw = kW / 2;
    // One buffer holds the three planes in turn: 24,000,000 bytes of luma, then 6,000,000 each of
    // Cb and Cr at half width and half height.
    std::uint8_t *y = pixels.data(), *cb = y + std::size_t(kW) * kH, *cr = cb + std::size_t(cw) * (kH / 2);
    for (std::uint32_t j = 0; j < kH; ++j)
      for (std::uint32_t i = 0; i < kW; ++i) {
        int part = 0;
        for (const Mouth &m : kMouths)
          part = std::max(part, partAt(m, i, j));
        // Repeatable noise from the pixel position; the unsigned products wrap by definition. It
        // shifts luma by -4..4, so lips range over 101..109.
        const std::uint32_t h = (i * 73856093u) ^ (j * 19349663u);
        const int lumas[3] = {150, 105, 185}, cbs[3] = {110, 112, 112}, crs[3] = {150, 178, 142};
        y[std::size_t(j) * kW + i] = std::uint8_t(lumas[part] + int(h % 9) - 4);
        // Chroma has one sample per 2x2 block, taken from the block's top left pixel, where both
        // coordinates are even.
        if ((i | j) & 1)
          continue;
        cb[std::size_t(j / 2) * cw + i / 2] = std::uint8_t(cbs[part]);
        cr[std::size_t(j / 2) * cw + i / 2] = std::uint8_t(crs[part]);
      }
    image.format = BeautyFormat_Planar420;
    image.width = kW, image.height = kH;
    image.planes[0] = {std::int32_t(kW), y};
    image.planes[1] = {std::int32_t(cw), cb};
    image.planes[2] = {std::int32_t(cw), cr};
    library.allocator = FaceAllocator_Builtin();
    BeautyBoundState &b = library.bound;
    // Copies the descriptor, plane pointers included, so image has to be complete by now. Both
    // then refer to the same pixels.
    b.region.image = image;
    b.imageBound = 1;
    b.imageWidth = kW, b.imageHeight = kH;
    b.workWidth = 1024, b.workHeight = 682;
    // Photo pixels per analysis pixel, times 1024: 6000 across and 4096000 / 682 = 6005 down.
    b.workToImageX = kW * 1024 / 1024, b.workToImageY = kH * 1024 / 682;
    // work and cache have no initialisers, so they are zeroed here before single fields are set.
    std::memset(static_cast<void *>(work), 0, sizeof work);
    std::memset(static_cast<void *>(cache), 0, sizeof cache);
    for (int n = 0; n < 2; ++n) {
      const Mouth &m = kMouths[n];
      std::vector<VTL_POINT> &p = points[std::size_t(n)];
      const double hw = 0.42 * m.d, xs[5] = {-2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3};
      // Points 32 and 38 are the mouth's corners. The loop adds 33..37 along the upper edge from
      // left to right and 39..43 along the lower edge from right to left, so the numbers run round
      // the outline. For the first mouth, i = 0 gives s = 5/9, point 33 at (1732, 2657) and point
      // 39 at (2068, 2750).
      p[32] = at(m, -hw, 0), p[38] = at(m, hw, 0);
      for (int i = 0; i < 5; ++i) {
        const double s = 1 - xs[i] * xs[i];
        p[33 + i] = at(m, xs[i] * hw, -0.13 * m.d * s);
        p[39 + i] = at(m, -xs[i] * hw, 0.15 * m.d * s);
      }
      // Inner edges of the lips, 62..64 above and 65..67 below, both from left to right. The
      // factor 0.06 must match partAt, or the landmarks would leave the painted teeth.
      for (int i = 0; i < 3; ++i) {
        const double u = (i - 1) * 0.5, s = 1 - u * u;
        p[62 + i] = at(m, u * hw, -0.06 * m.d * s);
        p[65 + i] = at(m, u * hw, 0.06 * m.d * s);
      }
      // The face in photo pixels, then at the analysis size.
      BeautyFace photoFace{};
      photoFace.size = 104;
      photoFace.id = n + 1;
      const std::int32_t d = std::int32_t(m.d), ex = std::int32_t(m.cx),
                         ey = std::int32_t(m.cy - 1.115 * m.d);
      // Integer fractions of d around the point midway between the eyes. For the first face the
      // rectangle starts at x = 1240 and is 1320 wide, and the eye boxes are centred on x = 1600
      // and 2200.
      photoFace.rect = {ex - 11 * d / 10, ey - 7 * d / 10, 22 * d / 10, 22 * d / 10};
      photoFace.eyeBox1 = {ex - d / 2 - 3 * d / 20, ey - d / 10, 3 * d / 10, d / 5};
      photoFace.eyeBox2 = {ex + d / 2 - 3 * d / 20, ey - d / 10, 3 * d / 10, d / 5};
      BeautyFaceWork &r = work[n];
      r.face = photoFace;
      // Scales a rectangle from photo to analysis size, multiplying before dividing to keep
      // precision and then truncating: x = 1240 becomes 211, width 1320 becomes 225.
      auto toWork = [](BeautyRect q) {
        return BeautyRect{q.x * 1024 / int(kW), q.y * 682 / int(kH), q.width * 1024 / int(kW),
                          q.height * 682 / int(kH)};
      };
      r.face.rect = toWork(photoFace.rect);
      r.face.eyeBox1 = toWork(photoFace.eyeBox1);
      r.face.eyeBox2 = toWork(photoFace.eyeBox2);
      // Unlike the rectangles just converted, the landmarks stay in photo pixels. Both records
      // point at the vector in points and do not own it.
      r.face.landmarks = r.landmarks = p.data();
      r.face.landmarkCount = r.landmarkCount = FaceLandmarkPoints;
      r.active = r.prepared = 1;
      BeautyFaceAnalysis &e = cache[n];
      e.faceId = photoFace.id;
      // The mouth is analysed on the full photo, so this copy gets the photo-size face back. It
      // still reaches the landmarks through its own pointer, which replacing face leaves alone.
      BeautyFaceWork analysed = r;
      analysed.face = photoFace;
      Beauty_AnalyseMouth(&library, &image, &analysed, &e.mouth);
      Beauty_ComputeCheekBoxes(&photoFace, e.cheekBoxes);
      e.cheeksReady = 1;
      // The cheek boxes were computed from the photo-size face, so the width stored with them is
      // in photo pixels too.
      e.cheekFaceWidth = photoFace.rect.width;
    }
    library.work = work;
    library.workCount = 2;
    library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache);
    library.cacheCount = 2;
    library.result = Beauty_ResultCreate(library.allocator);
  }
  // Gives the three mouth buffers of each face back to the library's allocator. The work records
  // need no freeing, as their landmarks belong to points.
  ~Portrait() {
    for (BeautyFaceAnalysis &e : cache) {
      Beauty_Free(library.allocator, e.mouth.upperLip);
      Beauty_Free(library.allocator, e.mouth.lowerLip);
      Beauty_Free(library.allocator, e.mouth.mouthLine);
    }
    Beauty_ResultDestroy(library.result);
  }
  std::vector<std::uint8_t> pixels;
  std::vector<std::vector<VTL_POINT>> points;
  BeautyImage image{};
  BeautyLibrary library{};
  BeautyFaceWork work[2];
  BeautyFaceAnalysis cache[2];
};

// Runs the driver's feature sequence with only the given features on; their codes must all be 0.
void runFeatures(benchmark::State &state,
                 const std::vector<std::pair<std::uint8_t BeautyConfigState::*, int>> &levels,
                 const std::vector<int> &codes) {
  // Built outside the timed loop, and again each time the benchmark library calls the function
  // with another iteration count.
  Portrait p;
  BeautyConfigState &c = p.library.config;
  c.lipSharpenType = 2;
  c.lipstickColour[0] = 80, c.lipstickColour[1] = 120, c.lipstickColour[2] = 200;
  c.liplinerColour[0] = 60, c.liplinerColour[1] = 118, c.liplinerColour[2] = 205;
  c.blushColour[0] = 150, c.blushColour[1] = 110, c.blushColour[2] = 180;
  // Levels not listed keep the zero from the library's initialiser. The colours above are set
  // whichever feature is chosen.
  for (const auto &l : levels)
    c.*(l.first) = std::uint8_t(l.second);
  const std::vector<std::uint8_t> original = p.pixels;
  for (auto _ : state) {
    // Without this, later iterations would work on lips and skin that are already made up.
    state.PauseTiming();
    std::memcpy(p.pixels.data(), original.data(), original.size());
    state.ResumeTiming();
    Beauty_RunFeatureSequence(&p.library, nullptr, 0);
    // Checks that the chosen features really ran, so that a skipped feature is not reported as a
    // fast one. SkipWithError does not leave the loop by itself, hence the return.
    for (int code : codes)
      if (p.library.result->codes[code] != FaceStatus_Ok) {
        state.SkipWithError("a feature changed nothing");
        return;
      }
  }
}

// The last list holds the positions in the result's codes that must read FaceStatus_Ok, here 11
// for lipstick.
void lipstick(benchmark::State &state) {
  runFeatures(state, {{&BeautyConfigState::lipstickLevel, 200}}, {11});
}
void lipliner(benchmark::State &state) {
  runFeatures(state, {{&BeautyConfigState::liplinerLevel, 200}}, {13});
}
void lipSharpening(benchmark::State &state) {
  runFeatures(state, {{&BeautyConfigState::lipSharpenLevel, 200}}, {14});
}
void teethWhitening(benchmark::State &state) {
  runFeatures(state, {{&BeautyConfigState::teethLevel, 200}}, {2});
}
void blush(benchmark::State &state) {
  runFeatures(state, {{&BeautyConfigState::blushLevel, 200}}, {8});
}
// Every mouth feature at once (blush is a skin feature and is timed on its own).
void mouthFeatures(benchmark::State &state) {
  runFeatures(state,
              {{&BeautyConfigState::lipstickLevel, 200},
               {&BeautyConfigState::liplinerLevel, 200},
               {&BeautyConfigState::lipSharpenLevel, 200},
               {&BeautyConfigState::teethLevel, 200}},
              {11, 13, 14, 2});
}

} // namespace

// The eye features on a 24-megapixel 4:2:0 portrait with two faces of painted eyes, each with its eye
// landmarks and analysed irises, bound at the analysis size 1024 x 682.
namespace {

// Centre of a painted eye in photo pixels.
struct Eye {
  std::int32_t x, y;
};

struct EyePortrait {
  // Filling with 128 leaves both chroma planes neutral, so the portrait is grey and only luma is
  // painted below.
  EyePortrait() : pixels(std::size_t(kW) * kH * 3 / 2, 128) {
    std::uint8_t *y = pixels.data();
    const std::uint32_t cw = kW / 2;
    // Skin luma with position-based noise, 142..158.
    for (std::uint32_t j = 0; j < kH; ++j)
      for (std::uint32_t i = 0; i < kW; ++i)
        y[std::size_t(j) * kW + i] = std::uint8_t(150 + int(((i * 73856093u) ^ (j * 19349663u)) % 17) - 8);
    const Eye eyes[4] = {{1550, 1700}, {2050, 1700}, {3950, 1800}, {4450, 1800}};
    const std::int32_t w = 260;
    for (const Eye &e : eyes)
      for (std::int32_t j = -w / 4; j <= w / 4; ++j)
        for (std::int32_t i = -w / 2; i <= w / 2; ++i) {
          // The eye is an ellipse with half axes of 130 and 41.6 pixels. Inside it, pixels closer
          // than 52 to the centre are dark iris and the rest is bright. As 52 exceeds 41.6, the
          // lids cut the iris off above and below.
          const double ex = i / (w * 0.5), ey = j / (w * 0.16);
          if (ex * ex + ey * ey <= 1.0)
            y[std::size_t(e.y + j) * kW + std::size_t(e.x + i)] = std::uint8_t(i * i + j * j < (w * w) / 25 ? 90 : 215);
        }
    image.format = BeautyFormat_Planar420;
    image.width = kW;
    image.height = kH;
    image.planes[0] = {std::int32_t(kW), y};
    image.planes[1] = {std::int32_t(cw), y + std::size_t(kW) * kH};
    image.planes[2] = {std::int32_t(cw), y + std::size_t(kW) * kH + std::size_t(cw) * (kH / 2)};
    BeautyBoundState &b = library.bound;
    library.allocator = FaceAllocator_Builtin();
    b.region.image = image;
    b.imageWidth = kW, b.imageHeight = kH;
    b.workWidth = 1024, b.workHeight = 682;
    // The light stamping routine has to suit the image's layout, here three separate planes.
    b.stampLight = &Beauty_StampLightPlanar;
    for (int n = 0; n < 2; ++n) {
      const Eye a = eyes[2 * n], c = eyes[2 * n + 1];
      std::vector<VTL_POINT> &p = points[n];
      p.assign(FaceLandmarkPoints, VTL_POINT{});
      const std::int32_t h = w / 2, q = w / 4, up = w * 17 / 100, down = w * 12 / 100;
      // Corners first, then two points on the upper lid and two on the lower. With w = 260 the
      // corners lie 130 from the centre, and the lid points 65 to either side, 44 above or 31
      // below.
      p[15] = {a.x - h, a.y}, p[12] = {a.x + h, a.y}, p[16] = {a.x - q, a.y - up}, p[17] = {a.x + q, a.y - up};
      p[14] = {a.x - q, a.y + down}, p[13] = {a.x + q, a.y + down};
      p[18] = {c.x - h, c.y}, p[21] = {c.x + h, c.y}, p[19] = {c.x - q, c.y - up}, p[20] = {c.x + q, c.y - up};
      p[23] = {c.x - q, c.y + down}, p[22] = {c.x + q, c.y + down};
      auto toWork = [](std::int32_t v, std::uint32_t size, std::uint32_t analysis) {
        return std::int32_t(std::int64_t(v) * analysis / size);
      };
      BeautyFaceWork &r = work[n];
      r.face.id = n + 1;
      // Face rectangle in photo pixels, spanning both eyes with a margin of 390 left, right and
      // above. The first starts at (1160, 1310) and is 1280 wide.
      const BeautyRect face{a.x - 3 * w / 2, a.y - 3 * w / 2, c.x - a.x + 3 * w, 4 * w};
      r.face.rect = {toWork(face.x, kW, 1024), toWork(face.y, kH, 682), toWork(face.width, kW, 1024),
                     toWork(face.height, kH, 682)};
      for (int e = 0; e < 2; ++e) {
        const Eye centre = e ? c : a;
        (e ? r.face.eyeBox2 : r.face.eyeBox1) = {toWork(centre.x - w / 2, kW, 1024), toWork(centre.y - w / 2, kH, 682),
                                                 toWork(w, kW, 1024), toWork(w, kH, 682)};
        BeautyEyeAnalysis &iris = cache[n].catchlightEyes[e];
        // Iris positions are in photo pixels but relative to the face rectangle's corner: the
        // first face's eyes have centreX 390 and 890, both with centreY 390. The radius w / 5 = 52
        // matches the painted iris.
        iris.centreX = centre.x - face.x, iris.centreY = centre.y - face.y, iris.radius = w / 5;
        iris.found = 1, iris.upperLid = iris.centreY - w / 6, iris.lowerLid = iris.centreY + w / 6;
        iris.area = {iris.centreX - iris.radius, iris.centreY - iris.radius, 2 * iris.radius, 2 * iris.radius};
      }
      cache[n].faceId = n + 1;
      // Marks the hand-made irises as ready, together with the photo-size face width they belong
      // to.
      cache[n].catchlightPrepared = 1;
      cache[n].catchlightFaceWidth = face.width;
      r.landmarks = r.face.landmarks = p.data();
      r.landmarkCount = r.face.landmarkCount = FaceLandmarkPoints;
      r.active = r.prepared = 1;
      // Photo-size eye boxes kept for EyeCircles, since the ones in the face record are at
      // analysis size.
      photoBoxes[n][0] = {a.x - w / 2, a.y - w / 2, w, w};
      photoBoxes[n][1] = {c.x - w / 2, c.y - w / 2, w, w};
    }
    library.work = work;
    library.workCount = 2;
    library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache);
    library.cacheCount = 2;
    BeautyConfigState &s = library.config;
    // All the levels can be on together because each eye benchmark calls just its own feature and
    // not the whole sequence.
    s.catchlightLevel = s.mascaraLevel = s.eyeshadowLevel = s.eyelinerLevel = s.eyeCirclesLevel = s.eyeEnhanceLevel = 200;
    s.catchlightType = s.mascaraStyle1 = s.mascaraStyle2 = s.eyeshadowType = s.eyelinerType = 2;
  }
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
  BeautyLibrary library{};
  BeautyFaceWork work[2]{};
  BeautyFaceAnalysis cache[2]{};
  std::vector<VTL_POINT> points[2];
  BeautyRect photoBoxes[2][2];
};

// Built on the first call and shared by the eye benchmarks, so each must leave the pixels as it
// found them.
EyePortrait &eyePortrait() {
  static EyePortrait p;
  return p;
}

template <typename Feature> void runEye(benchmark::State &state, Feature feature) {
  EyePortrait &p = eyePortrait();
  // Taken from the shared portrait on entry, so it relies on the previous benchmark having
  // restored the pixels. That is why the copy back comes after the feature, including after the
  // last iteration.
  const std::vector<std::uint8_t> original = p.pixels;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feature(p));
    state.PauseTiming();
    std::memcpy(p.pixels.data(), original.data(), original.size());
    state.ResumeTiming();
  }
}

void Catchlight(benchmark::State &state) {
  runEye(state, [](EyePortrait &p) { return Beauty_AddCatchlight(&p.library); });
}

void Eyeshadow(benchmark::State &state) {
  runEye(state, [](EyePortrait &p) { return Beauty_ApplyEyeshadow(&p.library); });
}

// The driver's eyeliner step: both templates once, then each face's curves, target and two stamps.
void Eyeliner(benchmark::State &state) {
  runEye(state, [](EyePortrait &p) {
    BeautyEyeTemplate eyes[2] = {};
    // The two templates differ only in the last flag. Preparing and freeing them is part of the
    // timed step.
    Beauty_PrepareEyeTemplate(&p.library, &eyes[0], BeautyTemplates_Eyeliner, 1, false);
    Beauty_PrepareEyeTemplate(&p.library, &eyes[1], BeautyTemplates_Eyeliner, 1, true);
    for (BeautyFaceWork &face : p.work) {
      Beauty_EyelinerCurves(&p.library, &face);
      std::int32_t target = 0;
      Beauty_EyeMakeupTarget(&p.library, face, false, 4, &target);
      // Both templates are stamped on each face at half the target, making four stamps per
      // iteration.
      for (const BeautyEyeTemplate &eye : eyes)
        Beauty_EyeMakeupStage(&p.library, &p.library.bound.region.image, &eye, &face, target >> 1, 200);
    }
    for (BeautyEyeTemplate &eye : eyes)
      Beauty_FreeEyeWorkImages(p.library.allocator, &eye);
    return FaceStatus_Ok;
  });
}

void Mascara(benchmark::State &state) {
  runEye(state, [](EyePortrait &p) { return Beauty_ApplyMascara(&p.library); });
}

// The driver's eye-circles step: the template once, turned and applied under each eye box.
void EyeCircles(benchmark::State &state) {
  // The decoded template is the source for all four turns, so it is freed only after the last box.
  runEye(state, [](EyePortrait &p) {
    BeautyImage t{};
    Beauty_DecodeTemplate(&p.library, BeautyTemplates_EyeCircles, 0, &t);
    for (auto &boxes : p.photoBoxes)
      for (const BeautyRect &box : boxes) {
        std::uint8_t *data = nullptr;
        std::int32_t w = 0, h = 0;
        Beauty_RotateGrayBuffer(p.library.allocator, t.planes[0].data, 150, 100, 0, &data, &w, &h);
        BeautyImage turned{};
        // Only wraps the turned buffer, with its width as the stride. The buffer is freed through
        // data once the stage has used it, so a new one is made for each box.
        turned.format = BeautyFormat_Gray;
        turned.width = std::uint32_t(w), turned.height = std::uint32_t(h);
        turned.planes[0] = {w, data};
        Beauty_EyeCircleStage(&p.library, &turned, &box, 0, 200);
        Beauty_Free(p.library.allocator, data);
      }
    Beauty_ImageFree(p.library.allocator, &t);
    return FaceStatus_Ok;
  });
}

void EyeEnhancement(benchmark::State &state) {
  runEye(state, [](EyePortrait &p) {
    // Takes the analysis-size boxes from the face records, where EyeCircles passes photo-size
    // ones.
    for (const BeautyFaceWork &face : p.work) {
      Beauty_EnhanceEyes(&p.library, &face.face.eyeBox1);
      Beauty_EnhanceEyes(&p.library, &face.face.eyeBox2);
    }
    return FaceStatus_Ok;
  });
}

} // namespace

// Compare the wall time with the goal: the CPU column covers the main thread alone by default.
BENCHMARK(lipstick)->Unit(benchmark::kMillisecond);
BENCHMARK(lipliner)->Unit(benchmark::kMillisecond);
BENCHMARK(lipSharpening)->Unit(benchmark::kMillisecond);
BENCHMARK(teethWhitening)->Unit(benchmark::kMillisecond);
BENCHMARK(blush)->Unit(benchmark::kMillisecond);
BENCHMARK(mouthFeatures)->Unit(benchmark::kMillisecond);

BENCHMARK(Catchlight)->Unit(benchmark::kMillisecond);
BENCHMARK(Eyeshadow)->Unit(benchmark::kMillisecond);
BENCHMARK(Eyeliner)->Unit(benchmark::kMillisecond);
BENCHMARK(Mascara)->Unit(benchmark::kMillisecond);
BENCHMARK(EyeCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(EyeEnhancement)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
