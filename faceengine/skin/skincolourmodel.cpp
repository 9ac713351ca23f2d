/*
 * Turns a face's skin colour into a per-pixel likelihood mask. Estimation shrinks the face
 * rectangle to its inner part, gathers mean and covariance there, takes eigenvectors of the
 * covariance as axes, then paints the mask by each pixel's distance from the mean along two of
 * them. Without a face record, fixed defaults go straight to the painting step. Statistics and
 * painting read pixels through one sampler, so a pixel format must be known to both the sampler
 * and the format check. The rectangle and power-of-two helpers at the end stand apart from this
 * path.
 */
#include "faceengine/skin/skincolourmodel.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/kit/symmetriceigen.h"

namespace {

// The default model when no face is measured.
const std::int32_t kDefaultMeans[3] = {130, 114, 147};
// Row-major with vectors in columns, 128 standing for 1.0. The first column is (-96, 64, 3), the
// second (0, 6, 127); the third lies along luma and takes no part in the distance.
const std::int32_t kDefaultAxes[9] = {-96, 0, 127, 64, 6, 0, 3, 127, 0};
constexpr std::int64_t kDefaultMeanLuma = 130 * 4096;
// Squared chroma offset of the default means from neutral 128: (114 - 128)² + (147 - 128)² = 196 +
// 361 = 557, with 12 fractional bits.
constexpr std::int64_t kDefaultChromaDistance = 557 * 4096;

bool excluded(std::int32_t cb, std::int32_t cr) {
  const bool blue = cb > 168 && cr >= 104 && cr <= 152;
  const bool grey = cb >= 119 && cb <= 137 && cr >= 119 && cr <= 137;
  return blue || grey;
}

// Sums the absolute projections on columns 0 and 1, leaving out column 2, so a difference purely
// along that axis costs nothing. With the default model, Cr 10 above the mean gives 3 * 10 + 127 *
// 10 = 1300.
std::int32_t distance(const std::int32_t *s, const std::int32_t *means, const std::int32_t *a) {
  const std::int32_t dy = s[0] - means[0], db = s[1] - means[1], dr = s[2] - means[2];
  const std::int32_t p1 = a[0] * dy + a[3] * db + a[6] * dr;
  const std::int32_t p2 = a[1] * dy + a[4] * db + a[7] * dr;
  return std::abs(p1) + std::abs(p2);
}

// How much of the response the chroma keeps: 0 all, 1 half, 2 a quarter.
int chromaShift(std::int32_t cb, std::int32_t cr, bool saturated) {
  // Each test is three half-planes enclosing a triangle in the Cb/Cr plane; the second triangle is
  // looser and is reached only when the first fails. Cb 114, Cr 147 passes the first and gives 0,
  // while neutral 128, 128 fails its first inequality (-295 < -380) but passes the second set and
  // gives 1.
  if (!saturated) {
    if (-59 * (cr - 123) < 38 * (cb - 138) && 73 * (cb - 138) < -22 * (cr - 161) &&
        37 * (cr - 161) < 35 * (cb - 79))
      return 0;
    if (-69 * (cr - 123) < 33 * (cb - 138) && 83 * (cb - 138) < -17 * (cr - 156) &&
        52 * (cr - 156) < 50 * (cb - 69))
      return 1;
    return 2;
  }
  // The triangles for a strongly coloured mean are shifted, so the same neutral 128, 128 fails
  // both and gives 2.
  if (64 * (128 - cr) < 38 * (cb - 133) && 73 * (cb - 133) < -22 * (cr - 166) &&
      42 * (cr - 166) < 35 * (cb - 69))
    return 0;
  if (-74 * (cr - 128) < 43 * (cb - 133) && 83 * (cb - 133) < -27 * (cr - 171) &&
      47 * (cr - 171) < 40 * (cb - 59))
    return 1;
  return 2;
}

// Must list exactly the formats Beauty_SkinSampleAt handles: the loops below ignore its result and
// would otherwise use unset samples.
bool supported(BeautyPixelFormat f) {
  switch (f) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    return true;
  default:
    return false;
  }
}

} // namespace

// Does no bounds check, so x and y must lie inside the image. On false, yCbCr is left unwritten.
bool Beauty_SkinSampleAt(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::int32_t yCbCr[3]) {
  const BeautyPlane *p = image->planes;
  const std::uint8_t *luma = p[0].data + static_cast<std::size_t>(y) * static_cast<std::size_t>(p[0].stride);
  switch (image->format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420: {
    const std::uint32_t cx = image->format == BeautyFormat_Planar444 ? x : x / 2;
    const std::uint32_t cy = image->format == BeautyFormat_Planar420 ? y / 2 : y;
    yCbCr[0] = luma[x];
    yCbCr[1] = p[1].data[static_cast<std::size_t>(cy) * static_cast<std::size_t>(p[1].stride) + cx];
    yCbCr[2] = p[2].data[static_cast<std::size_t>(cy) * static_cast<std::size_t>(p[2].stride) + cx];
    return true;
  }
  case BeautyFormat_SemiPlanar420: {
    const std::uint8_t *c =
        p[1].data + static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(p[1].stride) + (x / 2) * 2;
    yCbCr[0] = luma[x];
    yCbCr[1] = c[0];
    yCbCr[2] = c[1];
    return true;
  }
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY: {
    // Four bytes hold two pixels sharing one Cb and Cr; the odd pixel's luma sits two bytes after
    // the even one's.
    const std::uint8_t *g = luma + (x / 2) * 4;
    const bool lumaFirst = image->format == BeautyFormat_YCbYCr;
    yCbCr[0] = g[(lumaFirst ? 0 : 1) + ((x & 1) ? 2 : 0)];
    yCbCr[1] = g[lumaFirst ? 1 : 0];
    yCbCr[2] = g[lumaFirst ? 3 : 2];
    return true;
  }
  default:
    return false;
  }
}

FaceEngineStatus Beauty_SkinColourStats(const BeautyImage *image, const BeautyRect *rect,
                                        std::int32_t means[3], std::int32_t covariance[9]) {
  // Cleared before any check, so every failure leaves zeros rather than stale values.
  std::fill(means, means + 3, 0);
  std::fill(covariance, covariance + 9, 0);
  if (!image || !rect || !supported(image->format))
    return FaceStatus_Unsupported;
  // Widened to 64 bits so that position plus size cannot wrap. An empty rectangle passes here and
  // ends as FaceStatus_NothingFound.
  if (rect->x < 0 || rect->y < 0 || rect->width < 0 || rect->height < 0 ||
      static_cast<std::int64_t>(rect->x) + rect->width > image->width ||
      static_cast<std::int64_t>(rect->y) + rect->height > image->height)
    return FaceStatus_BadArgument;
  std::uint32_t n = 0;
  std::uint32_t sum[3] = {};
  std::uint64_t prod[3][3] = {};
  for (std::int32_t j = 0; j < rect->height; ++j)
    for (std::int32_t i = 0; i < rect->width; ++i) {
      std::int32_t s[3];
      Beauty_SkinSampleAt(image, static_cast<std::uint32_t>(rect->x + i),
                          static_cast<std::uint32_t>(rect->y + j), s);
      if (excluded(s[1], s[2]))
        continue;
      ++n;
      for (int a = 0; a < 3; ++a) {
        sum[a] += static_cast<std::uint32_t>(s[a]);
        // Only the upper triangle is accumulated; the covariance is mirrored when it is written.
        for (int b = a; b < 3; ++b)
          prod[a][b] += static_cast<std::uint64_t>(s[a] * s[b]);
      }
    }
  if (n == 0)
    return FaceStatus_NothingFound;
  const std::int64_t nn = static_cast<std::int64_t>(n) * n;
  for (int a = 0; a < 3; ++a) {
    means[a] = static_cast<std::int32_t>(sum[a] / n);
    for (int b = a; b < 3; ++b) {
      // Computes (n * sum of products - product of sums) / n², which avoids the error of the
      // truncated means. Lumas 100 and 104 give (2 * 20816 - 204 * 204) / 4 = 4.
      const std::int64_t c = (static_cast<std::int64_t>(n) * static_cast<std::int64_t>(prod[a][b]) -
                              static_cast<std::int64_t>(sum[a]) * static_cast<std::int64_t>(sum[b])) /
                             nn;
      covariance[a * 3 + b] = covariance[b * 3 + a] = static_cast<std::int32_t>(c);
    }
  }
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_BuildSkinMask(BeautyLibrary *library, const BeautyImage *image,
                                      const std::int32_t means[3], const std::int32_t axes[9],
                                      std::int64_t chromaDistance) {
  if (!image || !supported(image->format))
    return FaceStatus_Unsupported;
  BeautyImage &mask = library->skin.skinMask;
  if (!mask.planes[0].data || mask.width == 0 || mask.height == 0 || image->width == 0 || image->height == 0)
    return FaceStatus_BadArgument;
  // A first pass over the full image finds the farthest colour, which becomes the zero point of
  // closeness. The mask is therefore relative to this image's content.
  std::int32_t largest = 0;
  for (std::uint32_t y = 0; y < image->height; ++y)
    for (std::uint32_t x = 0; x < image->width; ++x) {
      std::int32_t s[3];
      Beauty_SkinSampleAt(image, x, y, s);
      largest = std::max(largest, distance(s, means, axes));
    }
  // Also guards the division by largest below.
  if (largest == 0)
    return FaceStatus_NothingFound;
  // The darkening threshold follows the face's mean luma, so a darker face has fewer of its own
  // pixels faded.
  const std::int32_t dark = means[0] <= 79 ? 40 : means[0] <= 119 ? 60 : 80;
  // True from a squared chroma offset of 2000: 2000 * 4096 >> 11 is 4000, plus 1 exceeds 3999,
  // whereas 1999 gives exactly 3999.
  const bool saturated = ((chromaDistance >> 11) + 1) > 3999;
  const bool packed = image->format == BeautyFormat_YCbYCr || image->format == BeautyFormat_CbYCrY;
  // 16.16 steps for nearest-sample reading. They are rounded down, so the last mask column or row
  // still maps inside the image.
  const std::uint32_t sx =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(image->width) << 16) / mask.width);
  const std::uint32_t sy =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(image->height) << 16) / mask.height);
  std::uint64_t fy = 0;
  for (std::uint32_t my = 0; my < mask.height; ++my, fy += sy) {
    // Rows are packed at mask.width bytes; the plane's stride is not used.
    std::uint8_t *row = mask.planes[0].data + static_cast<std::size_t>(my) * mask.width;
    std::uint64_t fx = 0;
    for (std::uint32_t mx = 0; mx < mask.width; ++mx, fx += sx) {
      std::uint32_t x = static_cast<std::uint32_t>(fx >> 16);
      // Packed formats read the even pixel's luma; the chroma is the same for both pixels of the
      // pair.
      if (packed)
        x &= ~1u;
      std::int32_t s[3];
      Beauty_SkinSampleAt(image, x, static_cast<std::uint32_t>(fy >> 16), s);
      const std::int32_t d = distance(s, means, axes);
      // The farthest pixels are skipped, not written as zero, which is why the mask has to be
      // cleared beforehand.
      if (d >= largest)
        continue;
      std::int64_t c = 4096 - static_cast<std::int64_t>(d) * 4096 / largest;
      if (s[0] < dark) {
        // Fades dark pixels by the cube of luma / dark. With dark 80 and luma 40, t is 2048 and
        // the factor 512 of 4096, so closeness drops to an eighth.
        const std::int64_t t = static_cast<std::int64_t>(s[0]) * 4096 / dark;
        c = (c * (((t * t) >> 12) * t >> 12)) >> 12;
      }
      const std::int64_t index = std::clamp<std::int64_t>(Beauty_RoundShift(c * 255, 12), 0, 255);
      row[mx] = static_cast<std::uint8_t>(Beauty_SkinResponse[index] >> chromaShift(s[1], s[2], saturated));
    }
  }
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_EstimateSkinColour(BeautyLibrary *library, const BeautyFaceWork *record,
                                           std::int64_t *meanLuma, std::int64_t *chromaDistance) {
  const BeautyImage *work = &library->skin.workingImage;
  // Both outputs are set here, and the mask is still painted.
  if (!record) {
    *meanLuma = kDefaultMeanLuma;
    *chromaDistance = kDefaultChromaDistance;
    return Beauty_BuildSkinMask(library, work, kDefaultMeans, kDefaultAxes, kDefaultChromaDistance);
  }
  const BeautyBoundState &b = library->bound;
  if (b.workWidth == 0 || b.workHeight == 0)
    return FaceStatus_BadArgument;
  // Scale factors in 1/1024 from the bound work size to the working image: 640 over 1280 gives
  // 512.
  const std::int32_t fx =
      static_cast<std::int32_t>((static_cast<std::uint64_t>(work->width) * 1024) / b.workWidth);
  const std::int32_t fy =
      static_cast<std::int32_t>((static_cast<std::uint64_t>(work->height) * 1024) / b.workHeight);
  BeautyRect r;
  Beauty_ScaleRect(&record->face.rect, &r, fx, fy);
  const std::int32_t ww = static_cast<std::int32_t>(work->width),
                     wh = static_cast<std::int32_t>(work->height);
  // Trims a sixth from each side and a tenth from top and bottom, then aligns to even values. A
  // face at 100, 100 sized 120 x 150 gives 120, 114 sized 80 x 120, if the image holds it.
  const std::int32_t left = std::max(0, r.x + r.width / 6), top = std::max(0, r.y + r.height / 10);
  BeautyRect region = {left & ~1, top & ~1, std::min(r.width - 2 * (r.width / 6), ww - left) & ~1,
                       std::min(r.height - 2 * (r.height / 10), wh - top) & ~1};
  region.width = std::max(0, region.width);
  region.height = std::max(0, region.height);
  std::int32_t means[3], covariance[9];
  // On failure, neither output is written and the mask stays as it was.
  const FaceEngineStatus status = Beauty_SkinColourStats(work, &region, means, covariance);
  if (status != FaceStatus_Ok)
    return status;
  const std::int64_t db = means[1] - 128, dr = means[2] - 128;
  *meanLuma = static_cast<std::int64_t>(means[0]) * 4096;
  *chromaDistance = (db * db + dr * dr) * 4096;
  std::int64_t a[9], v[9], d[3];
  for (int i = 0; i < 9; ++i)
    a[i] = static_cast<std::int64_t>(covariance[i]) * 4096;
  Beauty_SymmetricEigen3x3(a, v, d, 12);
  std::int32_t axes[9];
  // From 12 fractional bits to the 7 that distance() and the default axes use: 4096 becomes 128.
  for (int i = 0; i < 9; ++i)
    axes[i] = static_cast<std::int32_t>(v[i] >> 5);
  return Beauty_BuildSkinMask(library, work, means, axes, *chromaDistance);
}

void Beauty_OffsetRectClamped(BeautyRect *out, const BeautyRect *in, std::int32_t top, std::int32_t left,
                              std::int32_t bottom, std::int32_t right, std::int32_t width,
                              std::int32_t height, BeautyPixelFormat format) {
  // Copied first so that out may be the same rectangle as in.
  const BeautyRect r = *in;
  BeautyRect o;
  o.x = std::max(0, r.x + left);
  o.y = std::max(0, r.y + top);
  o.width = std::min(r.width + right - left, width - o.x);
  o.height = std::min(r.height + bottom - top, height - o.y);
  const unsigned family = Beauty_FormatFamily(format);
  // Families 2 and 3 need even columns, family 3 even rows too. Rounding is downward: x 7, width
  // 51 becomes 6, 50.
  if (family == 2 || family == 3) {
    o.x &= ~1;
    o.width &= ~1;
  }
  if (family == 3) {
    o.y &= ~1;
    o.height &= ~1;
  }
  *out = o;
}

std::int32_t Beauty_NearestPowerOfTwo(std::int32_t n) {
  if (n < 1)
    return 1;
  std::int64_t p = 1;
  while (p * 2 <= n)
    p *= 2;
  // Here p <= n < 2p, and the strict comparison sends ties down: 6 is 2 from both 4 and 8 and
  // gives 4, while 7 gives 8.
  return static_cast<std::int32_t>(n - p > 2 * p - n ? 2 * p : p);
}

void Beauty_ClampRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height) {
  if (!rect)
    return;
  // Position goes first because the size limit is measured from it. In a width of 100, x 120 with
  // width 30 becomes x 99, width 1; a negative x moves to 0 without shortening the width by that
  // amount.
  rect->x = rect->x > width - 1 ? width - 1 : std::max(rect->x, 0);
  rect->y = rect->y > height - 1 ? height - 1 : std::max(rect->y, 0);
  rect->width = width - rect->x < rect->width ? width - rect->x : std::max(rect->width, 0);
  rect->height = height - rect->y < rect->height ? height - rect->y : std::max(rect->height, 0);
}
