/*
 * Prepares a photo for the retouching passes by filling library->bound, and supplies the pixel
 * operations that this state points to. Binding copies the image descriptor, finds the format's
 * operations in one table, derives the work and small sizes and stores the ratios between them. A
 * Cr-first photo has its chroma exchanged in place so that the Cb-first operations fit it, so
 * Beauty_BindImage must be followed by Beauty_RestoreChroma even when it fails. The planar and
 * packed operations are thin wrappers round shared routines that differ only in how they step
 * through luma.
 */
#include "faceengine/engine/beautybinding.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds products of pixel sums in mirroredSimilarity; __extension__ keeps pedantic builds from
// warning about the non-standard 128-bit type.
__extension__ typedef __int128 Wide;

// One row per bindable format. The two packed formats share their luma operations and are told
// apart later, in lumaOf, by the image's format code.
struct FormatOperations {
  BeautyPixelFormat format;
  BeautyReadPixel readPixel;
  BeautyStampLight stampLight;
  BeautyMirroredSimilarity mirroredSimilarity;
  BeautyCompareBrightness compareBrightness;
};

// The Cr-first semi-planar format has no row because both bind functions relabel it as
// SemiPlanar420 before the lookup. A format missing here makes the bind return
// FaceStatus_Unsupported.
const FormatOperations kOperations[] = {
    {BeautyFormat_Planar444, &Beauty_ReadPixelPlanar444, &Beauty_StampLightPlanar,
     &Beauty_MirroredSimilarityPlanar, &Beauty_CompareBrightnessPlanar},
    {BeautyFormat_YCbYCr, &Beauty_ReadPixelYCbYCr, &Beauty_StampLightPacked, &Beauty_MirroredSimilarityPacked,
     &Beauty_CompareBrightnessPacked},
    {BeautyFormat_CbYCrY, &Beauty_ReadPixelCbYCrY, &Beauty_StampLightPacked, &Beauty_MirroredSimilarityPacked,
     &Beauty_CompareBrightnessPacked},
    {BeautyFormat_Planar422, &Beauty_ReadPixelPlanar422, &Beauty_StampLightPlanar,
     &Beauty_MirroredSimilarityPlanar, &Beauty_CompareBrightnessPlanar},
    {BeautyFormat_SemiPlanar420, &Beauty_ReadPixelSemiPlanar420, &Beauty_StampLightPlanar,
     &Beauty_MirroredSimilarityPlanar, &Beauty_CompareBrightnessPlanar},
    {BeautyFormat_Planar420, &Beauty_ReadPixelPlanar420, &Beauty_StampLightPlanar,
     &Beauty_MirroredSimilarityPlanar, &Beauty_CompareBrightnessPlanar},
};

// Luma byte of pixel (x, y): plane 0 for the planar formats, every second byte of the packed ones.
struct LumaAccess {
  const std::uint8_t *data;
  std::int64_t stride;
  std::int64_t step;
  std::int64_t offset;
  // There is no bounds check, so callers clip the rectangle or test the pixel first. For CbYCrY, x
  // = 3 gives byte 3 * 2 + 1 = 7 of the row.
  const std::uint8_t *at(std::int64_t x, std::int64_t y) const {
    return data + y * stride + x * step + offset;
  }
};

LumaAccess lumaOf(const BeautyImage *image, bool packed) {
  LumaAccess access{image->planes[0].data, image->planes[0].stride, 1, 0};
  if (packed) {
    access.step = 2;
    access.offset = image->format == BeautyFormat_CbYCrY ? 1 : 0;
  }
  return access;
}

// The part of a rectangle that lies inside the image.
BeautyRect clipped(const BeautyRect &r, const BeautyImage *image) {
  // Widening to 64 bits before adding keeps x + width from overflowing. With x = -10, width = 30
  // and an image 100 wide, the result starts at 0 and is 20 wide.
  const std::int64_t x0 = std::max<std::int64_t>(r.x, 0), y0 = std::max<std::int64_t>(r.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(r.x) + r.width, image->width);
  const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(r.y) + r.height, image->height);
  // A rectangle that is empty or wholly outside becomes all zeros, so the loops in lumaSum do not
  // run.
  if (x1 <= x0 || y1 <= y0)
    return {0, 0, 0, 0};
  return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
          static_cast<std::int32_t>(y1 - y0)};
}

bool hasLuma(const BeautyImage *image) {
  return image && image->format != 0 && image->width != 0 && image->height != 0 && image->planes[0].data;
}

// A missing image or rectangle gives 0, the same as an empty one, so compareBrightness needs no
// checks of its own.
std::uint64_t lumaSum(const BeautyImage *image, const BeautyRect *rect, bool packed) {
  if (!hasLuma(image) || !rect)
    return 0;
  const BeautyRect r = clipped(*rect, image);
  const LumaAccess luma = lumaOf(image, packed);
  std::uint64_t sum = 0;
  for (std::int32_t y = r.y; y < r.y + r.height; ++y)
    for (std::int32_t x = r.x; x < r.x + r.width; ++x)
      sum += *luma.at(x, y);
  return sum;
}

std::int32_t compareBrightness(const BeautyImage *image, const BeautyRect *a, const BeautyRect *b,
                               bool packed) {
  // Totals are compared, not averages, so a larger rectangle weighs more. Equal sums, including
  // two empty rectangles, give 1.
  return lumaSum(image, b, packed) < lumaSum(image, a, packed) ? 2 : 1;
}

bool inside(const BeautyImage *image, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < image->width && y < image->height;
}

// Gathers sums, squares and cross products of both blocks in one pass, then multiplies a
// brightness term by a contrast and structure term. Means and variances stay multiplied by the
// pixel count, which keeps the arithmetic in integers.
std::int32_t mirroredSimilarity(const BeautyImage *image, const BeautyRect *a, const BeautyRect *b,
                                bool packed) {
  if (!hasLuma(image) || !a || !b || a->width <= 0 || a->height <= 0 || b->width <= 0 || b->height <= 0)
    return 0;
  const std::int64_t w = a->width, h = a->height;
  // Both blocks must lie inside the image: B is read with A's size from its right edge leftwards.
  const std::int64_t bRight = static_cast<std::int64_t>(b->x) + b->width - 1;
  // Two opposite corners are enough because the sizes are positive. With b->x = 50, b->width = 20
  // and a->width = 16, B is read from column 69 down to 54.
  if (!inside(image, a->x, a->y) || !inside(image, a->x + w - 1, a->y + h - 1) ||
      !inside(image, bRight - (w - 1), b->y) || !inside(image, bRight, b->y + h - 1))
    return 0;
  const LumaAccess luma = lumaOf(image, packed);
  std::int64_t sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (std::int64_t i = 0; i < h; ++i) {
    for (std::int64_t j = 0; j < w; ++j) {
      const std::int64_t pa = *luma.at(a->x + j, a->y + i);
      const std::int64_t pb = *luma.at(bRight - j, b->y + i);
      sa += pa;
      sb += pb;
      saa += pa * pa;
      sbb += pb * pb;
      sab += pa * pb;
    }
  }
  const Wide n = w * h;
  // These constants keep both divisors above zero on black or flat blocks. They are already scaled
  // by 1024 for the numerators, which is why the divisors take them shifted right by 10.
  const Wide c1 = 6659 * n * n, c2 = 59927 * n * n;
  const Wide wa = sa, wb = sb;
  const Wide l = (c1 + 2048 * wa * wb) / (wa * wa + wb * wb + (c1 >> 10));
  // Both factors carry 10 fraction bits, so v carries 20. The variance part of the divisor cannot
  // go negative, since n times a sum of squares is at least the square of the sum.
  const Wide v =
      l * (2048 * (n * sab - wa * wb) + c2) / (n * (Wide(saa) + sbb) + (c2 >> 10) - wa * wa - wb * wb);
  // Drops 10 of the 20 fraction bits and rounds halves away from zero. For v = 1048576 the steps
  // give 2048, 2049 and 1024; v = 512 gives 1 and v = -512 gives -1.
  return static_cast<std::int32_t>((((v + (v < 0 ? -1 : 0)) >> 9) + 1) >> 1);
}

// Works out a brighter target for each covered pixel from the light template, then moves the luma
// part of the way there by mask times strength. Missing inputs stamp nothing and still return
// FaceStatus_Ok.
std::int32_t stampLight(BeautyImage *image, const BeautyImage *light, const BeautyImage *mask,
                        const BeautyRect *rect, std::uint32_t level, bool packed) {
  if (!hasLuma(image) || !light || !mask || !rect || !light->planes[0].data || !mask->planes[0].data)
    return FaceStatus_Ok;
  const std::int64_t tw = light->width, th = light->height;
  // Centres the template on the rectangle, which sets only the position and does not crop it. With
  // x = 100, width = 21 and a template 16 wide, x0 is 100 + 6 / 2 = 103.
  const std::int64_t x0 = rect->x + (rect->width - tw + 1) / 2;
  const std::int64_t y0 = rect->y + (rect->height - th + 1) / 2;
  const std::int64_t strength = level & 0xFFFFFF;
  LumaAccess luma = lumaOf(image, packed);
  for (std::int64_t i = 0; i < th; ++i) {
    for (std::int64_t j = 0; j < tw; ++j) {
      if (!inside(image, x0 + j, y0 + i))
        continue;
      // Both templates are indexed by the light's width and no stride, so their rows must lie back
      // to back and the mask must match the light's size.
      const std::int64_t t = light->planes[0].data[i * tw + j];
      const std::int64_t m = mask->planes[0].data[i * tw + j];
      // LumaAccess holds a const pointer because the measuring routines share it; the image here
      // is writable, so the cast is valid.
      std::uint8_t *y = const_cast<std::uint8_t *>(luma.at(x0 + j, y0 + i));
      const std::int64_t c = *y + t;
      // The target lies between the overflow of y + t above 255 and the sum capped at 255, placed
      // by t squared. For y = 100 and t = 200 that is 45 + (210 * 40000 >> 16) = 173.
      std::int64_t target = std::max<std::int64_t>(c - 255, 0);
      target += ((std::min<std::int64_t>(c, 255) - target) * t * t) >> 16;
      // Luma is only raised, so t = 0 leaves the pixel alone. Continuing with target 173, m = 255
      // and strength = 128, the step is 73 * 255 * 128 >> 16 = 36 and y becomes 136.
      if (*y < target)
        *y = static_cast<std::uint8_t>(*y + (((target - *y) * m * strength) >> 16));
    }
  }
  return FaceStatus_Ok;
}

// Pixel count of one side at most limit, the other side in proportion.
void fitSide(std::uint32_t width, std::uint32_t height, std::uint32_t limit, std::uint32_t *w,
             std::uint32_t *h) {
  // The longer side is capped and a small photo is never enlarged. For 4000 x 3000 and limit 1024
  // the result is 1024 x 768; the 64-bit product keeps large sides from wrapping.
  if (width > height) {
    *w = std::min(width, limit);
    *h = static_cast<std::uint32_t>(static_cast<std::uint64_t>(height) * *w / width);
  } else {
    *h = std::min(height, limit);
    *w = height == 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(width) * *h / height);
  }
}

// Ratio a / b with 10 fraction bits, rounded down: 4000 to 1024 gives 4000, and the way back gives
// 262. Inverse factors are therefore not exact reciprocals.
std::uint32_t factor(std::uint32_t a, std::uint32_t b) {
  return b == 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) * 1024 / b);
}

} // namespace

// The exchange is its own inverse, so binding and restoring share it. An odd number of calls
// leaves the caller's photo with Cb and Cr exchanged.
void Beauty_SwapChromaPairs(BeautyPlane plane, std::uint32_t height) {
  // An odd stride exchanges the same pairs both ways, so the plane still comes back byte for byte.
  if (!plane.data || plane.stride <= 0 || height < 2)
    return;
  // An odd height has a last chroma row of its own, which the passes read and write too.
  for (std::uint32_t row = 0; row < (height + 1) / 2; ++row) {
    std::uint8_t *p = plane.data + static_cast<std::size_t>(row) * static_cast<std::size_t>(plane.stride);
    for (std::int32_t i = 0; i < plane.stride / 2; ++i)
      std::swap(p[2 * i], p[2 * i + 1]);
  }
}

FaceEngineStatus Beauty_BindImage(BeautyLibrary *library, std::int32_t keep, BeautyImage *workImage,
                                  BeautyImage *image, BeautyProgress progress, void *context) {
  if (!library || !image)
    return FaceStatus_BadArgument;
  BeautyBoundState &b = library->bound;
  // This forgets any exchange recorded by an earlier bind, so Beauty_RestoreChroma must run before
  // the next bind or that earlier photo stays exchanged.
  b = BeautyBoundState{};
  b.region.image = *image;
  b.region.originX = 0;
  b.region.originY = 0;
  // The caller's pixels change but its descriptor does not; only the bound copy is relabelled.
  // Plane and height are saved so that the restore covers exactly the same rows, and the flag is
  // set before the checks below can fail.
  if (image->format == BeautyFormat_SemiPlanar420Swapped) {
    b.chromaSwapped = 1;
    b.region.image.format = BeautyFormat_SemiPlanar420;
    b.swappedChroma = image->planes[1];
    b.swappedHeight = image->height;
    Beauty_SwapChromaPairs(b.swappedChroma, b.swappedHeight);
  }
  b.region.boundWidth = static_cast<std::int32_t>(image->width);
  b.region.boundHeight = static_cast<std::int32_t>(image->height);
  const FormatOperations *ops = nullptr;
  for (const FormatOperations &candidate : kOperations)
    if (candidate.format == b.region.image.format)
      ops = &candidate;
  if (!ops) {
    b.readPixel = nullptr;
    return FaceStatus_Unsupported;
  }
  b.readPixel = ops->readPixel;
  b.stampLight = ops->stampLight;
  b.mirroredSimilarity = ops->mirroredSimilarity;
  b.compareBrightness = ops->compareBrightness;
  // Without a caller's work image, Beauty_ProcessFaces scales the faces from photo to work
  // coordinates; with one it takes them as they are.
  b.ownsWorkImage = workImage == nullptr ? 1 : 0;
  b.releaseScaledCopy = keep == 0 ? 1 : 0;
  const std::uint32_t width = image->width, height = image->height;
  if (workImage) {
    b.workImage = *workImage;
    if (workImage->format == BeautyFormat_SemiPlanar420Swapped) {
      b.workChromaSwapped = 1;
      b.workImage.format = BeautyFormat_SemiPlanar420;
      b.swappedWorkChroma = workImage->planes[1];
      b.swappedWorkHeight = workImage->height;
      Beauty_SwapChromaPairs(b.swappedWorkChroma, b.swappedWorkHeight);
    }
    b.workWidth = workImage->width;
    b.workHeight = workImage->height;
  } else {
    fitSide(width, height, 1024, &b.workWidth, &b.workHeight);
  }
  // The small size is fitted from the photo, not from the work size, so a supplied work image does
  // not affect it.
  fitSide(width, height, 320, &b.smallWidth, &b.smallHeight);
  b.imageWidth = width;
  b.imageHeight = height;
  // Clearing the lowest bit makes the sizes even, also for a supplied work image. A 1000 x 335
  // photo gives a small size of 320 x 107, which becomes 320 x 106.
  b.workWidth &= ~1u;
  b.workHeight &= ~1u;
  b.smallWidth &= ~1u;
  b.smallHeight &= ~1u;
  // fitSide never enlarges, so only a supplied work image can fail this test.
  if (b.workWidth > width || b.workHeight > height || b.smallWidth > width || b.smallHeight > height)
    return FaceStatus_BadArgument;
  // A photo too thin for an even work or small size has nothing to work on.
  if (b.workWidth == 0 || b.workHeight == 0 || b.smallWidth == 0 || b.smallHeight == 0)
    return FaceStatus_BadArgument;
  b.imageBound = 1;
  // Factors are taken after the sizes are made even, so they match the sizes actually used.
  b.workToImageX = factor(width, b.workWidth);
  b.workToImageY = factor(height, b.workHeight);
  b.smallToImageX = factor(width, b.smallWidth);
  b.smallToImageY = factor(height, b.smallHeight);
  b.imageToWorkX = factor(b.workWidth, width);
  b.imageToWorkY = factor(b.workHeight, height);
  // Area of the small size in units where 320 x 240 counts as 75; 320 x 180 gives 56.
  b.smallAreaUnits =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(b.smallWidth) * b.smallHeight * 75 / 76800);
  // Every binding starts the skin features from the middle percentile.
  library->skin.extentClass = 1;
  // A missing callback is replaced by one that does nothing, so the pointer can be called after a
  // successful bind. An early return leaves the previous callback in place.
  library->progress = progress ? progress : &Beauty_NoProgress;
  library->progressContext = context;
  return FaceStatus_Ok;
}

// Relabels a local copy as Cb-first, so Beauty_BindImage finds a table row without seeing a reason
// to touch the pixels. No exchange is recorded, and a later Beauty_RestoreChroma changes nothing.
FaceEngineStatus Beauty_BindImageInPlace(BeautyLibrary *library, const BeautyImage *image) {
  if (!library || !image)
    return FaceStatus_BadArgument;
  BeautyImage local = *image;
  const bool crFirst = local.format == BeautyFormat_SemiPlanar420Swapped;
  if (crFirst)
    local.format = BeautyFormat_SemiPlanar420;
  const FaceEngineStatus status = Beauty_BindImage(library, 0, nullptr, &local, nullptr, nullptr);
  if (crFirst) {
    // The true format code goes back into the bound copy, and the pixel reader is cleared because
    // the Cb-first one would return Cb and Cr exchanged.
    library->bound.region.image.format = BeautyFormat_SemiPlanar420Swapped;
    library->bound.readPixel = nullptr;
  }
  return status;
}

void Beauty_RestoreChroma(BeautyLibrary *library) {
  if (!library)
    return;
  // Works from the saved planes rather than the bound image. Clearing the flags afterwards makes a
  // second call harmless, where another exchange would undo the first.
  BeautyBoundState &b = library->bound;
  if (b.chromaSwapped)
    Beauty_SwapChromaPairs(b.swappedChroma, b.swappedHeight);
  if (b.workChromaSwapped)
    Beauty_SwapChromaPairs(b.swappedWorkChroma, b.swappedWorkHeight);
  b.chromaSwapped = 0;
  b.workChromaSwapped = 0;
  b.swappedChroma = {};
  b.swappedWorkChroma = {};
}

std::int32_t Beauty_NoProgress(void *, std::int32_t, std::int32_t) {
  return 0;
}

void Beauty_ReadPixelPlanar444(const BeautyImage *im, std::uint32_t x, std::uint32_t y, std::uint8_t *out) {
  out[0] = im->planes[0].data[static_cast<std::int64_t>(y) * im->planes[0].stride + x];
  out[1] = im->planes[1].data[static_cast<std::int64_t>(y) * im->planes[1].stride + x];
  out[2] = im->planes[2].data[static_cast<std::int64_t>(y) * im->planes[2].stride + x];
}

// Chroma is halved across but not down: pixel (5, 3) takes chroma column 2 of row 3.
void Beauty_ReadPixelPlanar422(const BeautyImage *im, std::uint32_t x, std::uint32_t y, std::uint8_t *out) {
  out[0] = im->planes[0].data[static_cast<std::int64_t>(y) * im->planes[0].stride + x];
  out[1] = im->planes[1].data[static_cast<std::int64_t>(y) * im->planes[1].stride + x / 2];
  out[2] = im->planes[2].data[static_cast<std::int64_t>(y) * im->planes[2].stride + x / 2];
}

// Chroma is halved both ways: pixel (5, 3) takes chroma column 2 of row 1.
void Beauty_ReadPixelPlanar420(const BeautyImage *im, std::uint32_t x, std::uint32_t y, std::uint8_t *out) {
  out[0] = im->planes[0].data[static_cast<std::int64_t>(y) * im->planes[0].stride + x];
  out[1] = im->planes[1].data[static_cast<std::int64_t>(y / 2) * im->planes[1].stride + x / 2];
  out[2] = im->planes[2].data[static_cast<std::int64_t>(y / 2) * im->planes[2].stride + x / 2];
}

void Beauty_ReadPixelSemiPlanar420(const BeautyImage *im, std::uint32_t x, std::uint32_t y,
                                   std::uint8_t *out) {
  out[0] = im->planes[0].data[static_cast<std::int64_t>(y) * im->planes[0].stride + x];
  // Clearing the low bit of x finds the start of the pair, so x = 4 and x = 5 both read bytes 4
  // and 5. The first byte is taken as Cb, which is why a Cr-first photo needs the exchange.
  const std::uint8_t *pair =
      im->planes[1].data + static_cast<std::int64_t>(y / 2) * im->planes[1].stride + (x & ~1u);
  out[1] = pair[0];
  out[2] = pair[1];
}

void Beauty_ReadPixelYCbYCr(const BeautyImage *im, std::uint32_t x, std::uint32_t y, std::uint8_t *out) {
  const std::uint8_t *q =
      im->planes[0].data + static_cast<std::int64_t>(y) * im->planes[0].stride + 2 * std::int64_t(x);
  out[0] = q[0];
  // Two pixels share four bytes, and an odd x looks back for its Cb: x = 3 starts at byte 6 and
  // reads Cb at 5 and Cr at 7. An even x reads three bytes ahead, so a row must hold the whole
  // pair.
  out[1] = (x & 1) == 0 ? q[1] : q[-1];
  out[2] = (x & 1) == 0 ? q[3] : q[1];
}

void Beauty_ReadPixelCbYCrY(const BeautyImage *im, std::uint32_t x, std::uint32_t y, std::uint8_t *out) {
  const std::uint8_t *q =
      im->planes[0].data + static_cast<std::int64_t>(y) * im->planes[0].stride + 2 * std::int64_t(x);
  out[0] = q[1];
  // Here chroma comes before luma: x = 3 starts at byte 6 and reads luma at 7, Cb at 4 and Cr at
  // 6.
  out[1] = (x & 1) == 0 ? q[0] : q[-2];
  out[2] = (x & 1) == 0 ? q[2] : q[0];
}

// The unused library parameter keeps the signature that the table's function type asks for; the
// same holds for the wrappers below.
std::int32_t Beauty_CompareBrightnessPlanar(BeautyLibrary *, const BeautyImage *image, const BeautyRect *a,
                                            const BeautyRect *b) {
  return compareBrightness(image, a, b, false);
}

std::int32_t Beauty_CompareBrightnessPacked(BeautyLibrary *, const BeautyImage *image, const BeautyRect *a,
                                            const BeautyRect *b) {
  return compareBrightness(image, a, b, true);
}

std::int32_t Beauty_MirroredSimilarityPlanar(BeautyLibrary *, const BeautyImage *image, const BeautyRect *a,
                                             const BeautyRect *b) {
  return mirroredSimilarity(image, a, b, false);
}

std::int32_t Beauty_MirroredSimilarityPacked(BeautyLibrary *, const BeautyImage *image, const BeautyRect *a,
                                             const BeautyRect *b) {
  return mirroredSimilarity(image, a, b, true);
}

std::int32_t Beauty_StampLightPlanar(BeautyLibrary *, BeautyImage *image, const BeautyImage *light,
                                     const BeautyImage *mask, const BeautyRect *rect, std::uint32_t level) {
  return stampLight(image, light, mask, rect, level, false);
}

std::int32_t Beauty_StampLightPacked(BeautyLibrary *, BeautyImage *image, const BeautyImage *light,
                                     const BeautyImage *mask, const BeautyRect *rect, std::uint32_t level) {
  return stampLight(image, light, mask, rect, level, true);
}
