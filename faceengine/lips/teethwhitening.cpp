#include "faceengine/lips/teethwhitening.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/cachedanalysis.h"
#include "faceengine/analysis/mouthanalysis.h"
#include "faceengine/analysis/mouthanalysisteeth.h"
#include "faceengine/analysis/mouthregion.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/lips/featurestatus.h"
#include "faceengine/lips/maskedcurves.h"
#include "faceengine/lips/teethcurves.h"

namespace {

bool hasBox(const BeautyRect &r) {
  return r.width != 0 && r.height != 0;
}

bool lies(const BeautyRect &r, std::int64_t w, std::int64_t h) {
  return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + std::int64_t(r.width) <= w &&
         r.y + std::int64_t(r.height) <= h;
}

bool overlaps(const BeautyRect &a, const BeautyRect &b) {
  return std::max(a.x, b.x) <= std::min(a.x + a.width, b.x + b.width) &&
         std::max(a.y, b.y) <= std::min(a.y + a.height, b.y + b.height);
}

// The face and its eye boxes in photo pixels, or false when they do not lie in the photo.
bool faceInPhoto(const BeautyLibrary *library, const BeautyFaceWork &record, BeautyFace *scaled) {
  const BeautyBoundState &b = library->bound;
  *scaled = record.face;
  const std::int32_t fx = static_cast<std::int32_t>(b.workToImageX),
                     fy = static_cast<std::int32_t>(b.workToImageY);
  Beauty_ScaleRect(&record.face.rect, &scaled->rect, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox1, &scaled->eyeBox1, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox2, &scaled->eyeBox2, fx, fy);
  const std::int64_t w = b.imageWidth, h = b.imageHeight;
  if (!lies(scaled->rect, w, h))
    return false;
  for (const BeautyRect *eye : {&scaled->eyeBox1, &scaled->eyeBox2})
    if (hasBox(*eye) && (!lies(*eye, w, h) || !overlaps(*eye, scaled->rect)))
      return false;
  return true;
}

bool mouthQualifies(const BeautyMouthAnalysis &m) {
  return m.done == 1 && m.upperLip && m.lowerLip && m.mouthLine && m.leftCorner < m.rightCorner;
}

std::int32_t percent(std::int32_t q16) {
  return static_cast<std::int32_t>((std::abs(static_cast<std::int64_t>(q16)) * 100 + 32768) >> 16);
}

std::int32_t faceWidth(const BeautyFace &face, const BeautyMouthGrid &grid) {
  return static_cast<std::int32_t>(Beauty_RoundShift(std::int64_t(face.rect.width) * 1024 / grid.step, 10));
}

// The record's upper and lower lip lines on a w x h grid, scaled as the opening search scales them. A
// record measured at another size puts a line between two rows here; the lips are read on the row away
// from the opening, since the one towards it may hold teeth.
void lipRows(const BeautyMouthAnalysis &mouth, std::int32_t faceWidth, std::int32_t w, std::int32_t h,
             std::int32_t *upper, std::int32_t *lower) {
  Beauty_ResampleIntArray(mouth.upperLip, mouth.gridWidth, upper, w);
  Beauty_ResampleIntArray(mouth.lowerLip, mouth.gridWidth, lower, w);
  const std::int64_t f = mouth.faceWidth;
  for (std::int32_t k = 0; k < w; ++k) {
    upper[k] =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(upper[k]) * faceWidth / f, 0, h - 1));
    lower[k] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>((std::int64_t(lower[k]) * faceWidth + f - 1) / f, 0, h - 1));
  }
}

// The most cells the opening covers in one column: its thickness across the mouth.
std::int32_t openingThickness(const std::uint8_t *opening, std::int32_t w, std::int32_t h) {
  std::int32_t thickest = 0;
  for (std::int32_t x = 0; x < w; ++x) {
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < h; ++y)
      n += opening[static_cast<std::ptrdiff_t>(y) * w + x] != 0;
    thickest = std::max(thickest, n);
  }
  return thickest;
}

// Four passes of the box filter reach about 2 r cells past the opening, at least 10 with the smallest
// feather of 5. On an opening thinner than that the lips beside it are only a few cells high: the
// search's opening then takes in lip pixels, and the feather would whiten the rest of them. Such an
// opening loses its lip-coloured cells, is made whole between the teeth it keeps, and gets a feather
// that shrinks with its thickness, kept inside it; 0 for any other opening. scratch holds 4 w values.
std::int32_t thinOpeningFeather(const std::uint8_t *luma, const std::uint8_t *cr, std::uint8_t *opening,
                                std::int32_t w, std::int32_t h, const std::int32_t *upperLip,
                                const std::int32_t *lowerLip, std::int32_t *scratch) {
  if (openingThickness(opening, w, h) >= 20)
    return 0;
  Beauty_DropLipColouredCells(luma, cr, opening, w, h, upperLip, lowerLip);
  // What the search or the drop left out between teeth comes back, so that the teeth whiten evenly.
  Beauty_FillOpeningGaps(luma, cr, opening, w, h, std::max(3, openingThickness(opening, w, h)), scratch);
  return std::max(3, openingThickness(opening, w, h) / 4) | 1;
}

// The opening of the upright mouth at 1 / step, turned back to the photo's angle: a new buffer of its
// bounding size from the allocator. 97 when no opening is found.
FaceEngineStatus turnedOpening(BeautyLibrary *library, const BeautyFace &face, const BeautyMouthGrid &grid,
                               const BeautyMouthAnalysis &mouth, std::uint8_t **turned, std::int32_t *tw,
                               std::int32_t *th, std::int32_t *feather) {
  FaceAllocator *allocator = library->allocator;
  const std::int32_t mw = grid.size[0], mh = grid.size[1];
  auto *opening = static_cast<std::uint8_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::uint64_t(mw), std::uint64_t(mh))));
  if (!opening)
    return FaceStatus_OutOfMemory;
  std::uint8_t *luma = nullptr, *chroma = nullptr;
  FaceEngineStatus status =
      Beauty_AnalyseMouthRegion(&library->allocator, &library->bound.region.image, grid.centre, grid.size,
                                grid.angle, grid.step, &luma, &chroma);
  if (status == FaceStatus_Ok) {
    const std::int32_t width = faceWidth(face, grid);
    status = Beauty_FindMouthOpening(&library->allocator, &width, grid.size, luma, chroma, &mouth, opening,
                                     nullptr, nullptr);
  }
  // The meeting line of nearly closed lips passes the opening's own test; it shows no teeth.
  if (status == FaceStatus_Ok) {
    auto *lips =
        static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(6 * std::uint64_t(mw), 4)));
    if (!lips) {
      status = FaceStatus_OutOfMemory;
    } else {
      lipRows(mouth, faceWidth(face, grid), mw, mh, lips, lips + mw);
      if (!Beauty_OpeningShowsTeeth(luma, chroma, opening, mw, mh, lips, lips + mw))
        status = FaceStatus_NothingFound;
      else
        *feather = thinOpeningFeather(luma, chroma, opening, mw, mh, lips, lips + mw, lips + 2 * mw);
      Beauty_Free(allocator, lips);
    }
  }
  Beauty_Free(allocator, luma);
  Beauty_Free(allocator, chroma);
  if (status == FaceStatus_Ok)
    status = Beauty_RotateGrayBuffer(allocator, opening, mw, mh, -grid.angle, turned, tw, th);
  Beauty_Free(allocator, opening);
  return status;
}

// For every cell of a w x h opening, how many cells (in 8 directions) lie between it and the nearest cell
// outside it, counting itself: 1 on the opening's edge, 0 outside. The buffer's border counts as outside.
std::vector<std::int32_t> cellsInside(const std::uint8_t *opening, std::int32_t w, std::int32_t h) {
  std::vector<std::int32_t> d(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const auto at = [&](std::int32_t i, std::int32_t j) {
    return i < 0 || i >= h || j < 0 || j >= w ? 0 : d[static_cast<std::size_t>(i) * w + j];
  };
  for (std::int32_t i = 0; i < h; ++i)
    for (std::int32_t j = 0; j < w; ++j)
      if (opening[static_cast<std::ptrdiff_t>(i) * w + j])
        d[static_cast<std::size_t>(i) * w + j] =
            1 + std::min({at(i - 1, j - 1), at(i - 1, j), at(i - 1, j + 1), at(i, j - 1)});
  for (std::int32_t i = h - 1; i >= 0; --i)
    for (std::int32_t j = w - 1; j >= 0; --j) {
      std::int32_t &v = d[static_cast<std::size_t>(i) * w + j];
      if (v > 0)
        v = std::min(v, 1 + std::min({at(i + 1, j + 1), at(i + 1, j), at(i + 1, j - 1), at(i, j + 1)}));
    }
  return d;
}

// The soft opening mask at 1 / step around the turned opening placed at (x, y); its origin in mask cells.
FaceEngineStatus openingMask(BeautyLibrary *library, const std::uint8_t *turned, std::int32_t tw,
                             std::int32_t th, std::int32_t x, std::int32_t y, std::int32_t step,
                             std::int32_t feather, BeautyImage *mask, BeautyPoint *origin) {
  const std::int32_t e =
      static_cast<std::int32_t>(Beauty_RoundShift(std::int64_t(std::max(tw, th)) * 1024 / 18, 10));
  const std::int32_t r = feather > 0 ? feather : std::max(5, e) | 1;
  const std::int32_t limitW = static_cast<std::int32_t>(library->bound.imageWidth) / step;
  const std::int32_t limitH = static_cast<std::int32_t>(library->bound.imageHeight) / step;
  origin->x = std::max(0, x - 2 * r);
  origin->y = std::max(0, y - 2 * r);
  const std::int32_t width = std::min(limitW - origin->x, tw + 4 * r);
  const std::int32_t height = std::min(limitH - origin->y, th + 4 * r);
  if (width <= 0 || height <= 0)
    return FaceStatus_NothingFound;
  FaceEngineStatus status = Beauty_ImageAllocGray(library->allocator, mask, static_cast<std::uint32_t>(width),
                                                  static_cast<std::uint32_t>(height));
  if (status != FaceStatus_Ok)
    return status;
  std::uint8_t *data = mask->planes[0].data;
  std::memset(data, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The turned opening may be a cell or two larger than the region checked; what leaves the mask is cut.
  for (std::int32_t i = 0; i < th; ++i) {
    const std::int32_t row = y - origin->y + i;
    if (row < 0 || row >= height)
      continue;
    for (std::int32_t j = 0; j < tw; ++j) {
      const std::int32_t column = x - origin->x + j;
      if (column >= 0 && column < width && turned[static_cast<std::ptrdiff_t>(i) * tw + j])
        data[static_cast<std::ptrdiff_t>(row) * width + column] = 255;
    }
  }
  status = Beauty_BoxFilterRepeat(library->allocator, mask, r, 4);
  if (status != FaceStatus_Ok)
    return status;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::int32_t top = *std::max_element(data, data + n);
  if (top > 0)
    for (std::size_t i = 0; i < n; ++i)
      data[i] = static_cast<std::uint8_t>(data[i] * 255 / top);
  // A thin opening's feather only softens the teeth: nothing outside the opening takes its weight, and
  // the weight fades over its outer cells, so that no hard edge runs between whitened and untouched
  // teeth or lips.
  if (feather > 0) {
    const std::vector<std::int32_t> inside = cellsInside(turned, tw, th);
    const std::int32_t deepest = inside.empty() ? 0 : *std::max_element(inside.begin(), inside.end());
    const std::int32_t ramp = std::max(1, std::min(feather, deepest));
    for (std::int32_t row = 0; row < height; ++row)
      for (std::int32_t column = 0; column < width; ++column) {
        const std::int32_t i = row + origin->y - y, j = column + origin->x - x;
        std::uint8_t &cell = data[static_cast<std::ptrdiff_t>(row) * width + column];
        const std::int32_t d =
            i < 0 || i >= th || j < 0 || j >= tw ? 0 : inside[static_cast<std::size_t>(i) * tw + j];
        cell = static_cast<std::uint8_t>(cell * std::min(d, ramp) / ramp);
      }
  }
  return FaceStatus_Ok;
}

// The opening of one face's mouth on its grid, turned to the photo and feathered, under the curves.
FaceEngineStatus whitenOnGrid(BeautyLibrary *library, const BeautyFace &face, const BeautyMouthGrid &grid,
                              const BeautyMouthAnalysis &mouth) {
  const std::int32_t width = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t height = static_cast<std::int32_t>(library->bound.imageHeight);
  if (grid.size[0] < 1 || grid.size[1] < 1)
    return FaceStatus_NothingFound;
  const std::int32_t b = grid.step, cx = grid.centre[0], cy = grid.centre[1];

  // The turned mouth region must lie in the photo.
  const int k = Beauty_FiveDegreeIndex(grid.angle);
  const std::int64_t c = percent(Beauty_CosQ16[k]), s = percent(Beauty_SinQ16[k]);
  const std::int64_t a = grid.size[0] * c + grid.size[1] * s, bb = grid.size[0] * s + grid.size[1] * c;
  const std::int64_t x0 = cx - a / 200, y0 = cy - bb / 200;
  if (x0 < 0 || (a / 100 + x0 - 1) * b >= width || y0 < 0 || (bb / 100 + y0 - 1) * b >= height)
    return FaceStatus_NothingFound;

  std::uint8_t *turned = nullptr;
  std::int32_t tw = 0, th = 0, feather = 0;
  FaceEngineStatus status = turnedOpening(library, face, grid, mouth, &turned, &tw, &th, &feather);
  if (status != FaceStatus_Ok)
    return status;
  BeautyImage mask{};
  BeautyPoint origin{};
  status = openingMask(library, turned, tw, th, cx - tw / 2, cy - th / 2, b, feather, &mask, &origin);
  Beauty_Free(library->allocator, turned);
  if (status == FaceStatus_Ok) {
    const std::int32_t strength = library->config.teethLevel * 16;
    std::int16_t d[3][256];
    const std::uint8_t *curves[3] = {Beauty_TeethLumaCurve, Beauty_TeethCbCurve, Beauty_TeethCrCurve};
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < 256; ++i)
        d[p][i] = static_cast<std::int16_t>((curves[p][i] * strength + i * (4096 - strength)) / 4096 - i);
    const BeautyRect rect = {origin.x * b, origin.y * b,
                             std::min(static_cast<std::int32_t>(mask.width) * b, width - origin.x * b),
                             std::min(static_cast<std::int32_t>(mask.height) * b, height - origin.y * b)};
    const BeautyMaskGrid maskGrid = {mask.planes[0].data,
                                     static_cast<std::int32_t>(mask.width),
                                     static_cast<std::int32_t>(mask.height),
                                     Beauty_MaskShift(static_cast<std::uint32_t>(b)),
                                     rect.x,
                                     rect.y};
    status = Beauty_ApplyCurvesInMask(&library->bound.region.image, rect, d[0], d[1], d[2], maskGrid, false);
  }
  Beauty_ImageFree(library->allocator, &mask);
  return status;
}

FaceEngineStatus whitenFace(BeautyLibrary *library, const BeautyFaceWork &record) {
  BeautyFace face;
  if (!record.active || !faceInPhoto(library, record, &face))
    return FaceStatus_NothingFound;
  const BeautyFaceAnalysis *entry = Beauty_CachedFaceAnalysis(library, record.face.id);
  if (!entry || !mouthQualifies(entry->mouth))
    return FaceStatus_NothingFound;
  const std::int32_t width = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t height = static_cast<std::int32_t>(library->bound.imageHeight);
  BeautyMouthGrid grid;
  if (hasBox(face.eyeBox1) && hasBox(face.eyeBox2))
    return Beauty_MouthGridOfRecord(face, entry->mouth, width, height, &grid)
               ? whitenOnGrid(library, face, grid, entry->mouth)
               : FaceStatus_NothingFound;
  // Eye boxes too small to keep are gone from the record, and with them the grid the analysis measured
  // the mouth on: the teeth are measured again on the grid of the mouth corners.
  BeautyMouthAnalysis own{};
  FaceEngineStatus status = Beauty_AnalyseMouthOnCorners(library, &library->bound.region.image, face, &own);
  if (status == FaceStatus_Ok)
    status = Beauty_MouthGridOfCorners(face, width, height, &grid) ? whitenOnGrid(library, face, grid, own)
                                                                   : FaceStatus_NothingFound;
  Beauty_Free(library->allocator, own.upperLip);
  Beauty_Free(library->allocator, own.lowerLip);
  Beauty_Free(library->allocator, own.mouthLine);
  return status;
}

} // namespace

FaceEngineStatus Beauty_WhitenTeeth(BeautyLibrary *library) {
  if (!library || library->config.teethLevel == 0 || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  BeautyRowLayout probe;
  if (!Beauty_ImageIsValid(&library->bound.region.image))
    return FaceStatus_BadArgument;
  if (!Beauty_RowLayout(library->bound.region.image, 0, &probe))
    return FaceStatus_Unsupported;
  BeautyFeatureStatus status;
  for (std::int32_t i = 0; i < library->workCount; ++i)
    status.add(whitenFace(library, library->work[i]));
  return status.code;
}
