/*
 * Resamples a rectangle of a source image into an already allocated target, with one routine for
 * each way the bytes are arranged. Beauty_NearestScale chooses by the source's format, while the
 * planar and semi-planar entry points can also be called directly and derive their own steps. The
 * routines share 16.16 steps, and the whole part of a position selects the source row or column.
 * Nothing here checks the rectangle or the planes, and the target's width and height must not be
 * zero because the steps divide by them.
 */
#include "faceengine/kit/nearestscale.h"

#include <cstring>

namespace {

// Source distance per target pixel in 16.16, across and down; 65536 means one to one.
struct Steps {
  std::uint32_t sx;
  std::uint32_t sy;
};

Steps stepsFor(const NearestSource &source, const BeautyImage *target) {
  // Rounding down keeps the last position inside the rectangle. For 5 columns into 3 the step is
  // 327680 / 3 = 109226, and the columns read are 0, 1 and 3.
  return {static_cast<std::uint32_t>((std::uint64_t(source.width) << 16) / target->width),
          static_cast<std::uint32_t>((std::uint64_t(source.height) << 16) / target->height)};
}

const std::uint8_t *sourceRow(const BeautyPlane &plane, std::int64_t row) {
  return plane.data + row * plane.stride;
}
std::uint8_t *targetRow(const BeautyPlane &plane, std::int64_t row) {
  return plane.data + row * plane.stride;
}

// Samples of bytesPerSample bytes each (1 for planes, 3 or 4 for packed pixels).
void scaleSamples(const BeautyPlane &from, std::int32_t x0, std::int32_t y0, const Steps &steps,
                  const BeautyPlane &to, std::uint32_t columns, std::uint32_t rows, int bytesPerSample) {
  // The accumulators are 64 bits wide because a position from 65536 pixels on no longer fits 32
  // bits in 16.16.
  std::uint64_t rowAccumulator = 0;
  for (std::uint32_t j = 0; j < rows; ++j, rowAccumulator += steps.sy) {
    const std::uint8_t *in = sourceRow(from, y0 + std::int64_t(rowAccumulator >> 16));
    std::uint8_t *out = targetRow(to, j);
    std::uint64_t columnAccumulator = 0;
    for (std::uint32_t k = 0; k < columns; ++k, columnAccumulator += steps.sx) {
      const std::uint8_t *pixel = in + (x0 + std::int64_t(columnAccumulator >> 16)) * bytesPerSample;
      std::memcpy(out + std::size_t(k) * bytesPerSample, pixel, bytesPerSample);
    }
  }
}

// A chroma plane subsampled by shiftX and shiftY; an odd rectangle origin starts half a chroma
// sample in. The target holds the chroma of every target pixel, odd last ones included.
void scaleChroma(const BeautyPlane &from, const NearestSource &source, const Steps &steps,
                 const BeautyPlane &to, const BeautyImage *target, int shiftX, int shiftY) {
  // The shifts are 0 or 1, so adding the shift itself rounds up: 5 pixels give 3 samples with
  // shift 1 and stay 5 with shift 0.
  std::uint32_t columns = (target->width + shiftX) >> shiftX;
  std::uint32_t rows = (target->height + shiftY) >> shiftY;
  std::int32_t cx = source.x0 >> shiftX;
  std::int32_t cy = source.y0 >> shiftY;
  // 32768 is one half in 16.16. With x0 = 3 and shift 1, cx is 1 and the phase adds 0.5, which
  // together make 3 / 2; without subsampling x0 is used as it is.
  std::uint64_t phaseX = (shiftX && (source.x0 & 1)) ? 32768 : 0;
  std::uint64_t phaseY = (shiftY && (source.y0 & 1)) ? 32768 : 0;
  std::uint64_t rowAccumulator = phaseY;
  // The luma step serves chroma too, as source and target chroma are reduced by the same factor.
  for (std::uint32_t j = 0; j < rows; ++j, rowAccumulator += steps.sy) {
    const std::uint8_t *in = sourceRow(from, cy + std::int64_t(rowAccumulator >> 16));
    std::uint8_t *out = targetRow(to, j);
    std::uint64_t columnAccumulator = phaseX;
    for (std::uint32_t k = 0; k < columns; ++k, columnAccumulator += steps.sx)
      out[k] = in[cx + std::int64_t(columnAccumulator >> 16)];
  }
}

// Cb Cr pairs of 4:2:0: each target pair is the source pair that holds the sampled luma column, so
// the pair order of the source is kept.
void scaleChromaPairs(const NearestSource &source, const Steps &steps, BeautyImage *target) {
  const BeautyPlane &from = source.image->planes[1];
  const BeautyPlane &to = target->planes[1];
  std::uint32_t pairs = (target->width + 1) / 2;
  std::uint32_t rows = (target->height + 1) / 2;
  std::uint64_t rowAccumulator = 0;
  for (std::uint32_t j = 0; j < rows; ++j, rowAccumulator += steps.sy) {
    const std::uint8_t *in = sourceRow(from, source.y0 / 2 + std::int64_t(rowAccumulator >> 16));
    std::uint8_t *out = targetRow(to, j);
    std::uint64_t columnAccumulator = 0;
    // A target pair spans two luma columns, hence the doubled step, widened first so that doubling
    // cannot overflow.
    for (std::uint32_t k = 0; k < pairs; ++k, columnAccumulator += 2 * std::uint64_t(steps.sx)) {
      // Clearing the lowest bit gives the first byte of the pair. With x0 = 3 and a step of 65536,
      // pair 1 samples column 5 and copies bytes 4 and 5.
      std::int64_t byteColumn = (source.x0 + std::int64_t(columnAccumulator >> 16)) & ~std::int64_t(1);
      out[2 * k] = in[byteColumn];
      out[2 * k + 1] = in[byteColumn + 1];
    }
  }
}

// Packed 4:2:2, one four-byte group per target pixel pair; lumaOffset 0 for Y0 Cb Y1 Cr, 1 for
// Cb Y0 Cr Y1.
void scalePacked422(const NearestSource &source, const Steps &steps, BeautyImage *target, int lumaOffset) {
  const BeautyPlane &from = source.image->planes[0];
  const BeautyPlane &to = target->planes[0];
  // Luma and chroma alternate byte by byte, so chroma sits at whichever of offsets 0 and 1 luma
  // does not use.
  int chromaOffset = 1 - lumaOffset;
  std::uint32_t groups = (target->width + 1) / 2;
  std::uint64_t rowAccumulator = 0;
  for (std::uint32_t j = 0; j < target->height; ++j, rowAccumulator += steps.sy) {
    const std::uint8_t *in = sourceRow(from, source.y0 + std::int64_t(rowAccumulator >> 16));
    std::uint8_t *out = targetRow(to, j);
    for (std::uint32_t k = 0; k < groups; ++k) {
      // Both luma columns are computed from k directly. With a step of 98304 (1.5), group 2 covers
      // target pixels 4 and 5 and reads columns 6 and 7.
      std::int64_t first = source.x0 + std::int64_t((2 * std::uint64_t(k) * steps.sx) >> 16);
      // An odd last target pixel has no partner: its group repeats its own luma.
      std::int64_t second = 2 * k + 1 < target->width
                                ? source.x0 + std::int64_t(((2 * std::uint64_t(k) + 1) * steps.sx) >> 16)
                                : first;
      // Both chroma bytes come from the group holding the first sampled pixel, even when the
      // second pixel lies in another group, so Cb and Cr stay a matching pair.
      const std::uint8_t *group = in + (first >> 1) * 4;
      std::uint8_t *o = out + std::size_t(k) * 4;
      // A pixel takes two bytes, so its luma is at twice its column plus the offset.
      o[lumaOffset] = in[2 * first + lumaOffset];
      o[lumaOffset + 2] = in[2 * second + lumaOffset];
      o[chromaOffset] = group[chromaOffset];
      o[chromaOffset + 2] = group[chromaOffset + 2];
    }
  }
}

// The steps count whole pixels, so the same ones serve every bytesPerSample.
void scalePlane0(const NearestSource &source, const Steps &steps, BeautyImage *target, int bytesPerSample) {
  scaleSamples(source.image->planes[0], source.x0, source.y0, steps, target->planes[0], target->width,
               target->height, bytesPerSample);
}

} // namespace

// This list must match the cases of Beauty_NearestScale: Beauty_ImageResize asks here before it
// allocates and ignores the scaler's own result, so a format listed only here would yield a target
// that was never filled.
bool Beauty_ResizeHasRule(BeautyPixelFormat format) {
  switch (format) {
  case 0x10200001:
  case 0x20200001:
  case 0x30200001:
  case 0x30100001:
  case 0x30100002:
  case 0x20000001:
  case 0x20000002:
  case 0x10000001:
  case 0x50000001:
  case 0x50000004:
  case 0x40000001:
    return true;
  default:
    return false;
  }
}

// Narrower than the resize list: 0x50000001 and 0x50000004 are left out, although
// Beauty_NearestScale can handle both.
bool Beauty_RegionScaleHasRule(BeautyPixelFormat format) {
  switch (format) {
  case 0x30100001:
  case 0x30100002:
  case 0x30200001:
  case 0x20200001:
  case 0x10200001:
  case 0x10000001:
  case 0x40000001:
  case 0x20000001:
  case 0x20000002:
    return true;
  default:
    return false;
  }
}

void Beauty_NearestScalePlanar(const NearestSource &source, BeautyImage *target) {
  Steps steps = stepsFor(source, target);
  scalePlane0(source, steps, target, 1);
  int shiftX = 0;
  int shiftY = 0;
  // Plane 0 is already written at this point, so a format outside the three cases gets that plane
  // and no chroma.
  switch (source.image->format) {
  case 0x10200001:
    break;
  case 0x20200001:
    shiftX = 1;
    break;
  case 0x30200001:
    shiftX = 1;
    shiftY = 1;
    break;
  default:
    return;
  }
  for (int c = 1; c <= 2; ++c)
    scaleChroma(source.image->planes[c], source, steps, target->planes[c], target, shiftX, shiftY);
}

// The format is not tested here; the caller must pass images whose plane 1 holds chroma pairs at
// half height.
void Beauty_NearestScaleSemiPlanar(const NearestSource &source, BeautyImage *target) {
  Steps steps = stepsFor(source, target);
  scalePlane0(source, steps, target, 1);
  scaleChromaPairs(source, steps, target);
}

bool Beauty_NearestScale(const NearestSource &source, BeautyImage *target) {
  // The steps are computed before the format is looked at, so a target with a zero side is not
  // allowed even for a format without a rule.
  Steps steps = stepsFor(source, target);
  switch (source.image->format) {
  case 0x10200001:
  case 0x20200001:
  case 0x30200001:
    Beauty_NearestScalePlanar(source, target);
    return true;
  case 0x30100001:
  case 0x30100002:
    Beauty_NearestScaleSemiPlanar(source, target);
    return true;
  case 0x20000001:
    // The last argument is the luma offset, the only difference between the two packed 4:2:2
    // orders.
    scalePacked422(source, steps, target, 0);
    return true;
  case 0x20000002:
    scalePacked422(source, steps, target, 1);
    return true;
  case 0x10000001:
  case 0x50000001:
    scalePlane0(source, steps, target, 3);
    return true;
  case 0x50000004:
    scalePlane0(source, steps, target, 4);
    return true;
  case 0x40000001:
    scalePlane0(source, steps, target, 1);
    return true;
  default:
    return false;
  }
}
