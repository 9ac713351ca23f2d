/*
 * Describes the skin colour of one face as a box along the main axes of its colour spread, and
 * tests colours against it. Building a model takes the mean and covariance over a rectangle of the
 * library's working image, turns the covariance into axes, and limits two of them at a percentile
 * of the distances found in that rectangle. Means, axes, eigenvalues and bounds are fixed-point
 * numbers in 128ths, and the functions rely on that shared scale. Helpers for the skin level,
 * grey-map dilation and resizing, the mouth box and packed byte offsets stand apart from the
 * model.
 */
#include "faceengine/skin/facecolourmodel.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/symmetriceigen.h"

namespace {

bool hasStatisticsPath(BeautyPixelFormat f) {
  switch (f) {
  case BeautyFormat_Packed3:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
    return true;
  default:
    return false;
  }
}

// Stricter than the statistics check: Packed3 and YCbYCrAlt pass the mean and covariance step but
// are refused when a bound is measured.
bool hasBoundPath(BeautyPixelFormat f) {
  return f == BeautyFormat_Planar444 || f == BeautyFormat_YCbYCr || f == BeautyFormat_CbYCrY ||
         f == BeautyFormat_Planar422 || f == BeautyFormat_SemiPlanar420 || f == BeautyFormat_Planar420;
}

// The sums are taken in 64 bits, so a large x plus width cannot wrap and pass the test. Empty
// rectangles are refused, which protects the divisions by the pixel count. Only plane 0 is checked
// for data.
bool rectFits(const BeautyImage &image, const BeautyRect *r) {
  return r && r->x >= 0 && r->y >= 0 && r->width > 0 && r->height > 0 &&
         std::uint64_t(r->x) + std::uint64_t(r->width) <= image.width &&
         std::uint64_t(r->y) + std::uint64_t(r->height) <= image.height && image.planes[0].data;
}

// Length of the sample's offset from the mean along axis k, in 128ths. Axis k is column k of the
// row-major matrix, hence the indexes k, 3 + k and 6 + k. A luma 10 above the mean with an axis of
// (77, 0, 0) gives 1280 * 77 >> 7 = 770, about 6.
std::int32_t axisDistance(const std::int32_t axes[9], const std::int32_t mean[3], std::int32_t k,
                          const BeautySkinSample &s) {
  const std::int32_t d = ((s.y * 128 - mean[0]) * axes[k] >> 7) +
                         ((s.cb * 128 - mean[1]) * axes[3 + k] >> 7) +
                         ((s.cr * 128 - mean[2]) * axes[6 + k] >> 7);
  return std::abs(d);
}

// Percent cosine and sine of 5k degrees, rounded half up; only their magnitudes are read.
const std::int8_t PercentCos[73] = {
    100, 100, 98,  97,  94,  91,  87,  82,  77,  71,  64,  57,  50,  42,  34,  26,  17,   9,    0,
    -9,  -17, -26, -34, -42, -50, -57, -64, -71, -77, -82, -87, -91, -94, -97, -98, -100, -100, -100,
    -98, -97, -94, -91, -87, -82, -77, -71, -64, -57, -50, -42, -34, -26, -17, -9,  0,    9,    17,
    26,  34,  42,  50,  57,  64,  71,  77,  82,  87,  91,  94,  97,  98,  100, 100};

// Adding 72 before taking off the 18 steps of 90 degrees keeps the index from going negative: k =
// 18 reads entry 0, which is 100.
std::int32_t percentSin(std::int32_t k) {
  // sin(5k) = cos(5k - 90).
  return PercentCos[(k + 72 - 18) % 72];
}

} // namespace

// The four fields follow from one level and have to change together. Level 15 gives 464580 and
// -1512621; boundary2 turns positive from level 48 on.
void Beauty_SetSkinChromaLevel(BeautyLibrary *library, std::int32_t level) {
  library->skin.chromaLevel = level;
  library->skinTexture = level;
  library->skin.boundary1 = level * 30972;
  library->skin.boundary2 = level * 46747 - 2213826;
}

// Reads one pixel as Y, Cb, Cr without a bounds check, so callers must have checked the position.
// Both pixels of a pair get the same chroma in each layout, also where chroma has full resolution.
// An unknown format returns false and leaves out untouched.
bool Beauty_SampleWorkingPixel(const BeautyImage *image, std::uint32_t x, std::uint32_t y,
                               BeautySkinSample *out) {
  const BeautyPlane &p0 = image->planes[0];
  const std::uint8_t *row = p0.data + std::size_t(y) * std::size_t(p0.stride);
  const std::uint32_t even = x & ~1u;
  switch (image->format) {
  case BeautyFormat_Packed3:
    *out = {row[x * 3], row[even * 3 + 1], row[even * 3 + 2]};
    return true;
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt: {
    // Four bytes hold two pixels, so x >> 1 picks the group and x & 1 the luma within it.
    const std::uint8_t *g = row + (x >> 1) * 4;
    if (image->format == BeautyFormat_YCbYCr)
      *out = {g[(x & 1) * 2], g[1], g[3]};
    else if (image->format == BeautyFormat_CbYCrY)
      *out = {g[1 + (x & 1) * 2], g[0], g[2]};
    else
      *out = {g[(x & 1) * 2], g[3], g[1]};
    return true;
  }
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420: {
    // The full-resolution layout reads chroma at the even column, to match the layouts that store
    // one sample per pair.
    const std::uint32_t cx = image->format == BeautyFormat_Planar444 ? even : x >> 1;
    const std::uint32_t cy = image->format == BeautyFormat_Planar420 ? y >> 1 : y;
    const BeautyPlane &p1 = image->planes[1], &p2 = image->planes[2];
    *out = {row[x], p1.data[std::size_t(cy) * std::size_t(p1.stride) + cx],
            p2.data[std::size_t(cy) * std::size_t(p2.stride) + cx]};
    return true;
  }
  case BeautyFormat_SemiPlanar420: {
    const BeautyPlane &p1 = image->planes[1];
    // One interleaved Cb and Cr pair serves a 2 x 2 block, so both coordinates are halved and the
    // column then counts 2 bytes.
    const std::uint8_t *c = p1.data + std::size_t(y >> 1) * std::size_t(p1.stride) + (x >> 1) * 2;
    *out = {row[x], c[0], c[1]};
    return true;
  }
  default:
    return false;
  }
}

// Measures the working image, yet the bound photo must have a supported format as well. The
// results are in 128ths.
FaceEngineStatus Beauty_RegionColourStats(const BeautyLibrary *library, const BeautyRect *rect,
                                          std::int32_t mean[3], std::int32_t covariance[9]) {
  const BeautyImage &image = library->skin.workingImage;
  if (!hasStatisticsPath(library->bound.region.image.format) || !hasStatisticsPath(image.format))
    return FaceStatus_Unsupported;
  if (!rectFits(image, rect))
    return FaceStatus_BadArgument;
  // One chroma sample per pair of luma samples; the semi-planar layout shares it over a 2 x 2 block, which
  // weighs every chroma sample alike, so the same per-pair visit gives its means and covariances.
  const std::int64_t n = std::int64_t(rect->width) * rect->height;
  std::int64_t sy = 0, scb = 0, scr = 0, chromaCount = 0;
  BeautySkinSample s{};
  for (std::int32_t y = rect->y; y < rect->y + rect->height; ++y)
    for (std::int32_t x = rect->x; x < rect->x + rect->width; ++x) {
      Beauty_SampleWorkingPixel(&image, std::uint32_t(x), std::uint32_t(y), &s);
      sy += s.y;
      // Counts from the rectangle's own left edge, so an even rect->x is needed for the visits to
      // fall on the first pixel of each pair.
      if (((x - rect->x) & 1) == 0) {
        scb += s.cb;
        scr += s.cr;
        ++chromaCount;
      }
    }
  // The factor 128 keeps 7 fraction bits: a sum of 1201 over 8 pixels gives 19216, which is
  // 150.125.
  mean[0] = std::int32_t(sy * 128 / n);
  mean[1] = std::int32_t(scb * 128 / chromaCount);
  mean[2] = std::int32_t(scr * 128 / chromaCount);
  std::int64_t yy = 0, ycb = 0, ycr = 0, cbcb = 0, cbcr = 0, crcr = 0;
  for (std::int32_t y = rect->y; y < rect->y + rect->height; ++y)
    for (std::int32_t x = rect->x; x < rect->x + rect->width; ++x) {
      Beauty_SampleWorkingPixel(&image, std::uint32_t(x), std::uint32_t(y), &s);
      // A difference is at most 255 * 128 = 32640, whose square of 1065369600 still fits 32 bits.
      // Shifting the product by 7 brings it back to 128ths.
      const std::int32_t dy = s.y * 128 - mean[0], dcb = s.cb * 128 - mean[1], dcr = s.cr * 128 - mean[2];
      yy += (dy * dy) >> 7;
      ycb += (dy * dcb) >> 7;
      ycr += (dy * dcr) >> 7;
      if (((x - rect->x) & 1) == 0) {
        // The sample covers both luma samples of its pair.
        cbcb += ((dcb * dcb) >> 7) * 2;
        cbcr += ((dcb * dcr) >> 7) * 2;
        crcr += ((dcr * dcr) >> 7) * 2;
      }
    }
  // The matrix is symmetric, so the mixed terms are written twice.
  const std::int32_t c[9] = {std::int32_t(yy / n),  std::int32_t(ycb / n),  std::int32_t(ycr / n),
                             std::int32_t(ycb / n), std::int32_t(cbcb / n), std::int32_t(cbcr / n),
                             std::int32_t(ycr / n), std::int32_t(cbcr / n), std::int32_t(crcr / n)};
  std::copy(c, c + 9, covariance);
  return FaceStatus_Ok;
}

namespace {

// Finds the distance along one axis that covers most pixels of the rectangle. The distances are
// sorted into a histogram of percent steps between the smallest and the largest, and the step
// where the running count reaches the target sets the bound.
FaceEngineStatus percentileBound(const BeautyLibrary *library, const BeautyRect *rect, std::int32_t *bound,
                                 const std::int32_t axes[9], const std::int32_t mean[3], std::uint8_t axis) {
  const BeautyImage &image = library->skin.workingImage;
  if (!rectFits(image, rect) || axis > 2)
    return FaceStatus_BadArgument;
  const std::uint32_t n = std::uint32_t(rect->width) * std::uint32_t(rect->height);
  const std::uint32_t bytes = Beauty_AllocSize(n, sizeof(std::int32_t));
  // A byte count of zero is treated as a failed allocation. The buffer is released on both ways
  // out below.
  auto *distances = static_cast<std::int32_t *>(bytes ? Beauty_Alloc(library->allocator, bytes) : nullptr);
  if (!distances)
    return FaceStatus_OutOfMemory;
  std::int32_t smallest = 0, largest = 0;
  std::uint32_t i = 0;
  BeautySkinSample s{};
  for (std::int32_t y = rect->y; y < rect->y + rect->height; ++y)
    for (std::int32_t x = rect->x; x < rect->x + rect->width; ++x) {
      Beauty_SampleWorkingPixel(&image, std::uint32_t(x), std::uint32_t(y), &s);
      const std::int32_t d = axisDistance(axes, mean, axis, s);
      smallest = i == 0 ? d : std::min(smallest, d);
      largest = i == 0 ? d : std::max(largest, d);
      distances[i++] = d;
    }
  // Equal distances leave a range of zero, which the histogram step would divide by.
  if (smallest == largest) {
    *bound = 0;
    Beauty_Free(library->allocator, distances);
    return FaceStatus_Ok;
  }
  const std::int64_t range = std::int64_t(largest) - smallest;
  std::uint32_t histogram[101] = {};
  for (i = 0; i < n; ++i) {
    // t is the position within the range in 128ths of a percent, rounded to whole percent on the
    // next line. A distance 51 above the smallest with a range of 200 gives t = 3264 and bin 26.
    const std::int64_t t = (std::int64_t(distances[i]) - smallest) * 12800 / range;
    ++histogram[std::clamp<std::int64_t>(((t >> 6) + 1) >> 1, 0, 100)];
  }
  Beauty_Free(library->allocator, distances);
  // Shares of 1024, about 97.5, 92.5 and 90 percent, so a higher extentClass gives a tighter
  // bound. For 4000 pixels in class 0 the target is 3898.
  static const std::uint32_t Percentile[3] = {998, 947, 922};
  const std::uint32_t cls = std::uint32_t(std::clamp(library->skin.extentClass, 0, 2));
  const std::uint64_t target = (std::uint64_t(n) * Percentile[cls]) >> 10;
  std::uint64_t cumulative = 0;
  std::int32_t k = 0;
  // The loop leaves k at 100 when no earlier bin reaches the target, so the bound stays within the
  // measured range.
  for (; k < 100; ++k) {
    cumulative += histogram[k];
    if (target >= 1 ? cumulative >= target : cumulative > 0)
      break;
  }
  *bound = k == 0 ? smallest : std::int32_t(smallest + range * (k - 1) / 100);
  return FaceStatus_Ok;
}

} // namespace

FaceEngineStatus Beauty_AxisPercentileBound(const BeautyLibrary *library, const BeautyRect *rect,
                                            std::int32_t *bound, const std::int32_t axes[9],
                                            const std::int32_t mean[3], std::uint8_t axis) {
  if (!hasBoundPath(library->skin.workingImage.format))
    return FaceStatus_Unsupported;
  return percentileBound(library, rect, bound, axes, mean, axis);
}

FaceEngineStatus Beauty_AxisPercentileBoundSemiPlanar(const BeautyLibrary *library, const BeautyRect *rect,
                                                      std::int32_t *bound, const std::int32_t axes[9],
                                                      const std::int32_t mean[3], std::uint8_t axis) {
  // Differs from Beauty_AxisPercentileBound only in the format it demands; the measurement is the
  // same.
  if (library->skin.workingImage.format != BeautyFormat_SemiPlanar420)
    return FaceStatus_Unsupported;
  return percentileBound(library, rect, bound, axes, mean, axis);
}

// Returns indexes, not values, by comparing pairs. For {50, 20, 30} the smallest is 1 and the
// middle 2. Ties still give two different indexes: three equal values yield 2 and 0.
void Beauty_SmallestAndMiddleAxes(const std::int32_t e[3], std::uint8_t *smallest, std::uint8_t *middle) {
  if (e[1] < e[0]) {
    if (e[0] < e[2])
      *smallest = 1, *middle = 0;
    else if (e[1] < e[2])
      *smallest = 1, *middle = 2;
    else
      *smallest = 2, *middle = 1;
  } else {
    if (e[1] < e[2])
      *smallest = 0, *middle = 1;
    else if (e[0] < e[2])
      *smallest = 0, *middle = 2;
    else
      *smallest = 2, *middle = 0;
  }
}

// Passing an axis above 2 in either argument has both chosen by eigenvalue. On failure the model
// may be partly filled and must not be used.
FaceEngineStatus Beauty_BuildFaceColourModel(const BeautyLibrary *library, const BeautyRect *statsRect,
                                             const BeautyRect *faceRect, std::uint8_t axis1,
                                             std::uint8_t axis2, BeautyFaceColourModel *model) {
  std::int32_t covariance[9];
  FaceEngineStatus status = Beauty_RegionColourStats(library, statsRect, model->mean, covariance);
  if (status != FaceStatus_Ok)
    return status;
  std::int64_t a[9], v[9], d[3];
  // The covariance has 7 fraction bits and the solver is called with 16, so it is raised by 9
  // bits, and the results are shifted down by 9 to return to 128ths.
  for (int i = 0; i < 9; ++i)
    a[i] = std::int64_t(covariance[i]) * 512;
  Beauty_SymmetricEigen3x3(a, v, d, 16);
  for (int i = 0; i < 9; ++i)
    model->axes[i] = std::int32_t(v[i] >> 9);
  for (int i = 0; i < 3; ++i)
    model->eigenvalues[i] = std::int32_t(d[i] >> 9);
  // Luma at or below the floor is rejected by Beauty_FaceColourContains. The floor drops from 60
  // to 20 for a mean below 100 (12800 / 128) if the face's shorter side is within 9 of a third of
  // the working image's, or if the mean is below 55 and extentClass is not 2. With a 640 x 480
  // image and a face side of 155, s is 160 - 155 = 5 and the floor is 20.
  model->lumaFloor = 60;
  if (model->mean[0] < 12800) {
    const std::int32_t side =
        std::int32_t(std::min(library->skin.workingImage.width, library->skin.workingImage.height) / 3);
    const std::int32_t s = side - std::min(faceRect->width, faceRect->height);
    if (std::abs(s) <= 9 || (model->mean[0] < 7040 && library->skin.extentClass != 2))
      model->lumaFloor = 20;
  }
  if (axis1 > 2 || axis2 > 2)
    Beauty_SmallestAndMiddleAxes(model->eigenvalues, &axis1, &axis2);
  model->boundedAxis[0] = axis1;
  model->boundedAxis[1] = axis2;
  const bool semiPlanar = library->skin.workingImage.format == BeautyFormat_SemiPlanar420;
  // bound[k] belongs to boundedAxis[k], not to axis k. Bounds are measured on the same rectangle
  // as the mean, and the loop stops at the first failure.
  for (int k = 0; k < 2 && status == FaceStatus_Ok; ++k) {
    const std::uint8_t axis = std::uint8_t(model->boundedAxis[k]);
    status = semiPlanar ? Beauty_AxisPercentileBoundSemiPlanar(library, statsRect, &model->bound[k],
                                                               model->axes, model->mean, axis)
                        : Beauty_AxisPercentileBound(library, statsRect, &model->bound[k], model->axes,
                                                     model->mean, axis);
  }
  return status;
}

std::int32_t Beauty_FaceColourDistance(const BeautyFaceColourModel *model, std::int32_t k, std::int32_t y,
                                       std::int32_t cb, std::int32_t cr) {
  return axisDistance(model->axes, model->mean, k, {y, cb, cr});
}

// Luma must lie strictly between the floor and 240. Then the two bounded axes are tested, with a
// distance equal to the bound still inside. The third axis is not limited, so colours may spread
// freely along it.
bool Beauty_FaceColourContains(const BeautyFaceColourModel *model, std::int32_t y, std::int32_t cb,
                               std::int32_t cr) {
  if (y <= model->lumaFloor || y >= 240)
    return false;
  for (int k = 0; k < 2; ++k)
    if (Beauty_FaceColourDistance(model, model->boundedAxis[k], y, cb, cr) > model->bound[k])
      return false;
  return true;
}

// Grows the pixels equal to value by a square of the given radius. Everything else in the source,
// whatever its number, becomes background, so the output holds two values. Rows are width bytes
// apart in both images.
FaceEngineStatus Beauty_DilateValue(FaceAllocator *allocator, const std::uint8_t *source, std::int32_t width,
                                    std::int32_t height, std::uint8_t *destination, std::int32_t radius,
                                    std::uint8_t value, std::uint8_t background) {
  if (!allocator || !source || !destination || width <= 0 || height <= 0 || radius < 0)
    return FaceStatus_BadArgument;
  // The scratch image has a margin of radius on each side, so runs near the border can be painted
  // without clipping.
  const std::int64_t sw = std::int64_t(width) + 2 * radius, sh = std::int64_t(height) + 2 * radius;
  const std::uint32_t bytes = Beauty_AllocSize(std::uint64_t(sw) * std::uint64_t(sh), 1);
  auto *scratch = static_cast<std::uint8_t *>(bytes ? Beauty_Alloc(allocator, bytes) : nullptr);
  if (!scratch)
    return FaceStatus_OutOfMemory;
  std::fill(scratch, scratch + bytes, background);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t *row = source + std::size_t(y) * std::size_t(width);
    for (std::int32_t x = 0; x < width;) {
      if (row[x] != value) {
        ++x;
        continue;
      }
      std::int32_t end = x;
      while (end < width && row[end] == value)
        ++end;
      // The run paints a (2r + 1)-high band from its own column to 2r past its end.
      for (std::int64_t r = y; r <= y + 2 * radius; ++r)
        std::fill(scratch + r * sw + x, scratch + r * sw + end + 2 * radius, value);
      x = end;
    }
  }
  // Written after the source has been read completely, so source and destination may be the same
  // buffer.
  for (std::int32_t y = 0; y < height; ++y)
    std::copy(scratch + (y + radius) * sw + radius, scratch + (y + radius) * sw + radius + width,
              destination + std::size_t(y) * std::size_t(width));
  Beauty_Free(allocator, scratch);
  return FaceStatus_Ok;
}

// Places a box across the face below the eyes, sized from the distance between their centres. Eye
// centres (200, 200) and (300, 200) with roll 0 give {195, 281, 110, 60} in a large enough image.
// Swapping the eyes gives the same box, because only sums and magnitudes of their coordinates are
// used.
void Beauty_MouthBoxFromEyes(const std::int32_t *imageWidth, const std::int32_t *imageHeight,
                             const BeautyRect *eyeA, const BeautyRect *eyeB, std::int32_t roll,
                             BeautyRect *out) {
  *out = {0, 0, 0, 0};
  const std::int32_t cxa = eyeA->x + (eyeA->width - 1) / 2, cya = eyeA->y + (eyeA->height - 1) / 2;
  const std::int32_t cxb = eyeB->x + (eyeB->width - 1) / 2, cyb = eyeB->y + (eyeB->height - 1) / 2;
  const std::int32_t dx = cxb - cxa, dy = cyb - cya;
  const std::uint32_t squared = std::uint32_t(dx * dx + dy * dy);
  // Without a distance between the eyes there is neither scale nor direction, and the empty box
  // stays.
  if (squared == 0)
    return;
  const std::int32_t d = std::int32_t(Beauty_IntSqrt(squared));
  // Length along the eye line and length across it, 1.1 and 0.6 times the eye distance.
  const std::int32_t l1 = 11 * d / 10, l2 = 60 * d / 100;
  // Multiplies by 1132 / 1024, about 1.105, and rounds: 100 gives 111.
  auto k = [](std::int32_t v) { return ((1132 * std::abs(v) >> 9) + 1) >> 1; };
  // Any whole-degree roll names the same direction as one in -179..180.
  std::int32_t a = roll % 360;
  if (a > 180)
    a -= 360;
  else if (a <= -180)
    a += 360;
  std::int32_t cx, cy;
  // The mouth centre lies at right angles to the eye line, so dy moves it sideways and dx up or
  // down. As k drops the sign, the roll's quadrant decides the direction: positive rolls move it
  // left, negative ones right, and beyond 90 degrees either way it lies above the eyes.
  if (a >= 0 && a <= 89) {
    cx = (cxa + cxb + 1) / 2 - k(dy);
    cy = (cya + cyb) / 2 + k(dx);
  } else if (a >= 90) {
    cx = (cxa + cxb + 1) / 2 - k(dy);
    cy = (cya + cyb + 1) / 2 - k(dx);
  } else if (a >= -90) {
    cx = (cxa + cxb) / 2 + k(dy);
    cy = (cya + cyb) / 2 + k(dx);
  } else {
    cx = (cxa + cxb) / 2 + k(dy);
    cy = (cya + cyb + 1) / 2 - k(dx);
  }
  // Picks the table entry nearest to -a in steps of 5 degrees; the extra 2 does the rounding. The
  // value 362 - a stays positive for a between -179 and 180. A roll of 30 gives 332 / 5 = 66.
  const std::int32_t index = ((362 - a) % 360) / 5;
  const std::int32_t p = std::abs(std::int32_t(PercentCos[index])), q = std::abs(percentSin(index));
  // Upright box around the turned one. Lengths 110 and 60 at a roll of 30 use p = 87 and q = 50,
  // so w / 100 is 125 and h / 100 is 107.
  const std::int32_t w = p * l1 + q * l2, h = q * l1 + p * l2;
  const std::int32_t x0 = std::max(0, cx - w / 200), y0 = std::max(0, cy - h / 200);
  // The far edge counts from the clamped start, so a box pushed in from the left or top keeps its
  // size, while the right and bottom edges cut it. Sizes are then made even.
  const std::int32_t x1 = std::min(*imageWidth - 1, x0 + w / 100 - 1);
  const std::int32_t y1 = std::min(*imageHeight - 1, y0 + h / 100 - 1);
  *out = {x0, y0, std::max(0, (x1 - x0 + 1)) & ~1, std::max(0, (y1 - y0 + 1)) & ~1};
}

// Byte offset of a component counted from a run that starts at the given column: 0 is the first
// luma, 1 is Cb, 2 is Cr and 3 the next luma. A bad component or another format also returns 0, so
// callers must check the format themselves.
std::int32_t Beauty_PackedComponentOffset(std::int32_t component, std::int32_t column,
                                          BeautyPixelFormat format) {
  if (component < 0 || component > 3)
    return 0;
  const std::int32_t p = column & 1;
  switch (format) {
  case BeautyFormat_YCbYCr: {
    // A run that starts on an odd column meets Cr first, so the two chroma offsets swap.
    const std::int32_t o[4] = {0, p ? 3 : 1, p ? 1 : 3, 2};
    return o[component];
  }
  case BeautyFormat_CbYCrY: {
    const std::int32_t o[4] = {1, p ? 2 : 0, p ? 0 : 2, 3};
    return o[component];
  }
  case BeautyFormat_SemiPlanar420: {
    const std::int32_t o[4] = {0, p, 1 - p, 1};
    return o[component];
  }
  default:
    return 0;
  }
}

// Samples from the top left corner without a half-pixel shift, interpolating between the two rows
// first and then between the two columns.
FaceEngineStatus Beauty_ResizeGrayBilinear(const BeautyImage *source, BeautyImage *destination) {
  if (!source || source->format != BeautyFormat_Gray)
    return FaceStatus_Unsupported;
  if (!destination || !source->planes[0].data || !destination->planes[0].data || source->width == 0 ||
      source->height == 0 || destination->width == 0 || destination->height == 0)
    return FaceStatus_BadArgument;
  const std::uint64_t sw = source->width, sh = source->height, dw = destination->width,
                      dh = destination->height;
  // Source pixels per destination pixel with 16 fraction bits: 4 to 8 pixels gives 32768, which is
  // one half.
  const std::uint64_t stepX = (sw << 26) / (dw * 1024), stepY = (sh << 26) / (dh * 1024);
  // Number of destination columns that still have a source column to their right. For 4 to 8
  // pixels that is 6, so columns 0 to 5 interpolate and 6 and 7 repeat the last source column. The
  // same holds for rows with ny.
  const std::uint64_t nx = (((dw << 16) / sw) * ((sw - 1) << 16)) >> 32;
  const std::uint64_t ny = (((dh << 16) / sh) * ((sh - 1) << 16)) >> 32;
  const std::int32_t ss = source->planes[0].stride;
  auto at = [&](std::uint64_t r, std::uint64_t c) -> std::int32_t {
    return source->planes[0].data[r * std::uint64_t(ss) + std::min(c, sw - 1)];
  };
  for (std::uint64_t j = 0; j < dh; ++j) {
    std::uint8_t *out = destination->planes[0].data + j * std::uint64_t(destination->planes[0].stride);
    const bool interiorRow = j < ny;
    const std::uint64_t y = j * stepY;
    const std::uint64_t r = interiorRow ? std::min(y >> 16, sh - 1) : sh - 1;
    const std::uint64_t r1 = std::min(r + 1, sh - 1);
    const std::int32_t fy = interiorRow ? std::int32_t(y & 0xFFFF) : 0;
    auto vertical = [&](std::uint64_t c) { return at(r, c) + (((at(r1, c) - at(r, c)) * fy) >> 16); };
    for (std::uint64_t i = 0; i < dw; ++i) {
      std::int32_t v;
      // No column can interpolate, as with a source one pixel wide, so source column 0 is used
      // throughout.
      if (nx == 0)
        v = vertical(0);
      else if (i < nx) {
        const std::uint64_t x = i * stepX, c = std::min(x >> 16, sw - 1);
        const std::int32_t fx = std::int32_t(x & 0xFFFF);
        const std::int32_t top = vertical(c), next = vertical(std::min(c + 1, sw - 1));
        v = top + ((fx * (next - top)) >> 16);
      } else
        v = interiorRow ? vertical(sw - 1) : at(sh - 1, sw - 1);
      out[i] = std::uint8_t(v);
    }
  }
  return FaceStatus_Ok;
}
