/*
 * Chooses retouching levels per face and writes them into byte-packed configurations. The
 * engine-level entry point turns the caller's faces into records, classifies those not yet
 * analysed, clips their rectangles and calls through the library's operations table. The
 * library-level function writes defaults for the whole list first, then lets recommendFace
 * overwrite the levels face by face. There, the face's class picks a base set, and landmarks, a
 * forest vote and measured skin texture refine it. The cached applicable-feature bits can then
 * zero levels, so masking has to come after the refinements.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/faceanalysis.h"
#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/facegeometry.h"
#include "faceengine/engine/facelists.h"
#include "faceengine/engine/recommendationtables.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/kit/regionimage.h"

namespace {

// Positions in a flattened x, y list of landmarks: half the number is the point, an even number
// means x and an odd one y. So 96 is the x of point 48 and 95 the y of point 47. The order must
// match the feature numbers stored in the forest's nodes.
const std::int32_t kFeatureIndices[BeautyForestFeatures] = {
    96, 98, 100, 94, 102, 104, 18, 38, 48, 12, 36, 14, 116, 54, 118, 40, 22, 95, 46, 16, 4, 20, 50, 8};
// Landmarks 12 to 17 outline the first eye and 18 to 23 the second; these are the sequences in
// which eyeOpenness has them checked.
const std::int32_t kFirstEyeOrder[6] = {12, 17, 16, 15, 14, 13};
const std::int32_t kSecondEyeOrder[6] = {21, 20, 19, 18, 23, 22};

void setRgb(BeautyConfig *c, std::uint32_t offset, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  c->bytes[offset] = r;
  c->bytes[offset + 1] = g;
  c->bytes[offset + 2] = b;
}

// Sets types and colours that the levels do not cover. writeLevels later replaces the smoothing
// type and both toning words, while the colours and the catchlight word stay as written here.
void writeDefault(BeautyConfig *c) {
  Beauty_ConfigAllBlocks(c);
  Beauty_SetConfigWord(c, BeautyBlock_Smoothing + 8, 1);
  Beauty_SetConfigWord(c, BeautyBlock_Smoothing + 12, 1);
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 8, 1);
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 12, 1);
  setRgb(c, BeautyBlock_Toning + 16, 254, 140, 107);
  Beauty_SetConfigWord(c, BeautyBlock_Catchlight + 8, 1);
  setRgb(c, BeautyBlock_Blush + 5, 254, 140, 107);
  for (int i = 0; i < 3; ++i)
    setRgb(c, BeautyBlock_Eyeshadow + 6 + 3 * i, 254, 107, 140);
  setRgb(c, BeautyBlock_Lipstick + 6, 254, 107, 140);
  setRgb(c, BeautyBlock_Lipliner + 6, 254, 140, 107);
}

// The levels a face gets, by feature.
struct Levels {
  // These starting values stand for a face whose class is not 1, 2 or 4; recommendFace changes
  // only what differs for those classes.
  std::int32_t eyeEnhance = 100, deflash = 0, eyeCircles = 120, blemish = 96;
  std::int32_t smooth = 56, smoothType = 1;
  std::int32_t toning = 0, toningType = 1, toningMode = 2;
  std::int32_t slim = 0, teeth = 0, eyeEnlarge = 0;
};

// A level is one byte at offset 4 of its block, so it must lie in 0..255 or the cast cuts it;
// types and modes are whole words from offset 8.
void writeLevels(const Levels &l, BeautyConfig *c) {
  c->bytes[BeautyBlock_EyeEnhance + 4] = static_cast<std::uint8_t>(l.eyeEnhance);
  c->bytes[BeautyBlock_Deflash + 4] = static_cast<std::uint8_t>(l.deflash);
  c->bytes[BeautyBlock_EyeCircles + 4] = static_cast<std::uint8_t>(l.eyeCircles);
  c->bytes[BeautyBlock_Blemish + 4] = static_cast<std::uint8_t>(l.blemish);
  c->bytes[BeautyBlock_Smoothing + 4] = static_cast<std::uint8_t>(l.smooth);
  Beauty_SetConfigWord(c, BeautyBlock_Smoothing + 8, static_cast<std::uint32_t>(l.smoothType));
  c->bytes[BeautyBlock_Toning + 4] = static_cast<std::uint8_t>(l.toning);
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 8, static_cast<std::uint32_t>(l.toningType));
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 12, static_cast<std::uint32_t>(l.toningMode));
  c->bytes[BeautyBlock_Slimming + 4] = static_cast<std::uint8_t>(l.slim);
  c->bytes[BeautyBlock_Teeth + 4] = static_cast<std::uint8_t>(l.teeth);
  c->bytes[BeautyBlock_EyeEnlarge + 4] = static_cast<std::uint8_t>(l.eyeEnlarge);
}

// Zeroes the level of a feature whose bit is clear. Types and modes are left alone, since a zero
// level sits beside a still valid type.
void maskLevels(Levels &l, std::uint32_t applicable) {
  auto keep = [applicable](std::uint32_t bit, std::int32_t &level) {
    if ((applicable & bit) == 0)
      level = 0;
  };
  keep(BeautyFeature_SkinSmoothing, l.smooth);
  keep(BeautyFeature_EyeEnhancement, l.eyeEnhance);
  keep(BeautyFeature_TeethWhitening, l.teeth);
  keep(BeautyFeature_SkinToning, l.toning);
  keep(BeautyFeature_EyeEnlargement, l.eyeEnlarge);
  keep(BeautyFeature_Deflash, l.deflash);
  keep(BeautyFeature_FaceSlimming, l.slim);
  keep(BeautyFeature_EyeCircles, l.eyeCircles);
  keep(BeautyFeature_BlemishRemoval, l.blemish);
}

// Returns a pointer into the library's own array, good only until that cache is replaced or freed.
// Null means no cache or no record with this id; if an id occurs twice, the first record wins.
const BeautyFaceCacheRecord *cacheRecord(const BeautyLibrary *library, std::int32_t id) {
  if (!library->cache)
    return nullptr;
  for (std::int32_t i = 0; i < library->cacheCount; ++i) {
    if (library->cache[i].faceId == id)
      return &library->cache[i];
  }
  return nullptr;
}

// The squares are formed and added in 64 bits, because a difference of 50000 pixels already
// squares to 2500000000, beyond a signed 32-bit value.
std::int32_t distance(const BeautyPoint &a, const BeautyPoint &b) {
  const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
  return static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}

BeautyPoint boxCentre(const BeautyRect &r) {
  return {r.x + (r.width >> 1), r.y + (r.height >> 1)};
}

// The summed leaf votes of the face-shape forest over the face's upright landmarks; -1 when the
// vector cannot be made.
std::int64_t faceShapeVote(BeautyLibrary *library, const BeautyFace &face, std::int32_t reference) {
  BeautyPoint *points = nullptr;
  if (Beauty_ScaleFaceLandmarks(library->allocator, reference, &face, &points) != FaceStatus_Ok)
    return -1;
  // The distance between the eye centres is the unit for the forest's features. Zero would divide
  // by zero below, so the vector is given up and the points are released first.
  const std::int32_t d = distance(boxCentre(face.eyeBox1), boxCentre(face.eyeBox2));
  if (d == 0) {
    Beauty_Free(library->allocator, points);
    return -1;
  }
  // The minimum runs over all 62 landmarks, not just those used as features, so the offsets taken
  // from it are not negative.
  std::int32_t minX = points[0].x, minY = points[0].y;
  for (int i = 1; i < 62; ++i) {
    minX = std::min(minX, points[i].x);
    minY = std::min(minY, points[i].y);
  }
  // Offsets are expressed in eye distances with 20 fractional bits, which makes the vote
  // independent of face size. With d = 64 the scale is 16384, and a point 32 pixels right of the
  // leftmost landmark becomes 524288, half an eye distance.
  const std::int64_t scale = (1 << 20) / d;
  std::int64_t vector[BeautyForestFeatures];
  for (int i = 0; i < BeautyForestFeatures; ++i) {
    const BeautyPoint &p = points[kFeatureIndices[i] / 2];
    vector[i] = ((kFeatureIndices[i] & 1) == 0 ? p.x - minX : p.y - minY) * scale;
  }
  Beauty_Free(library->allocator, points);
  std::int64_t sum = 0;
  // Trees lie one after another in a single node array, and the start table needs one entry more
  // than there are trees to give the last its size. Child numbers count from the tree's own start.
  for (int t = 0; t < BeautyForestTrees; ++t) {
    const BeautyForestNode *tree = Beauty_FaceShapeForest + Beauty_FaceShapeTreeStarts[t];
    const std::int32_t size = Beauty_FaceShapeTreeStarts[t + 1] - Beauty_FaceShapeTreeStarts[t];
    std::int32_t at = 0;
    // A negative feature marks a leaf. The step limit ends the walk even if the child links formed
    // a loop.
    for (std::int32_t steps = 0; steps < size && tree[at].feature >= 0; ++steps) {
      const std::int32_t next =
          vector[tree[at].feature] < tree[at].threshold ? tree[at].below : tree[at].atOrAbove;
      // A child outside the tree ends the walk, and the value of the node reached so far is
      // counted.
      if (next < 0 || next >= size)
        break;
      at = next;
    }
    sum += tree[at].value;
  }
  return sum;
}

// The eye-openness ratio 0..1024 of an upright face, or -1 when its landmarks do not allow one; -2 when
// the landmarks cannot be made upright.
std::int32_t eyeOpenness(BeautyLibrary *library, const BeautyFace &face, std::int32_t width,
                         std::int32_t height) {
  BeautyPoint *p = nullptr;
  if (Beauty_ScaleFaceLandmarks(library->allocator, face.rect.width, &face, &p) != FaceStatus_Ok)
    return -2;
  std::int32_t ratio = -1;
  // The bounds test uses the landmarks in photo coordinates, while the order tests need the
  // upright copy, where left, right and below have their plain meaning.
  bool ordered = Beauty_LandmarksInsideImage(face.landmarks, face.landmarkCount, width, height) &&
                 Beauty_CheckLandmarkOrder(p, kFirstEyeOrder) &&
                 Beauty_CheckLandmarkOrder(p, kSecondEyeOrder);
  // y grows downwards, so the largest y is the lowest eye point; points 32 to 43 must lie beneath
  // it.
  std::int32_t lowestEye = p[12].y;
  for (int i = 12; i <= 23; ++i)
    lowestEye = std::max(lowestEye, p[i].y);
  // The first eye has to lie wholly left of point 18, and the second wholly right of point 12. One
  // failure leaves the ratio at -1.
  for (int i = 12; i <= 17 && ordered; ++i)
    ordered = p[i].x < p[18].x;
  for (int i = 19; i <= 23 && ordered; ++i)
    ordered = p[i].x > p[12].x;
  for (int i = 32; i <= 43 && ordered; ++i)
    ordered = lowestEye < p[i].y;
  // Points 12 and 15, and 18 and 21, are the ends of the eyes. Their distance is the divisor, so a
  // zero width gives no ratio.
  const std::int32_t corners1 = distance(p[15], p[12]), corners2 = distance(p[18], p[21]);
  if (ordered && corners1 != 0 && corners2 != 0) {
    // Two lid gaps are added and divided by the eye's width in 1/1024 units. Gaps of 10 and 10 on
    // a width of 40 give 20 * 1024 / 40 = 512; the two eyes are then averaged.
    const std::int64_t first =
        static_cast<std::int64_t>(distance(p[16], p[14]) + distance(p[17], p[13])) * 1024 / corners1;
    const std::int64_t second =
        static_cast<std::int64_t>(distance(p[19], p[23]) + distance(p[20], p[22])) * 1024 / corners2;
    ratio = static_cast<std::int32_t>(std::clamp<std::int64_t>((first + second) / 2, 0, 1024));
  }
  Beauty_Free(library->allocator, p);
  return ratio;
}

// Widens a rectangle to even columns for format families 2 and 3, and to even rows as well for 3.
// The far edge is taken before the origin moves, so the old area stays covered: x 5, width 4
// becomes x 4, width 6. The result can reach past the image, so callers clamp it afterwards.
void alignToFamily(BeautyRect &r, BeautyPixelFormat format) {
  const std::uint32_t family = format >> 28;
  if (family == 2 || family == 3) {
    const std::int32_t right = r.x + r.width;
    r.x &= ~1;
    r.width = ((right - r.x) + 1) & ~1;
  }
  if (family == 3) {
    const std::int32_t bottom = r.y + r.height;
    r.y &= ~1;
    r.height = ((bottom - r.y) + 1) & ~1;
  }
}

// Both edges are clamped separately, so a rectangle entirely outside ends with zero width or
// height instead of a shifted area.
void clampTo(BeautyRect &r, std::int32_t width, std::int32_t height) {
  const std::int32_t x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
  const std::int32_t x1 = std::clamp(r.x + r.width, 0, width), y1 = std::clamp(r.y + r.height, 0, height);
  r = {x0, y0, x1 - x0, y1 - y0};
}

// The skin's fine texture in the face as a level 50..150; 0 or an error status.
FaceEngineStatus textureLevel(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face,
                              std::int32_t *level) {
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  const BeautyRect &f = face.rect;
  if (!Beauty_ImageIsValid(image) || f.width <= 0 || f.height <= 0 || f.x < 0 || f.y < 0 ||
      f.x + f.width > w || f.y + f.height > h)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  // Cuts a margin of a quarter of the longer side from all four edges: a 400 by 400 face leaves
  // its central 200 by 200. A 100 by 300 face gives a width of -50, which the size test below
  // turns into NothingFound.
  const std::int32_t q = std::max(f.width, f.height) / 2;
  BeautyRect crop = {f.x + q / 2, f.y + q / 2, f.width - q, f.height - q};
  alignToFamily(crop, image->format);
  clampTo(crop, w, h);
  if (crop.width < 2 || crop.height < 2)
    return FaceStatus_NothingFound;
  // The crop is brought to 200 pixels on its longer side so that the filter sizes and thresholds
  // below mean the same for any face. A 200 by 250 crop becomes 160 by 200; the shorter side is at
  // least 2 and rounded up to even where the format family needs it.
  std::int32_t tw = 200, th = 200;
  const std::uint32_t family = image->format >> 28;
  if (crop.height > crop.width) {
    tw = std::max(2, crop.width * 200 / crop.height);
    if (family == 2 || family == 3)
      tw = (tw + 1) & ~1;
  } else {
    th = std::max(2, crop.height * 200 / crop.width);
    if (family == 3)
      th = (th + 1) & ~1;
  }
  BeautyImage colour{}, gray{}, filtered{};
  FaceEngineStatus status = Beauty_ImageAlloc(allocator, &colour, static_cast<std::uint32_t>(tw),
                                              static_cast<std::uint32_t>(th), image->format);
  if (status == FaceStatus_Ok) {
    BeautyRegionImage source{};
    source.image = *image;
    status = Beauty_ScaleRegionToImage(&source, &crop, &colour);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(allocator, &gray, colour.width, colour.height);
  if (status == FaceStatus_Ok)
    Beauty_ExtractPlaneRegion(&colour, 0, nullptr, &gray);
  // The colour copy is finished with once its first plane is extracted, so it is released here
  // whether or not the steps above succeeded.
  Beauty_ImageFree(allocator, &colour);
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(allocator, &filtered, gray.width, gray.height);
  // The copies and loops below treat a gray plane as one run of width times height bytes, so its
  // rows must follow each other without padding.
  const std::size_t pixels = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
  if (status == FaceStatus_Ok) {
    std::memcpy(filtered.planes[0].data, gray.planes[0].data, pixels);
    status = Beauty_BoxFilter(allocator, &filtered, nullptr, 21);
  }
  if (status == FaceStatus_Ok) {
    // The difference from the blurred copy removes slow shading and keeps fine detail. The second,
    // smaller filter then averages that detail over its neighbourhood.
    std::uint8_t *g = gray.planes[0].data, *d = filtered.planes[0].data;
    for (std::size_t i = 0; i < pixels; ++i)
      d[i] = static_cast<std::uint8_t>(std::abs(static_cast<int>(g[i]) - static_cast<int>(d[i])));
    status = Beauty_BoxFilter(allocator, &filtered, nullptr, 7);
  }
  Beauty_ImageFree(allocator, &gray);
  if (status == FaceStatus_Ok) {
    // Factors in 1/1024 from crop pixels to the reduced image. For a crop 400 wide, sx is 512, so
    // an eye 100 pixels into the crop starts at 50, or 39 with the 11-pixel margin.
    const std::int32_t sx = tw * 1024 / crop.width, sy = th * 1024 / crop.height;
    for (const BeautyRect *eye : {&face.eyeBox1, &face.eyeBox2}) {
      // An eye box without area marks no eye and blanks nothing.
      if (eye->width == 0 || eye->height == 0)
        continue;
      BeautyRect r = {Beauty_ScaleQ10(eye->x - crop.x, sx) - 11, Beauty_ScaleQ10(eye->y - crop.y, sy) - 11,
                      Beauty_ScaleQ10(eye->width, sx) + 22, Beauty_ScaleQ10(eye->height, sy) + 22};
      // Aligning may push the padded box over the border, hence the clamp before filling. Zeroed
      // pixels fall under the lower bound of 3 and add nothing to the sum, though they still count
      // in the total.
      alignToFamily(r, image->format);
      clampTo(r, tw, th);
      if (r.width > 0 && r.height > 0)
        Beauty_FillRect(&r, &filtered, 0);
    }
    std::int64_t sum = 0;
    const std::uint8_t *d = filtered.planes[0].data;
    // Only detail of 3 to 17 counts, as 0 to 14. Weaker values are ignored, and so are stronger
    // ones, which would otherwise let hard edges dominate.
    for (std::size_t i = 0; i < pixels; ++i)
      sum += d[i] >= 3 && d[i] <= 17 ? d[i] - 3 : 0;
    const std::int64_t u = static_cast<std::int64_t>(pixels);
    // Subtracts 0.73 from the mean, multiplies by 150 and drops the fraction, all scaled by u to
    // stay in integers. Results of 50 or less give level 50, those above 200 give 150, with a
    // straight line between. A mean of 1.73 gives 150, hence 50 + 100 * 100 / 150 = 116.
    const std::int64_t t = sum - 73 * u / 100;
    std::int64_t z = std::max<std::int64_t>(t, 0) * 150;
    z = std::min(z - z % u, 255 * u);
    if (z <= 50 * u)
      *level = 50;
    else if (z > 200 * u)
      *level = 150;
    else
      *level = static_cast<std::int32_t>(50 + (z - 50 * u) * 100 / (150 * u));
  }
  Beauty_ImageFree(allocator, &filtered);
  return status;
}

// One face's recommendation into its configuration; the face's status.
FaceEngineStatus recommendFace(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face,
                               BeautyConfig *config) {
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  // Without a cache record no feature counts as applicable, so masking would zero all the levels.
  const BeautyFaceCacheRecord *cached = cacheRecord(library, face.id);
  std::uint32_t applicable = cached ? cached->applicableFeatures : 0;

  // Rebuilds the working-image size: the longer side at most 1024, never enlarged, both sides
  // even. A 4000 by 3000 photo gives 1024 by 768 and factors of 262.
  const std::int32_t m = std::min(std::max(w, h), 1024);
  std::int32_t ww = m, wh = m;
  if (h < w)
    wh = static_cast<std::int32_t>(static_cast<std::int64_t>(h) * m / w);
  else
    ww = static_cast<std::int32_t>(static_cast<std::int64_t>(w) * m / h);
  ww &= ~1;
  wh &= ~1;
  const std::int32_t fx = ww * 1024 / w, fy = wh * 1024 / h, longer = std::max(ww, wh);
  BeautyFace scaled = face;
  Beauty_ScaleFace(&face, &scaled, fx, fy);
  // Small means under a sixteenth of the working image's longer side, 64 pixels at 1024. Option
  // bit 2 switches this test off.
  const bool small = std::max(scaled.rect.width, scaled.rect.height) < ((longer * 64) >> 10) &&
                     (library->config.options & 2) == 0;
  const bool unusable =
      small || !Beauty_IntersectRects(&scaled.rect, &scaled.eyeBox1, &scaled.eyeBox2, ww, wh);
  auto eyeTooSmall = [](const BeautyRect &r) { return r.width < 16 || r.height < 16; };
  const bool eyesMissing = face.eyeBox1.width == 0 || face.eyeBox2.width == 0;
  // Eyes that are absent or below 16 working pixels either way rule out these features; an
  // unusable face loses them too, and the two bits below as well.
  if (eyesMissing || eyeTooSmall(scaled.eyeBox1) || eyeTooSmall(scaled.eyeBox2) || unusable)
    applicable &= ~(0x2u | 0x10u | 0x40u | 0x80u | 0x100u | 0x200u | 0x8000u | 0x10000u);
  if (unusable)
    applicable &= ~(0x1u | 0x8u);

  const std::int32_t cls = face.classEntry[1];
  Levels l;
  if (cls == 2) {
    l.blemish = 190;
    l.smooth = 90;
    l.smoothType = 3;
    l.toning = 36;
    l.slim = 25;
  } else if (cls == 1) {
    l.eyeEnhance = 150;
    l.toning = 36;
    l.slim = 35;
  } else if (cls == 4) {
    l.teeth = 50;
  }

  // A strong vote replaces the class's slimming level. A vector that could not be made returns -1
  // and is compared like any other vote. The cached face size is preferred as the landmark scale,
  // with the rectangle's width as fallback.
  if ((cls == 1 || cls == 2) && face.landmarks && face.eyeBox1.width != 0 && face.eyeBox2.width != 0) {
    const std::int32_t reference = cached && cached->faceSize != 0 ? cached->faceSize : face.rect.width;
    if (faceShapeVote(library, face, reference) > BeautyForestSlimmingVote)
      l.slim = 68;
  }

  // Tested in photo pixels, apart from the working-image test above; it also decides below whether
  // a missing texture is an error.
  const bool placed = Beauty_IntersectRects(&face.rect, &face.eyeBox1, &face.eyeBox2, w, h) != 0;
  if (placed) {
    // -2 gives a fixed level and -1 leaves enlargement at 0. Otherwise the ratio indexes a table
    // directly, so the tables need 1025 entries for 0..1024.
    const std::int32_t ratio = eyeOpenness(library, face, w, h);
    if (ratio == -2)
      l.eyeEnlarge = 30;
    else if (ratio >= 0 && cls == 2)
      l.eyeEnlarge = Beauty_EyeTable2[ratio] / 2;
    else if (ratio >= 0 && cls == 1)
      l.eyeEnlarge = Beauty_EyeTable1[ratio] / 2;
  }

  std::int32_t texture = 0;
  FaceEngineStatus status = textureLevel(library, image, face, &texture);
  if (status == FaceStatus_Ok) {
    // Class 2 takes the measured level whole, classes 1 and 4 half of it, so 116 becomes 58. Other
    // classes keep their preset.
    if (cls == 2)
      l.smooth = texture;
    else if (cls == 1 || cls == 4)
      l.smooth = texture / 2;
  }
  // A crop too small to measure is no failure if the face and eyes lie in the photo; smoothing
  // then keeps its preset.
  if (status == FaceStatus_NothingFound)
    status = placed ? FaceStatus_Ok : FaceStatus_NothingFound;

  // The applicable bits count only once face analysis has been used on this library; before that
  // the levels pass unmasked.
  if ((library->usageBits & BeautyUsage_FaceAnalysis) != 0)
    maskLevels(l, applicable);
  // A face that failed gets no recommended retouching rather than a half-made one.
  if (status != FaceStatus_Ok)
    l = Levels{0, 0, 0, 0, 0, l.smoothType, 0, l.toningType, l.toningMode, 0, 0, 0};
  writeLevels(l, config);
  return status;
}

} // namespace

FaceEngineStatus Beauty_GetRecommendedConfigurations(BeautyLibrary *library, const BeautyImage *image,
                                                     const BeautyFace *faces, std::int32_t count,
                                                     BeautyConfig *configurations) {
  if (!library)
    return FaceStatus_BadArgument;
  // Recorded before the remaining arguments are checked, so a rejected call is counted as well.
  library->usageBits |= BeautyUsage_Recommendations;
  if (!faces || count <= 0 || count > FaceEngineMaxFaces || !configurations || !image || image->width == 0 ||
      image->height == 0)
    return FaceStatus_BadArgument;
  // The whole list gets defaults before any face is examined, because writeLevels fills in only
  // part of a configuration.
  for (std::int32_t i = 0; i < count; ++i)
    writeDefault(&configurations[i]);
  FaceEngineStatus last = FaceStatus_Ok;
  bool anySucceeded = false;
  for (std::int32_t i = 0; i < count; ++i) {
    last = recommendFace(library, image, faces[i], &configurations[i]);
    anySucceeded = anySucceeded || last == FaceStatus_Ok;
  }
  // One face at the photo's edge does not take the recommendations of the others away.
  return anySucceeded ? FaceStatus_Ok : last;
}

FaceEngineStatus GetRecommendedConfigurations(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                              std::int32_t count, FaceBeautyConfig *configurations) {
  if (!engine || !image || !faces || !configurations || image->width < 64 || image->height < 64 ||
      count < 0 || count > FaceEngineMaxFaces)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_Recommendations;
  if (count == 0)
    return FaceStatus_Ok;
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  // Has to precede the building of the records, which take their data from these faces.
  for (std::int32_t i = 0; i < count; ++i)
    FaceEngine_CopyKeyPointsToLandmarks(faces[i]);
  BeautyFace *records = FaceEngine_BuildBeautyFaces(engine->allocator, faces, count, w, h);
  const std::uint32_t bytes = FaceEngine_ArraySize(count, sizeof(BeautyConfig));
  auto *configs = static_cast<BeautyConfig *>(Beauty_Alloc(engine->allocator, bytes));
  if (!records || !configs) {
    Beauty_Free(engine->allocator, records);
    Beauty_Free(engine->allocator, configs);
    return FaceStatus_OutOfMemory;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // A face that has not been analysed gets its blocks now, with count 0 (class entry at index 0), and
    // is classified alone; failures leave it at class 0.
    if (faces[i].landmarkCount == 0 && FaceEngine_AllocateBlocks(engine->allocator, faces[i])) {
      if (Beauty_ImageIsValid(image))
        FaceEngine_ClassifyFaces(engine, image, &faces[i], 1);
      // The records were built before these blocks existed, so the pointer and the class entry are
      // copied over by hand. The blocks still belong to the face and outlive the records.
      records[i].landmarks = faces[i].landmarks;
      records[i].classEntry[0] = faces[i].landmarks[0].x;
      records[i].classEntry[1] = faces[i].landmarks[0].y;
    }
    // Boxes made from eyes often cross the photo's edge; the part inside is the face.
    BeautyRect &r = records[i].rect;
    // In a photo 640 wide, x -20 with width 100 becomes x 0 with width 80. The origin stops at w -
    // 1, so it stays a valid pixel; a face wholly to the left ends with width 0, which
    // textureLevel rejects.
    const std::int32_t x0 = std::clamp(r.x, 0, w - 1), y0 = std::clamp(r.y, 0, h - 1);
    r = {x0, y0, std::clamp(r.x + r.width, x0, w) - x0, std::clamp(r.y + r.height, y0, h) - y0};
  }
  const FaceEngineStatus status = engine->library->operations->getRecommendedConfigurations(
      engine->library, image, records, count, configs);
  // The caller's configurations are written only on success; after a failure they hold what they
  // held before.
  if (status == FaceStatus_Ok) {
    for (std::int32_t i = 0; i < count; ++i)
      Beauty_FaceConfigFromConfig(&configs[i], &configurations[i]);
  }
  Beauty_Free(engine->allocator, records);
  Beauty_Free(engine->allocator, configs);
  return status;
}
