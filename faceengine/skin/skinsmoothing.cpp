/*
 * Smooths the luma of skin regions directly in the bound image. Beauty_SmoothSkin shrinks the
 * image, builds the mask, selects regions and fixes one processing size; smoothRegion then handles
 * one record at a time. For a record it cuts out a crop, has a weight and a target image computed
 * there, softens both, and runPasses applies them to bands of image rows. Four coordinate systems
 * meet here (bound image, analysis, mask and processing), joined by ratios with 10 fraction bits.
 * Buffers made for a region are freed by Beauty_SmoothSkin whichever way the region ends.
 */
#include "faceengine/skin/skinsmoothing.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/skin/facecolourmodel.h"
#include "faceengine/skin/skinmask.h"
#include "faceengine/skin/skinregionselection.h"
#include "faceengine/skin/skinsmoothpasses.h"
#include "faceengine/skin/skinweights.h"

namespace {

// Smoothing factor by level, growing roughly with the square of the level: 128 gives 516 and 255
// gives 2048. The index must lie within 0 to 255.
const std::int32_t LevelTable[256] = {
    0,    0,    0,    0,    0,    1,    1,    1,    3,    3,    3,    4,    5,    5,    6,    8,
    8,    9,    10,   12,   13,   14,   15,   17,   18,   19,   22,   23,   24,   27,   28,   31,
    32,   35,   36,   38,   41,   44,   46,   47,   50,   52,   55,   58,   61,   64,   67,   69,
    73,   76,   79,   82,   86,   88,   92,   95,   99,   102,  106,  110,  114,  118,  122,  125,
    129,  133,  137,  141,  146,  150,  155,  159,  164,  168,  173,  177,  182,  187,  192,  197,
    201,  206,  211,  218,  223,  228,  233,  238,  244,  250,  255,  261,  266,  273,  278,  284,
    291,  297,  302,  308,  315,  321,  328,  334,  340,  347,  353,  361,  367,  374,  381,  388,
    396,  402,  410,  416,  424,  431,  439,  445,  453,  461,  468,  476,  484,  492,  500,  508,
    516,  524,  532,  540,  549,  557,  566,  573,  582,  591,  600,  608,  617,  626,  635,  644,
    653,  662,  671,  681,  690,  699,  709,  718,  727,  737,  748,  756,  767,  777,  786,  796,
    806,  817,  827,  837,  847,  858,  868,  878,  888,  900,  910,  922,  932,  942,  954,  965,
    975,  987,  998,  1009, 1020, 1032, 1043, 1055, 1066, 1078, 1089, 1101, 1114, 1125, 1137, 1149,
    1161, 1174, 1185, 1198, 1210, 1222, 1235, 1247, 1260, 1272, 1285, 1298, 1311, 1324, 1336, 1349,
    1363, 1376, 1389, 1402, 1416, 1428, 1443, 1455, 1469, 1484, 1496, 1510, 1524, 1539, 1553, 1567,
    1581, 1595, 1609, 1623, 1637, 1651, 1667, 1681, 1695, 1710, 1724, 1740, 1754, 1769, 1784, 1800,
    1814, 1829, 1844, 1860, 1875, 1891, 1906, 1921, 1937, 1953, 1969, 1984, 2001, 2016, 2031, 2048,
};

// Rounds a value with 10 fraction bits to an integer: 1600, or 1.56, gives 2.
std::int32_t round1024(std::int64_t v) {
  return std::int32_t(Beauty_RoundShift(v, 10));
}

// A non-zero answer from the callback asks to stop. Without a callback the work runs through.
bool progressStops(BeautyLibrary *library, std::int32_t value) {
  return library->progress && library->progress(library->progressContext, 1, value) != 0;
}

// Records appended by region selection have active at 0, so they do not count as given faces.
bool facesGiven(const BeautyLibrary *library) {
  for (std::int32_t i = 0; i < library->workCount; ++i)
    if (library->work[i].active)
      return true;
  return false;
}

// Width and height of the bound image (wb, hb), of the analysis (wa, ha) and of the skin mask (ww,
// hw), in 64 bits so that the fixed-point products fit.
struct Sizes {
  std::int64_t wb, hb, wa, ha, ww, hw;
};

// Picks the size at which weights and targets are computed, keeping the image's aspect ratio, and
// the ratios back to the image.
void chooseProcessingSize(BeautyLibrary *library, const Sizes &z) {
  std::int64_t largest = 0;
  for (std::int32_t i = 0; i < library->workCount; ++i)
    if (library->work[i].active)
      largest = std::max<std::int64_t>(
          largest, std::max(library->work[i].face.rect.width, library->work[i].face.rect.height));
  // Longer side of the largest active face, converted from analysis to image pixels; 0 without a
  // face.
  const std::int64_t f = z.wa ? largest * z.wb / z.wa : 0;
  std::int64_t wp, hp;
  if (f > 0) {
    // Scale with 12 fraction bits that brings the face to 222 pixels, as 909312 is 222 * 4096, but
    // not below about a fifth. A face of 444 pixels gives 2048, half size. The longer image side
    // is then held between the mask size and the analysis size.
    const std::int64_t s = std::max<std::int64_t>(909312 / f, 819);
    if (z.wb > z.hb) {
      wp = std::clamp<std::int64_t>(Beauty_RoundShift(s * z.wb, 12), z.ww, std::max(z.ww, z.wa));
      hp = z.hb * wp / z.wb;
    } else {
      hp = std::clamp<std::int64_t>(Beauty_RoundShift(s * z.hb, 12), z.hw, std::max(z.hw, z.ha));
      wp = z.wb * hp / z.hb;
    }
  } else if (z.wb > z.hb) {
    // Without a face the longer side is limited to 1024: 4000 x 3000 becomes 1024 x 768.
    wp = std::min<std::int64_t>(z.wb, 1024);
    hp = z.hb * wp / z.wb;
  } else {
    hp = std::min<std::int64_t>(z.hb, 1024);
    wp = z.wb * hp / z.hb;
  }
  BeautySkinState &skin = library->skin;
  // Rounded down to even, with 2 as the minimum, which also keeps the divisions below away from
  // zero.
  skin.processWidth = std::uint32_t(std::max<std::int64_t>(wp & ~std::int64_t(1), 2));
  skin.processHeight = std::uint32_t(std::max<std::int64_t>(hp & ~std::int64_t(1), 2));
  skin.processToImageX = std::uint32_t(z.wb * 1024 / skin.processWidth);
  skin.processToImageY = std::uint32_t(z.hb * 1024 / skin.processHeight);
}

// Brightness of the skin in an analysis rectangle, read from the working image. The mean over skin
// pixels is capped at seven eighths of the mean over the whole rectangle: skin 150 in a rectangle
// of mean 160 gives 140. An empty rectangle or one without skin gives 0.
std::int32_t skinLumaOf(const BeautyLibrary *library, const BeautyRect &r, const Sizes &z) {
  const BeautyImage &image = library->skin.workingImage;
  const BeautyImage &mask = library->skin.skinMask;
  if (!image.planes[0].data)
    return 0;
  const std::int64_t sxw = z.ww * 1024 / z.wa, syw = z.hw * 1024 / z.ha;
  const std::int64_t x0 = round1024(sxw * r.x), y0 = round1024(syw * r.y);
  // Inclusive end, cut to the mask, whose size equals that of the working image.
  const std::int64_t x1 =
      std::min<std::int64_t>(round1024(sxw * (std::int64_t(r.x) + r.width - 1)), z.ww - 1);
  const std::int64_t y1 =
      std::min<std::int64_t>(round1024(syw * (std::int64_t(r.y) + r.height - 1)), z.hw - 1);
  if (x1 < x0 || y1 < y0 || x0 < 0 || y0 < 0)
    return 0;
  const std::int32_t bpp = Beauty_BytesPerPixel(image.format);
  // In CbYCrY the luma is the second byte of a sample.
  const std::int32_t offset = image.format == BeautyFormat_CbYCrY ? 1 : 0;
  std::uint64_t all = 0, skin = 0, n = 0;
  for (std::int64_t y = y0; y <= y1; ++y)
    for (std::int64_t x = x0; x <= x1; ++x) {
      const std::uint32_t v = image.planes[0].data[y * image.planes[0].stride + x * bpp + offset];
      all += v;
      // Weak skin has value 1 and is left out of the skin mean.
      if (mask.planes[0].data[y * std::int64_t(mask.width) + x] >= 2)
        skin += v, ++n;
    }
  const std::int64_t mean =
      std::min<std::int64_t>(std::int64_t(all / std::uint64_t((x1 - x0 + 1) * (y1 - y0 + 1))), 255);
  const std::int64_t luma = n ? std::int64_t(skin / n) : 0;
  return std::int32_t(std::min(luma, mean - (mean >> 3)));
}

// Zeroes a border so that a following box filter fades the weights out towards the crop edge. Rows
// are addressed by width, so the image must have no row padding.
void clearFrame(BeautyImage *image, std::int32_t frame) {
  const std::int32_t w = std::int32_t(image->width), h = std::int32_t(image->height);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (x < frame || y < frame || x >= w - frame || y >= h - frame)
        image->planes[0].data[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0;
}

// Working state of one record. The record is copied so that swapped eyes and a grown rectangle
// stay out of library->work. weights and columnWidths are released by Beauty_SmoothSkin, and
// smoothed turns true when runPasses has finished.
struct Region {
  BeautyLibrary *library;
  Sizes z;
  BeautyFaceWork copy;
  std::int32_t type;
  BeautyImage weights{};
  std::int32_t *columnWidths = nullptr;
  bool smoothed = false;
};

// Softens the weights and the target before they are applied. Type 3 uses wide box filters and a
// feathered edge, the other types a 4 x 4 mean.
FaceEngineStatus conditionAndFeather(Region &g) {
  BeautyLibrary *library = g.library;
  FaceAllocator *allocator = library->allocator;
  BeautyImage &target = library->skin.targetImage;
  const BeautyRect &crop = library->skin.crop;
  FaceEngineStatus status;
  if (g.type == 3) {
    const bool wide = std::min(crop.width, crop.height) > 220;
    clearFrame(&g.weights, wide ? 6 : 3);
    status = Beauty_BoxFilter(allocator, &g.weights, nullptr, wide ? 12 : 6);
    if (status == FaceStatus_Ok)
      status =
          Beauty_BoxFilter(allocator, &target, nullptr, std::min(target.width, target.height) > 220 ? 12 : 6);
  } else {
    status = FaceStatus_Ok;
    // The weights are averaged just while the processing width is more than two fifths of the
    // analysis width: 1000 against 400 gives 5 and skips it. Small crops skip it too.
    if (g.z.wa * 2 / library->skin.processWidth < 5 && std::min(crop.width, crop.height) > 64)
      status = Beauty_BoxMean4x4(library, &g.weights);
    if (status == FaceStatus_Ok)
      status = Beauty_BoxMean4x4(library, &target);
  }
  if (status != FaceStatus_Ok || g.type != 3 || target.width <= 50 || target.height <= 50)
    return status;
  BeautyImage feather{};
  // Without memory for the feather, the weights are used unfeathered and the region still
  // succeeds.
  if (Beauty_ImageAllocGray(allocator, &feather, target.width, target.height) != FaceStatus_Ok)
    return FaceStatus_Ok;
  std::memset(feather.planes[0].data, 0, std::size_t(feather.width) * feather.height);
  // Full weight inside a 25-pixel border, blurred twice into a ramp. This is why targets of 50
  // pixels or less on a side returned above.
  const BeautyRect inner{25, 25, std::int32_t(target.width) - 50, std::int32_t(target.height) - 50};
  Beauty_FillRect(&inner, &feather, 255);
  status = Beauty_BoxFilterRepeat(allocator, &feather, 25, 2);
  if (status == FaceStatus_Ok) {
    const std::size_t n = std::size_t(feather.width) * feather.height;
    // The crop, the weights and the feather have the same size, so one index serves both. The
    // shift divides by 256, not 255: weight 200 under feather 255 becomes 199.
    for (std::size_t i = 0; i < n; ++i)
      g.weights.planes[0].data[i] =
          std::uint8_t((g.weights.planes[0].data[i] * feather.planes[0].data[i]) >> 8);
  }
  Beauty_ImageFree(allocator, &feather);
  return status;
}

// Applies weights and target to the image luma, one band of rows per processing row. The pass
// rectangle must lie inside the crop, which smoothRegion checks, and columnWidths must hold
// pass.width entries.
FaceEngineStatus runPasses(Region &g, const BeautyRect &pass, std::int32_t skinLuma, std::int32_t level) {
  BeautyLibrary *library = g.library;
  BeautySkinState &skin = library->skin;
  const BeautyImage &bound = library->bound.region.image;
  // Darkening offset that rises with the level factor, from 5 at 0 to 45 at 2048. The tables below
  // have a floor of 60 before it is taken off, so their entries cannot fall below 15.
  const std::int32_t off = std::int32_t(Beauty_RoundShift((std::int64_t(level) >> 1) * 5 + 640, 7));
  const std::int32_t l = std::clamp(skinLuma, 60, 200);
  for (std::int32_t i = 0; i < 256; ++i) {
    // Limits follow the average of region and pixel luma, at about 0.8 and 0.7 of it. With l 140,
    // i 100 and off 15, half is 120, which gives 96 - 15 = 81 for high and 84 - 15 = 69 for low.
    const std::int32_t half = (l + i) >> 1;
    skin.highLuma[i] = std::uint8_t(std::max(std::int32_t(Beauty_RoundShift(half * 102, 7)), 60) - off);
    skin.lowLuma[i] = std::uint8_t(std::max(std::int32_t(Beauty_RoundShift(half * 90, 7)), 60) - off);
  }
  const BeautySubtleTables tables{skin.lowLuma, skin.highLuma, l - off};
  std::int32_t step, lumaOffset = 0;
  // Distance between luma samples in bytes. The packed formats interleave chroma, so theirs is 2.
  switch (bound.format) {
  case BeautyFormat_CbYCrY:
    lumaOffset = 1;
    step = 2;
    break;
  case BeautyFormat_YCbYCr:
    step = 2;
    break;
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
    step = 1;
    break;
  default:
    return FaceStatus_BadArgument;
  }
  if (g.type < 1 || g.type > 3)
    return FaceStatus_BadArgument;
  const std::int64_t hb = bound.height, wb = bound.width;
  const std::int64_t ry = hb * 1024 / skin.processHeight, rx = wb * 1024 / skin.processWidth;
  std::int64_t rowStart, rowCount;
  Beauty_SmoothRowSpan(pass.y, ry, &rowStart, &rowCount);
  if (rowStart >= hb)
    return FaceStatus_NothingFound;
  std::int32_t columns = 0;
  std::int64_t columnStart = 0;
  // Splits the image columns among the processing columns. A span that crosses the right edge is
  // cut to what is left and ends the list, so the widths never add up beyond the image.
  for (std::int32_t c = 0; c < pass.width; ++c) {
    std::int64_t start, width;
    Beauty_SmoothRowSpan(std::int64_t(pass.x) + c, rx, &start, &width);
    if (c == 0)
      columnStart = start;
    if (start + width <= wb) {
      g.columnWidths[columns++] = std::int32_t(width);
      continue;
    }
    if (width >= 2 && wb - start >= 1)
      g.columnWidths[columns++] = std::int32_t(wb - start);
    break;
  }
  if (columns == 0)
    return FaceStatus_NothingFound;
  const BeautyRect &crop = skin.crop;
  const std::int32_t maskStride = g.weights.planes[0].stride;
  // Weights and target cover the crop, so the pass origin is taken relative to it. The one offset
  // serves both images because they have the same size.
  const std::size_t maskOffset =
      std::size_t(pass.y - crop.y) * std::size_t(maskStride) + std::size_t(pass.x - crop.x);
  BeautySmoothBand band{g.weights.planes[0].data + maskOffset,
                        skin.targetImage.planes[0].data + maskOffset,
                        nullptr,
                        columns,
                        0,
                        g.columnWidths,
                        bound.planes[0].stride,
                        maskStride,
                        step};
  auto lumaAt = [&](std::int64_t row) {
    return bound.planes[0].data + row * bound.planes[0].stride + columnStart * step + lumaOffset;
  };
  // The configured smoothing scale picks the interior pass; the engine always configures 3.
  const std::int32_t scale = library->config.smoothingScale;
  const std::int32_t precision = scale >= 1 && scale <= 3 ? scale : 3;
  // Pass for bands that have a following row to interpolate with. Type 1 uses the luma tables,
  // types 2 and 3 blend towards the target.
  auto interior = [&](const BeautySmoothBand &b) {
    const std::int32_t threshold = precision == 1 ? 64 : 45;
    if (g.type == 1) {
      if (precision == 3)
        Beauty_SkinSubtleInterpolated(b, tables);
      else
        Beauty_SkinSubtleThreshold(b, tables, threshold);
    } else {
      Beauty_SkinBlendInterior(b, threshold);
    }
  };
  const std::int32_t bands = pass.height;
  const std::int32_t records = std::max(library->workCount, 1);
  std::int32_t r = pass.y;
  bool early = false;
  // The last band is left to the code below, because it may lack a next row or run past the image.
  // early tells that code that the image ended before the bands did; r then still names the band
  // that was not done.
  for (std::int32_t j = 0; j + 1 < bands; ++j, ++r) {
    Beauty_SmoothRowSpan(r, ry, &rowStart, &rowCount);
    if (rowStart + rowCount >= hb) {
      early = true;
      break;
    }
    band.luma = lumaAt(rowStart);
    band.rows = std::int32_t(rowCount);
    interior(band);
    band.weight += maskStride;
    band.target += maskStride;
    // Bands finished so far remain changed in the image when the callback stops here, and
    // g.smoothed stays false.
    if (progressStops(library, 90 * (j + 2) / (records * bands)))
      return FaceStatus_Cancelled;
  }
  Beauty_SmoothRowSpan(r, ry, &rowStart, &rowCount);
  // The row below the crop does not exist: the last band interpolates towards its own row.
  if (r + 1 >= crop.y + crop.height)
    band.maskStride = 0;
  band.luma = lumaAt(rowStart);
  if (rowStart + rowCount > hb) {
    // The span runs over the bottom edge, so it is shortened to the rows that exist.
    const std::int64_t left = hb - rowStart;
    if (rowCount > 1 && left > 0) {
      band.rows = std::int32_t(left);
      interior(band);
    }
  } else {
    band.rows = std::int32_t(rowCount);
    if (early)
      interior(band);
    else if (g.type == 1)
      Beauty_SkinSubtleFlat(band, tables);
    else
      Beauty_SkinBlendFlat(band);
  }
  if (progressStops(library, (bands - 1) * 90 / (bands * records)))
    return FaceStatus_Cancelled;
  g.smoothed = true;
  return FaceStatus_Ok;
}

// Prepares crop, weights and target for one record and runs the passes. Returning FaceStatus_Ok
// with g.smoothed still false means the region was passed over.
FaceEngineStatus smoothRegion(Region &g) {
  BeautyLibrary *library = g.library;
  FaceAllocator *allocator = library->allocator;
  BeautySkinState &skin = library->skin;
  const Sizes &z = g.z;
  BeautyFaceWork &copy = g.copy;
  const std::int32_t skinLuma = skinLumaOf(library, copy.face.rect, z);
  // Dark regions that belong to no face are skipped; the limit is higher when faces were found, as
  // there is then less reason to take other areas for skin.
  if (!copy.active && !copy.regionFlag && skinLuma < (facesGiven(library) ? 70 : 60))
    return FaceStatus_Ok;
  BeautyFace &face = copy.face;
  // An upside-down face has its eyes exchanged. The next test then orders them from left to right,
  // provided both boxes are present.
  if (face.roll > 135 || face.roll < -135)
    std::swap(face.eyeBox1, face.eyeBox2);
  if (face.eyeBox2.x < face.eyeBox1.x && face.eyeBox1.width != 0 && face.eyeBox2.width != 0)
    std::swap(face.eyeBox1, face.eyeBox2);
  BeautyRect &fr = face.rect;
  if (g.type == 3) {
    // Type 3 works on a rectangle 8 pixels larger on each side, kept within the analysis area.
    fr.x = std::int32_t(std::clamp<std::int64_t>(fr.x - 8, 0, z.wa - 1));
    fr.y = std::int32_t(std::clamp<std::int64_t>(fr.y - 8, 0, z.ha - 1));
    fr.width = std::int32_t(std::clamp<std::int64_t>(std::int64_t(fr.width) + 17, 0, z.wa - fr.x));
    fr.height = std::int32_t(std::clamp<std::int64_t>(std::int64_t(fr.height) + 17, 0, z.ha - fr.y));
  }
  const std::int64_t ww = skin.skinMask.width, hw = skin.skinMask.height;
  // Two pixels of the small size expressed in pixels of the large one: 320 against 1280 gives
  // scale 256 and a margin of 8. The lower limit of 1 prevents a division by zero.
  auto margin = [](std::int64_t small, std::int64_t large) {
    const std::int64_t scale = std::max<std::int64_t>(small * 1024 / large, 1);
    return std::int64_t(round1024((std::int64_t(1) << 21) / scale));
  };
  const std::int64_t m = std::max(margin(ww, z.wb), margin(hw, z.hb)) + 8 + 2;
  const std::int64_t wp = skin.processWidth, hp = skin.processHeight;
  // Ratios from analysis to processing coordinates with 10 fraction bits.
  const std::int64_t px = wp * 1024 / z.wa, py = hp * 1024 / z.ha;
  BeautyRect &crop = skin.crop;
  // The crop is the rectangle in processing pixels plus the margin m, cut to the processing size,
  // with an even left edge and even sizes.
  const std::int64_t left = std::max<std::int64_t>((px * fr.x >> 10) - m, 0) & ~std::int64_t(1);
  const std::int64_t top = std::max<std::int64_t>((py * fr.y >> 10) - m, 0);
  const std::int64_t width =
      std::min<std::int64_t>(((std::int64_t(fr.x) + fr.width) * px >> 10) - left + m, wp - left) &
      ~std::int64_t(1);
  const std::int64_t height =
      std::min<std::int64_t>(((std::int64_t(fr.y) + fr.height) * py >> 10) - 1 - top + m, hp - top) &
      ~std::int64_t(1);
  if (width <= 0 || height <= 0)
    return FaceStatus_Ok;
  crop = {std::int32_t(left), std::int32_t(top), std::int32_t(width), std::int32_t(height)};
  FaceEngineStatus status =
      Beauty_ImageAllocGray(allocator, &g.weights, std::uint32_t(width), std::uint32_t(height));
  if (status != FaceStatus_Ok)
    return status;
  std::memset(g.weights.planes[0].data, 0, std::size_t(width) * std::size_t(height));

  // Sets the current level again, so that the weights are computed under the level left by the
  // mask stage.
  Beauty_SetSkinChromaLevel(library, skin.chromaLevel);
  const std::int64_t analysisArea = z.wa * z.ha;
  std::int64_t faceArea = skin.largestFaceArea;
  // Used when selection found no face area; the loop ends at the first record that has one.
  for (std::int32_t i = 0; faceArea == 0 && i < library->workCount; ++i)
    faceArea = std::max<std::int64_t>(faceArea, std::int64_t(library->work[i].face.rect.width) *
                                                    library->work[i].face.rect.height);
  // Compares the face area in processing pixels with a sixteenth of the analysis area. At half
  // processing size the face counts as a quarter, so it must fill more than a quarter of the
  // analysis area.
  const bool large = ((wp * hp * 1024 / analysisArea) * faceArea >> 10) > (analysisArea >> 4);
  const std::int32_t factor = LevelTable[library->config.smoothLevel];
  // Grows with the root of the factor: 2048 gives 1536, and 886 for type 3.
  skin.strength = std::int32_t(Beauty_IntSqrt(std::uint32_t(factor * (g.type == 3 ? 3 : 9) * 128)));

  status = Beauty_ImageAllocGray(allocator, &skin.targetImage, std::uint32_t(width), std::uint32_t(height));
  if (status != FaceStatus_Ok)
    return status;
  std::memset(skin.targetImage.planes[0].data, 0, std::size_t(width) * std::size_t(height));
  // The boxes are compared with processing coordinates.
  BeautyFaceWork boxes = copy;
  for (BeautyRect *b : {&boxes.face.eyeBox1, &boxes.face.eyeBox2, &boxes.face.thirdBox})
    *b = {std::int32_t(px * b->x >> 10), std::int32_t(py * b->y >> 10), std::int32_t(px * b->width >> 10),
          std::int32_t(py * b->height >> 10)};
  status = Beauty_SkinWeightAndTarget(library, &g.weights, &crop, &boxes, large);
  if (status == FaceStatus_Ok)
    status = conditionAndFeather(g);
  if (status != FaceStatus_Ok)
    return status;

  const std::int64_t qx = margin(ww, wp), qy = margin(hw, hp);
  BeautyRect pass;
  // The pass uses narrower margins than the crop, derived from the processing size instead of the
  // image size. Weights and targets therefore normally extend beyond the area that is changed.
  const std::int64_t pl = std::max<std::int64_t>((px * fr.x >> 10) - (qx + 8), 0) & ~std::int64_t(1);
  const std::int64_t pt = std::max<std::int64_t>((py * fr.y >> 10) - (qy + 8), 0);
  const std::int64_t pw =
      std::min<std::int64_t>(qx + 7 + ((std::int64_t(fr.x) + fr.width) * px >> 10) - pl, wp - pl - 1) &
      ~std::int64_t(1);
  const std::int64_t ph =
      std::min<std::int64_t>(qy + 7 + ((std::int64_t(fr.y) + fr.height) * py >> 10) - pt, hp - pt - 1) &
      ~std::int64_t(1);
  pass = {std::int32_t(pl), std::int32_t(pt), std::int32_t(pw), std::int32_t(ph)};
  // runPasses computes pointers from the distance between pass and crop, so a pass outside the
  // crop would read foreign memory.
  if (pl < crop.x || pl + pw > crop.x + crop.width || pt < crop.y || pt + ph > crop.y + crop.height)
    return FaceStatus_Failed;
  if (pw <= 0 || ph <= 0)
    return FaceStatus_NothingFound;
  // One entry per pass column is enough, since runPasses stores at most one width for each.
  g.columnWidths = static_cast<std::int32_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::uint64_t(pw), sizeof(std::int32_t))));
  if (!g.columnWidths)
    return FaceStatus_OutOfMemory;
  return runPasses(g, pass, skinLuma, factor);
}

} // namespace

std::int32_t Beauty_SmoothLevelFactor(std::uint8_t level) {
  return LevelTable[level];
}

// Image rows, or columns, between the centres of processing rows r and r + 1. Both ends are
// rounded in the same way, so neighbouring spans meet without gap or overlap. With ratio 2560
// (2.5), row 0 starts at 1 and has 3 rows, and row 1 starts at 4 and has 2.
void Beauty_SmoothRowSpan(std::int64_t r, std::int64_t ratio, std::int64_t *start, std::int64_t *count) {
  const std::int64_t c = ((r * 128 + 64) * ratio) >> 7;
  *start = Beauty_RoundShift(c, 10);
  *count = Beauty_RoundShift(c + ratio, 10) - *start;
}

// Replaces pixels by the mean of 4 x 4 neighbours, in place, through running sums kept in a ring
// of rows. Pixels within 9 of the edge keep their value, and a cancelled call leaves the image
// partly averaged.
FaceEngineStatus Beauty_BoxMean4x4(BeautyLibrary *library, BeautyImage *image) {
  const std::int32_t n = std::int32_t(image->width), h = std::int32_t(image->height);
  const std::size_t stride = std::size_t(image->planes[0].stride);
  std::uint8_t *data = image->planes[0].data;
  auto *ring = static_cast<std::uint32_t *>(Beauty_Alloc(
      library->allocator, Beauty_AllocSize(std::uint64_t(64) * std::uint64_t(n), sizeof(std::uint32_t))));
  if (!ring)
    return FaceStatus_OutOfMemory;
  // The ring holds 64 rows and k & 63 finds the slot. Rows i - 3 to i + 32 are in use at a time,
  // so none is overwritten too early.
  auto row = [&](std::int32_t k) { return ring + std::size_t(k & 63) * std::size_t(n); };
  auto integral = [&](std::int32_t k) {
    std::uint32_t *out = row(k);
    const std::uint32_t *above = k > 0 ? row(k - 1) : nullptr;
    std::uint32_t run = 0;
    for (std::int32_t c = 0; c < n; ++c) {
      run += data[std::size_t(k) * stride + std::size_t(c)];
      out[c] = run + (above ? above[c] : 0);
    }
  };
  const std::int32_t ahead = std::min(h, 32);
  for (std::int32_t k = 0; k < ahead; ++k)
    integral(k);
  const std::int32_t records = std::max(library->workCount, 1);
  for (std::int32_t i = 0; i < h; ++i) {
    // Sums row i + 32 before row i is overwritten, so the means are formed from original pixels.
    if (i < h - ahead)
      integral(i + ahead);
    if (i >= 9 && i <= h - 9 && n > 18) {
      // The four corners give the sum over rows i - 2 to i + 1 and columns x - 2 to x + 1, 16
      // pixels, hence the shift by 4. Unsigned wrap-around in the sums cancels in the differences.
      const std::uint32_t *a = row(i + 1), *b = row(i - 3);
      for (std::int32_t x = 9; x <= n - 10; ++x)
        data[std::size_t(i) * stride + std::size_t(x)] =
            std::uint8_t((a[x + 1] - a[x - 3] - b[x + 1] + b[x - 3]) >> 4);
    }
    if (progressStops(library, 90 * i / (h * records))) {
      Beauty_Free(library->allocator, ring);
      return FaceStatus_Cancelled;
    }
  }
  Beauty_Free(library->allocator, ring);
  return FaceStatus_Ok;
}

// Entry point of smoothing. The image is changed in place, while the working image and the mask
// live for this call and are freed at its end.
FaceEngineStatus Beauty_SmoothSkin(BeautyLibrary *library) {
  if (!library || !library->allocator)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  BeautySkinState &skin = library->skin;
  const BeautyImage &bound = library->bound.region.image;
  BeautyBoundState &b = library->bound;
  FaceEngineStatus status =
      Beauty_ImageResize(allocator, &bound, b.smallWidth, b.smallHeight, &skin.workingImage);
  bool smoothed = false;
  if (status == FaceStatus_Ok) {
    // When no reduction took place, the small size is recorded as the real image size.
    if (b.smallWidth >= bound.width)
      b.smallWidth = bound.width, b.smallHeight = bound.height;
    status = facesGiven(library) ? Beauty_SkinMaskFromFaces(library) : Beauty_SkinMaskFromColour(library);
    if (status == FaceStatus_Ok)
      status = progressStops(library, 10) ? FaceStatus_Cancelled : Beauty_SelectSkinRegions(library);
    if (library->workCount == 0)
      status = FaceStatus_NothingFound;
    else if (skin.skinMask.planes[0].data) {
      const Sizes z{bound.width,  bound.height,        b.workWidth,
                    b.workHeight, skin.skinMask.width, skin.skinMask.height};
      // Needs the face records and the mask size, and has to precede the loop because every region
      // uses the processing size.
      chooseProcessingSize(library, z);
      const std::int32_t mode = library->config.smoothMode;
      for (std::int32_t i = 0; i < library->workCount; ++i) {
        const BeautyFaceWork &record = library->work[i];
        // Mode 1 takes the records flagged as face skin, mode 2 those that are not active faces.
        if (!((mode == 1 && record.regionFlag) || (mode == 2 && !record.active)))
          continue;
        Region g{library, z, record, library->config.smoothType};
        const FaceEngineStatus region = smoothRegion(g);
        // Freed after each region, also on failure, because the next region allocates its buffers
        // at its own crop size.
        Beauty_Free(allocator, g.columnWidths);
        Beauty_ImageFree(allocator, &g.weights);
        Beauty_ImageFree(allocator, &skin.targetImage);
        smoothed = smoothed || g.smoothed;
        // A failing region ends the loop, and its status is returned even if earlier regions were
        // smoothed.
        if (region != FaceStatus_Ok) {
          status = region;
          break;
        }
        if (g.smoothed)
          status = FaceStatus_Ok;
      }
    }
  }
  Beauty_ImageFree(allocator, &skin.skinMask);
  Beauty_ImageFree(allocator, &skin.workingImage);
  // Success without a smoothed region is reported as FaceStatus_NothingFound, so the caller can
  // tell that no region was finished.
  if (status == FaceStatus_Ok)
    return smoothed ? FaceStatus_Ok : FaceStatus_NothingFound;
  return status;
}
