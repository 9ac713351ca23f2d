/*
 * Grades the colour of the skin region into a half-resolution map and judges whether a followed
 * rectangle still resembles its face. The map gives each 2 x 2 block a level from 0 to 2. The
 * pixel test compares a rectangle with the levels and ranges kept in the face node, and the
 * tracked-face check runs it after the size and area tests. With skin enabled, the map must be
 * built before that test. The squaring routine at the end works on plain rectangles alone.
 */
#include "faceengine/detector/skinmap.h"

#include "faceengine/detector/facedetector.h"

namespace {

bool inside(std::int32_t v, std::int32_t low, std::int32_t high) {
  return v >= low && v <= high;
}

} // namespace

void FaceDetector_BuildSkinMap(FaceDetector *detector) {
  const DetectorPlane &working = detector->workingImage;
  const DetectorRegion &region = detector->skinRegion;
  const std::int32_t W = working.width;
  const std::uint8_t *luma = working.data;
  const std::uint8_t *chroma = luma + std::ptrdiff_t(W) * working.height;
  const std::int32_t T = detector->skinStrictness;
  const std::int32_t mapStride = detector->skinMap.width;
  for (std::int32_t j = 0; j < region.height / 2; ++j) {
    const std::uint8_t *lumaRow = luma + std::ptrdiff_t(region.y + 2 * j) * W + region.x;
    const std::uint8_t *pairs = chroma + std::ptrdiff_t(region.y / 2 + j) * W + 2 * (region.x / 2);
    std::uint8_t *out = detector->skinMap.data + std::ptrdiff_t(region.y / 2 + j) * mapStride + region.x / 2;
    for (std::int32_t i = 0; i < region.width / 2; ++i) {
      const std::int32_t Y = lumaRow[2 * i];
      const std::int32_t cb = pairs[2 * i];
      const std::int32_t cr = pairs[2 * i + 1];
      // A line in the Cb/Cr plane, in Q16; strictness T raises both bounds for level 2. Cb 110 and
      // Cr 140 give 594382, which is above 30972 x 14, so level 2 at T = 14, but below 30972 x 25,
      // so level 1 at T = 25.
      const std::int32_t m = 65536 * cr + 10656 * cb - 9752818;
      std::uint8_t level;
      if (m <= 0)
        level = Y >= 241 ? 2 : 0;
      else if (m > 30972 * T && 82831 * cb + 46747 * T - 2213826 < 65536 * cr)
        level = 2;
      else
        level = 1;
      out[i] = level;
    }
  }
}

// Answers whether at least share / 1024 of the pixels match, not how many do. An empty rectangle
// passes. Nothing is clipped here, so the rectangle must lie inside the working image.
std::int32_t FaceDetector_CountSkinPixels(FaceDetector *detector, const FaceNode *node, std::int32_t x,
                                          std::int32_t y, std::int32_t width, std::int32_t height,
                                          std::int32_t share) {
  if (width <= 0 || height <= 0)
    return 1;
  const std::int64_t c0 = node->skinLevelCounts[0], c1 = node->skinLevelCounts[1],
                     c2 = node->skinLevelCounts[2];
  const std::int64_t t = c0 + c1 + c2;
  // The highest level that more than 85% of the node's own samples reached: counts 10, 30 and 60
  // give 1, as 60 is too few but 90 is enough. Without counts it is 0 and the map is not used.
  const std::int32_t required = 100 * c2 > 85 * t ? 2 : 100 * (c1 + c2) > 85 * t ? 1 : 0;
  const DetectorPlane &working = detector->workingImage;
  const std::int32_t W = working.width;
  const std::uint8_t *luma = working.data;
  const std::uint8_t *chroma = luma + std::ptrdiff_t(W) * working.height;
  const bool useMap = detector->imageStats.skinEnabled && required >= 1;
  const bool bright = node->lumaMean >= 181;
  const bool dark = node->lumaMean < 20;
  auto colourMatches = [&](std::int32_t Y, std::int32_t cb, std::int32_t cr) {
    const bool chromaInside = inside(cb, node->cbLow, node->cbHigh) && inside(cr, node->crLow, node->crHigh);
    if (bright)
      return Y > 239 || chromaInside;
    if (dark)
      return inside(Y, node->lumaLow, node->lumaHigh);
    return chromaInside;
  };
  std::int64_t count = 0;
  for (std::int32_t py = y; py < y + height; ++py) {
    for (std::int32_t px = x; px < x + width; ++px) {
      const std::int32_t Y = luma[std::ptrdiff_t(py) * W + px];
      const std::int32_t column = (x >> 1) + ((px - x) >> 1);
      const std::uint8_t *pair = chroma + std::ptrdiff_t(py >> 1) * W + 2 * column;
      bool counts;
      if (useMap) {
        const std::int32_t level =
            detector->skinMap.data[std::ptrdiff_t(py >> 1) * detector->skinMap.width + column];
        counts = level >= required;
        if (counts && node->colourCheck)
          counts = colourMatches(Y, pair[0], pair[1]);
        else if (counts && dark)
          counts = inside(Y, node->lumaLow, node->lumaHigh);
      } else if (node->colourCheck) {
        counts = colourMatches(Y, pair[0], pair[1]);
      } else {
        counts = inside(Y, node->lumaLow, node->lumaHigh);
      }
      count += counts ? 1 : 0;
    }
  }
  const std::int64_t n = std::int64_t(width) * height;
  // For a 40 x 40 rectangle, share 179 asks for 279 matches and 358 for 559.
  return count >= ((std::int64_t(share) * n) >> 10) ? 1 : 0;
}

std::int32_t FaceDetector_CheckTrackedFace(FaceDetector *detector, const FaceNode *node) {
  const std::int64_t w = node->trackRect.width, h = node->trackRect.height;
  const std::int64_t shorter = w < h ? w : h, longer = w < h ? h : w;
  if (shorter < detector->minFaceSize / 2 || longer > std::int64_t(detector->maxFaceSize) * 3 / 2 ||
      longer >= shorter * 25 / 10)
    return 0;
  const std::int64_t a = w * h, A = node->startArea;
  // A start area of 1600 accepts 800 to 3200, or 400 to 6400 when the node's colour is checked as
  // well.
  if (!node->colourCheck ? !(2 * a >= A && 2 * A >= a) : !(4 * a >= A && 4 * A >= a))
    return 0;
  std::int32_t share = 179;
  // Above 483 (22 x 22 is 484) the area must also stay within a factor of three of the last raw
  // rectangle's, and the share of matching pixels doubles.
  if (A > 483) {
    const std::int64_t s = std::int64_t(node->lastRawRect.width) * node->lastRawRect.height;
    if (!(3 * a >= s && 3 * s >= a))
      return 0;
    share = 358;
  }
  if (!FaceDetector_CountSkinPixels(detector, node, node->trackRect.x, node->trackRect.y,
                                    node->trackRect.width, node->trackRect.height, share))
    return 0;
  if (!node->colourCheck && node->missedFrames >= 21)
    return 0;
  // A rectangle that reaches nearly the full image width or height must also be bright enough and
  // have fewer than 4 missed frames.
  if (w < detector->workingImage.width - 1 && h < detector->workingImage.height - 1)
    return 1;
  return node->lumaMean > 19 && node->missedFrames < 4 ? 1 : 0;
}

// Centres a square on the rectangle, its side the mean of width and height, and shrinks it at a
// border instead of moving it. A 30 x 20 rectangle at (10, 10) in a 100 x 100 image has mean 25
// and e = 12, giving side 25 at (13, 8).
void FaceDetector_SquareAroundRect(std::int32_t imageWidth, std::int32_t imageHeight,
                                   const DetectorRegion *rect, DetectorRegion *square) {
  const std::int32_t W = imageWidth, H = imageHeight;
  std::int32_t e = (rect->width + rect->height) >> 2;
  std::int32_t cx = rect->x + rect->width / 2;
  std::int32_t cy = rect->y + rect->height / 2;
  cx = cx < 0 ? 0 : cx > W - 2 ? W - 2 : cx;
  cy = cy < 0 ? 0 : cy > H - 2 ? H - 2 : cy;
  if (cx - e < 0)
    e = cx < e ? cx : e;
  if (cy - e < 0 && cy < e)
    e = cy;
  std::int32_t side;
  // Keeps the parity of the mean side. An odd square reaches one pixel further right and down than
  // an even one of the same e, hence its tighter bounds below.
  if ((((rect->width + rect->height) >> 1) & 1) == 0) {
    if (cx + e >= W && W - cx - 1 < e)
      e = W - cx - 1;
    if (cy + e >= H && H - cy - 1 < e)
      e = H - cy - 1;
    e = e < 0 ? 0 : e;
    side = 2 * e;
  } else {
    if (cx + e >= W - 1 && W - 2 - cx < e)
      e = W - 2 - cx;
    if (cy + e >= H - 1 && H - 2 - cy < e)
      e = H - 2 - cy;
    e = e < 0 ? 0 : e;
    side = 2 * e + 1;
  }
  *square = DetectorRegion{cx - e, cy - e, side, side};
}
