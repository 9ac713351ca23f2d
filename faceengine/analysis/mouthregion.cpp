/*
 * Cuts the mouth out of an image as luma and Cr on a turned grid, and finds the opening between
 * the lips on such a grid. The search takes buffers like those the cut-out makes, plus the lip
 * lines of a mouth record. It maps those lines to the grid, moves them in each column to the
 * strongest Cr change, then drops marked cells that are too red or too dark. The caller owns the
 * two sample buffers; the search frees its own working memory before it returns.
 */
#include "faceengine/analysis/mouthregion.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/columnpaths.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"

namespace {

std::int32_t round16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

// Packed 4:2:2: luma of the pixel and V of its pair, walked on the turned grid.
void samplePacked(const BeautyImage &image, const std::int32_t *centre,
                              std::int32_t w, std::int32_t h, std::int32_t angle, std::int32_t step,
                              std::uint8_t *luma, std::uint8_t *chroma) {
  // Cb Y Cr Y keeps luma in the odd bytes and Cr at byte 2 of each four; Y Cb Y Cr keeps luma in
  // the even bytes and Cr at byte 3.
  const bool vFirstPair = image.format == BeautyFormat_CbYCrY;
  const std::int32_t lumaOffset = vFirstPair ? 1 : 0, chromaOffset = vFirstPair ? 2 : 3;
  const int k = Beauty_FiveDegreeIndex(angle);
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  const std::int64_t stride = image.planes[0].stride;
  const std::int64_t height = image.height;
  const std::uint8_t *data = image.planes[0].data;
  for (std::int32_t i = 0; i < h; ++i) {
    for (std::int32_t j = 0; j < w; ++j) {
      const std::int64_t dj = j - w / 2, di = i - h / 2;
      const std::int64_t x = centre[0] + round16(dj * c + di * s);
      const std::int64_t y = centre[1] + round16(-dj * s + di * c);
      // The centre counts in grid steps, so the turned position is multiplied by step only here; a
      // pixel takes two bytes.
      const std::int64_t b = 2 * step * x, row = step * y;
      // The margin of 3 keeps the Cr byte, at most b + 3, inside the row. Skipped cells keep the
      // value the caller filled in.
      if (b < 0 || b >= stride - 3 || row < 0 || row >= height)
        continue;
      const std::uint8_t *line = data + row * stride;
      luma[i * w + j] = line[b + lumaOffset];
      // Both pixels of a pair share one Cr: with x = 5 and step 1, b is 10, the pair starts at
      // byte 8 and Y Cb Y Cr has its Cr at byte 11.
      chroma[i * w + j] = line[(b & ~std::int64_t(3)) + chromaOffset];
    }
  }
}

} // namespace

FaceEngineStatus Beauty_AnalyseMouthRegion(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                                           const std::int32_t *centre, const std::int32_t *size,
                                           std::int32_t angle, std::int32_t step, std::uint8_t **lumaOut,
                                           std::uint8_t **chromaOut) {
  if (!image || !Beauty_ImageIsValid(image) || !centre || !size || !lumaOut || !chromaOut)
    return FaceStatus_NothingFound;
  if (centre[0] < 0 || centre[0] >= static_cast<std::int32_t>(image->width) || centre[1] < 0 ||
      centre[1] >= static_cast<std::int32_t>(image->height))
    return FaceStatus_NothingFound;
  // An empty grid or step has nothing to sample.
  if (size[0] < 1 || size[1] < 1 || step < 1)
    return FaceStatus_NothingFound;
  if (!allocatorSlot || !*allocatorSlot)
    return FaceStatus_OutOfMemory;
  // The outputs are cleared only past the checks above, so after an earlier failure they still
  // hold what the caller put there.
  FaceAllocator *allocator = *allocatorSlot;
  *lumaOut = nullptr;
  *chromaOut = nullptr;
  switch (image->format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_SemiPlanar420Swapped:
  case BeautyFormat_Planar420: {
    std::uint8_t *luma = nullptr, *chroma = nullptr;
    FaceEngineStatus status = Beauty_ExtractRotatedPlane(0, allocator, image, centre, size, angle, step, &luma);
    if (status != FaceStatus_Ok)
      return status;
    status = Beauty_ExtractRotatedPlane(2, allocator, image, centre, size, angle, step, &chroma);
    if (status != FaceStatus_Ok) {
      // The outputs are set only once both planes exist, so the luma plane has no other owner yet
      // and must be released here.
      Beauty_Free(allocator, luma);
      return status;
    }
    *lumaOut = luma;
    *chromaOut = chroma;
    return FaceStatus_Ok;
  }
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY: {
    const std::uint32_t bytes = Beauty_AllocSize(static_cast<std::uint64_t>(size[0]), size[1]);
    auto *luma = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, bytes));
    auto *chroma = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, bytes));
    if (!luma || !chroma) {
      Beauty_Free(allocator, luma);
      Beauty_Free(allocator, chroma);
      return FaceStatus_OutOfMemory;
    }
    // samplePacked skips cells outside the image, so this fill is what gives them the neutral 128.
    std::memset(luma, 128, bytes);
    std::memset(chroma, 128, bytes);
    samplePacked(*image, centre, size[0], size[1], angle, step, luma, chroma);
    *lumaOut = luma;
    *chromaOut = chroma;
    return FaceStatus_Ok;
  }
  default:
    return FaceStatus_Unsupported;
  }
}

void Beauty_ColumnCorrelate(const std::uint8_t *data, std::int32_t stride, std::int32_t rows, std::int32_t column,
                            const std::int32_t *kernel, std::int32_t kernelLength, std::int32_t *profile) {
  if (!data || !profile)
    return;
  // The first and last d rows lack a full window and are not written; they keep what profile held
  // before the call.
  const std::int32_t d = kernelLength >> 1;
  for (std::int32_t i = d; i <= rows - d - 1; ++i) {
    std::int32_t sum = 0;
    // The kernel is not flipped: its first entry weighs the topmost row. Taking off 128 changes
    // the result only for a kernel whose entries do not sum to zero.
    for (std::int32_t j = 0; j < kernelLength; ++j)
      sum += (data[static_cast<std::ptrdiff_t>(i - d + j) * stride + column] - 128) * kernel[j];
    profile[i] = sum;
  }
}

void Beauty_ResampleIntArray(const std::int32_t *src, std::int32_t n, std::int32_t *dst, std::int32_t m) {
  if (!src || !dst || n < 1 || m < 1)
    return;
  if (m == n) {
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(std::int32_t));
    return;
  }
  if (m < n) {
    // Q10 step through the source, rounded to the nearest entry: from 10 entries to 4 the step is
    // 2560 and entries 0, 3, 5 and 8 are picked.
    const std::int64_t a = static_cast<std::int64_t>(n) * 1024 / m;
    for (std::int32_t i = 0; i < m; ++i)
      dst[i] = src[std::min<std::int64_t>(n - 1, (i * a + 512) >> 10)];
    return;
  }
  // One source entry has no segment to interpolate along.
  if (n < 2) {
    std::fill(dst, dst + m, src[0]);
    return;
  }
  // a steps through the source and b through the destination, both in Q10. Source entry j sits at
  // destination index b * j, rounded up, and the values between are interpolated from there.
  const std::int64_t a = static_cast<std::int64_t>(n) * 1024 / m;
  const std::int64_t b = static_cast<std::int64_t>(m) * 1024 / n;
  for (std::int32_t i = 0; i < m; ++i) {
    const std::int64_t c = 1023 + i * a;
    // Stopping at n - 2 keeps j + 1 in the array, so the tail continues the last segment's slope:
    // 0, 10, 20 stretched to 6 gives 0, 5, 10, 15, 20, 25. Results can therefore pass the source's
    // range, and callers that use them as indices must clamp.
    const std::int64_t j = std::min<std::int64_t>(c >> 10, n - 2);
    const std::int64_t i0 = std::min<std::int64_t>((b * j + 1023) >> 10, m - 2);
    const std::int64_t i1 = std::min<std::int64_t>((b * (j + 1) + 1023) >> 10, m - 1);
    const std::int64_t span = i1 - i0;
    dst[i] = static_cast<std::int32_t>(src[j] + (span == 0 ? 0 : (src[j + 1] - src[j]) * (i - i0) / span));
  }
}

FaceEngineStatus Beauty_FindMouthOpening(FaceAllocator *const *allocatorSlot, const std::int32_t *faceWidth,
                                         const std::int32_t *size, const std::uint8_t *luma,
                                         const std::uint8_t *chroma, const BeautyMouthAnalysis *mouth,
                                         std::uint8_t *mask, std::int32_t *upperOut, std::int32_t *lowerOut) {
  if (!mask)
    return FaceStatus_BadArgument;
  if (!size || size[0] < 1 || size[1] < 1)
    return FaceStatus_NothingFound;
  const std::int32_t w = size[0], h = size[1];
  // Cleared before the remaining checks, so that the early returns below leave an empty mask and
  // no old marks.
  std::memset(mask, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // The lines are rescaled by s / f: a record without a face width or lines has nothing to map.
  if (!faceWidth || !luma || !chroma || !mouth || !mouth->upperLip || !mouth->lowerLip || !mouth->mouthLine ||
      mouth->gridWidth < 1 || mouth->faceWidth == 0)
    return FaceStatus_NothingFound;
  if (!allocatorSlot || !*allocatorSlot)
    return FaceStatus_OutOfMemory;
  FaceAllocator *allocator = *allocatorSlot;
  const std::int64_t s = *faceWidth, f = mouth->faceWidth;
  // The half width grows with the grid: 40 rows give r = 2 and 5 kernel entries. Under 9 rows r is
  // 0 and the lone kernel entry is 0.
  const std::int32_t r = (h + 11) / 20, kernelLength = 2 * r + 1;
  BeautyImage smooth{};
  const FaceEngineStatus made = Beauty_ImageAllocGray(allocator, &smooth, static_cast<std::uint32_t>(w),
                                                      static_cast<std::uint32_t>(h));
  if (made != FaceStatus_Ok)
    return made;
  auto *ints = static_cast<std::int32_t *>(Beauty_Alloc(
      allocator, Beauty_AllocSize(static_cast<std::uint64_t>(h) + kernelLength + 3 * std::uint64_t(w), 4)));
  if (!ints) {
    Beauty_ImageFree(allocator, &smooth);
    return FaceStatus_OutOfMemory;
  }
  // Five arrays share one block: profile has h entries, kernel has kernelLength, and the three
  // lines have w each. A change to any length must also go into the allocation size, and only ints
  // is freed.
  std::int32_t *profile = ints, *kernel = profile + h, *line = kernel + kernelLength, *upper = line + w,
               *lower = upper + w;
  std::uint8_t *sm = smooth.planes[0].data;
  std::memset(sm, 128, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  Beauty_VerticalMean5(chroma, sm, w, h);
  Beauty_ResampleIntArray(mouth->mouthLine, mouth->gridWidth, line, w);
  Beauty_ResampleIntArray(mouth->upperLip, mouth->gridWidth, upper, w);
  Beauty_ResampleIntArray(mouth->lowerLip, mouth->gridWidth, lower, w);
  // Scales a recorded position from face width f to s: row 30 recorded at 100 becomes 36 at 120.
  // The clamp is needed because the results index the sample buffers directly.
  auto rescale = [&](std::int64_t v, std::int32_t limit) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v * s / f, 0, limit));
  };
  // Resampling matched only the number of columns; the rows stored in them still need the change
  // of scale.
  for (std::int32_t k = 0; k < w; ++k) {
    line[k] = rescale(line[k], h - 1);
    upper[k] = rescale(upper[k], h - 1);
    lower[k] = rescale(lower[k], h - 1);
  }
  const std::int32_t a = rescale(mouth->leftCorner, w - 1), b = rescale(mouth->rightCorner, w - 1);
  // Rows above count negative and rows below positive, so the response is negative where Cr falls
  // going down, from lip into opening, and positive where it rises again.
  for (std::int32_t j = 0; j < kernelLength; ++j)
    kernel[j] = j < r ? -1 : j == r ? 0 : 1;
  auto at = [w](std::int32_t x, std::int32_t y) { return static_cast<std::ptrdiff_t>(y) * w + x; };
  for (std::int32_t k = a; k <= b; ++k) {
    // The correlation skips the r rows at either end, which keep this plain Cr offset; without it
    // they would hold the previous column's values.
    for (std::int32_t y = 0; y < h; ++y)
      profile[y] = chroma[at(k, y)] - 128;
    Beauty_ColumnCorrelate(sm, w, h, k, kernel, kernelLength, profile);
    std::int32_t e1 = std::max(upper[k], line[k]);
    std::int32_t best = profile[e1];
    // The opening starts at the lowest response between the upper lip and the mouth line, the last
    // one on a tie. With r = 1 and smoothed Cr 150, 150, 130, 130, both middle rows give -20 and
    // the lower one wins, the first row of the opening.
    for (std::int32_t y = upper[k]; y <= line[k]; ++y)
      if (profile[y] <= best) {
        best = profile[y];
        e1 = y;
      }
    std::int32_t e2 = std::min(lower[k], line[k]);
    best = profile[e1];
    // Mirrors the search above for the rise of Cr into the lower lip. The strict test keeps the
    // first of equal rows, so 130, 130, 150, 150 ends the opening on its second row.
    for (std::int32_t y = line[k]; y <= lower[k]; ++y)
      if (profile[y] > best) {
        best = profile[y];
        e2 = y;
      }
    if (upperOut && lowerOut) {
      upperOut[k] = e1;
      lowerOut[k] = e2;
    }
    // Where the recorded lines cross and e1 lies below e2, the column gets no marks.
    for (std::int32_t y = e1; y <= e2; ++y)
      mask[at(k, y)] = 1;
  }
  // Columns outside the corners repeat the nearest corner's rows. With a beyond b no column was
  // measured, so there is nothing to repeat and the outputs stay untouched.
  if (upperOut && lowerOut && a <= b) {
    for (std::int32_t k = 0; k < a; ++k) {
      upperOut[k] = upperOut[a];
      lowerOut[k] = lowerOut[a];
    }
    for (std::int32_t k = b + 1; k < w; ++k) {
      upperOut[k] = upperOut[b];
      lowerOut[k] = lowerOut[b];
    }
  }
  // Despite its name this is the highest Cr on the mouth line between the corners; it serves below
  // as the redness limit for the opening.
  std::int32_t brightest = INT_MIN;
  std::int64_t lumaSum = 0;
  for (std::int32_t k = a; k <= b; ++k) {
    brightest = std::max<std::int32_t>(brightest, chroma[at(k, line[k])]);
    lumaSum += luma[at(k, line[k])];
  }
  // The darkness limit follows the mean luma on the mouth line: over 40 columns a sum of 3200
  // gives 60, and 3199 gives 50.
  const std::int32_t threshold = lumaSum >= 80 * static_cast<std::int64_t>(b - a + 1) ? 60 : 50;
  std::int32_t marked = 0;
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(w) * h; ++i) {
    if (!mask[i])
      continue;
    // Cells on the mouth line can fail only the luma test, since their own Cr went into the limit.
    if (chroma[i] > brightest || luma[i] < threshold)
      mask[i] = 0;
    else
      ++marked;
  }
  Beauty_Free(allocator, ints);
  Beauty_ImageFree(allocator, &smooth);
  // With too few marks the mask is not cleared again: up to 8 cells may stay set, and the row
  // outputs stay filled.
  return marked > 8 ? FaceStatus_Ok : FaceStatus_NothingFound;
}
