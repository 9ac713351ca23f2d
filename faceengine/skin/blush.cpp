/*
 * Tints the cheeks in the photo through one soft grey map shared by the faces. Beauty_ApplyBlush
 * picks a reduction s, cheekFaces brings the analysed cheek boxes to 1/s, and measureSkin leaves a
 * skin mask at about 1/2s in library->skin. paintCheeks fills and blurs the boxes and weakens them
 * where that mask is low, so it must run after measureSkin and before the mask is freed.
 * blendRecords then derives the photo rectangles that are blended through the map.
 */
#include "faceengine/skin/blush.h"

#include <algorithm>
#include <cstring>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/cachedanalysis.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/lips/colourblend.h"
#include "faceengine/skin/skincolourmodel.h"

namespace {

// Size of both arrays in Beauty_ApplyBlush. cheekFaces stops at this count and blendRecords adds
// at most one record per face, so neither writes past the end.
constexpr std::int32_t kMaxRecords = FaceEngineMaxFaces + 100;

// A merge clears enabled on the absorbed record and leaves it in place, so loops over the records
// must test it.
struct BlendRecord {
  bool enabled;
  BeautyRect rect;
};

// The part of r inside width x height (empty when none).
BeautyRect inside(const BeautyRect &r, std::int32_t width, std::int32_t height) {
  // 64-bit sums keep x + width from overflowing. With x = -5 and width = 20 the result starts at 0
  // and is 15 wide.
  const std::int64_t x0 = std::max<std::int64_t>(r.x, 0), y0 = std::max<std::int64_t>(r.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(r.x) + r.width, width);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(r.y) + r.height, height);
  if (x1 <= x0 || y1 <= y0)
    return {0, 0, 0, 0};
  return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
          static_cast<std::int32_t>(y1 - y0)};
}

std::int64_t area(const BeautyRect &r) {
  return std::int64_t(r.width) * r.height;
}

// Edges are inclusive: a rectangle ending at x = 100 touches one starting at 100, though they
// share no pixel.
bool touch(const BeautyRect &a, const BeautyRect &b) {
  return std::max(a.x, b.x) <= std::min(a.x + a.width, b.x + b.width) &&
         std::max(a.y, b.y) <= std::min(a.y + a.height, b.y + b.height);
}

BeautyRect bounding(const BeautyRect &a, const BeautyRect &b) {
  const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// Brings the strongest weight back to 255 after a blur: in a map of 20 to 120, the value 70
// becomes 50 * 255 / 100 = 127. The bytes are walked in one run, so rows must follow each other
// without padding. A flat map stays as it is, which also avoids a division by zero.
void stretch(BeautyImage &map) {
  std::uint8_t *data = map.planes[0].data;
  const std::size_t n = std::size_t(map.width) * map.height;
  const auto [lo, hi] = std::minmax_element(data, data + n);
  const std::int32_t low = *lo, high = *hi;
  if (low == high)
    return;
  for (std::size_t i = 0; i < n; ++i)
    data[i] = static_cast<std::uint8_t>((data[i] - low) * 255 / (high - low));
}

// A face with cheeks: its photo-size face width over the reduction and its cheeks on the cheek map.
struct CheekFace {
  BeautyRect cheeks[2];
};

// The faces whose analysis holds cheeks, their cheeks brought to the cheek map (1 / s of the photo).
std::int32_t cheekFaces(const BeautyLibrary *library, std::int32_t s, CheekFace *out) {
  const BeautyBoundState &b = library->bound;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < library->workCount && n < kMaxRecords; ++i) {
    const BeautyFaceWork &r = library->work[i];
    const BeautyFace &f = r.face;
    if (!r.active || f.eyeBox1.width == 0 || f.eyeBox1.height == 0 || f.eyeBox2.width == 0 ||
        f.eyeBox2.height == 0 ||
        !Beauty_IntersectRects(&f.rect, &f.eyeBox1, &f.eyeBox2, static_cast<std::int32_t>(b.workWidth),
                               static_cast<std::int32_t>(b.workHeight)))
      continue;
    // The analysis is found by face id and may be absent or hold no cheeks. cheekFaceWidth must be
    // positive because it is the divisor below.
    const BeautyFaceAnalysis *entry = Beauty_CachedFaceAnalysis(library, f.id);
    if (!entry || !entry->cheeksReady || entry->cheekFaceWidth <= 0)
      continue;
    BeautyRect photoRect;
    Beauty_ScaleRect(&f.rect, &photoRect, static_cast<std::int32_t>(b.workToImageX),
                     static_cast<std::int32_t>(b.workToImageY));
    // The factor has 1024 for 1 and compares this face's width on the map with the width the boxes
    // were measured at. A face 400 photo pixels wide at s = 4 gives fw = 100; against a
    // cheekFaceWidth of 200 the factor is 512, which halves the boxes.
    const std::int32_t fw = photoRect.width / s;
    const std::int32_t factor = static_cast<std::int32_t>(std::int64_t(fw) * 1024 / entry->cheekFaceWidth);
    for (int k = 0; k < 2; ++k)
      Beauty_ScaleRect(&entry->cheekBoxes[k], &out[n].cheeks[k], factor, factor);
    ++n;
  }
  return n;
}

// The cheek map: cheeks filled, softened, kept where the skin mask sees skin, softened again.
FaceEngineStatus paintCheeks(BeautyLibrary *library, const CheekFace *faces, std::int32_t count,
                             BeautyImage &map, std::int32_t *grow) {
  const std::int32_t w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
  std::int32_t m = 0;
  for (std::int32_t i = 0; i < count; ++i)
    for (const BeautyRect &c : faces[i].cheeks) {
      // Measured before clipping, so a cheek cut by the map's edge does not shrink the blur radii
      // or the margin returned in grow.
      m = std::max({m, c.width, c.height});
      const BeautyRect part = inside(c, w, h);
      if (part.width > 0)
        Beauty_FillRect(&part, &map, 255);
    }
  *grow = m;
  // The radius follows the cheek size: m = 44 gives 440 / 22 = 20, and 5 is the least.
  FaceEngineStatus status = Beauty_BoxFilterRepeat(library->allocator, &map, std::max(5, 10 * m / 22), 4);
  if (status != FaceStatus_Ok)
    return status;
  stretch(map);
  const BeautyImage &skin = library->skin.skinMask;
  const std::int32_t sw = static_cast<std::int32_t>(skin.width), sh = static_cast<std::int32_t>(skin.height);
  // Map pixels per mask pixel, about 2. A map 33 wide over a mask 16 wide gives 2, so column 32
  // would read mask column 16; the lookups are therefore held to the last row and column.
  const std::int32_t cover = std::max(1, w / std::max(1, sw)), coverRows = std::max(1, h / std::max(1, sh));
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t *row = map.planes[0].data + static_cast<std::ptrdiff_t>(y) * map.planes[0].stride;
    const std::uint8_t *skinRow =
        skin.planes[0].data +
        static_cast<std::ptrdiff_t>(std::min(y / coverRows, sh - 1)) * skin.planes[0].stride;
    for (std::int32_t x = 0; x < w; ++x)
      row[x] = static_cast<std::uint8_t>((row[x] * skinRow[std::min(x / cover, sw - 1)]) >> 8);
  }
  // The smaller second blur softens the edges cut by the mask; m = 45 gives a radius of 5.
  status = Beauty_BoxFilterRepeat(library->allocator, &map, std::max(3, m / 9), 4);
  if (status == FaceStatus_Ok)
    stretch(map);
  return status;
}

// One blend rectangle per face: its cheeks' union grown by the largest cheek side, in photo pixels,
// then overlapping rectangles merged so that every photo pixel is blended once.
std::int32_t blendRecords(const BeautyLibrary *library, const CheekFace *faces, std::int32_t count,
                          const BeautyImage &map, std::int32_t grow, BlendRecord *records) {
  const BeautyBoundState &b = library->bound;
  const std::int32_t w = static_cast<std::int32_t>(b.imageWidth),
                     h = static_cast<std::int32_t>(b.imageHeight);
  // Taken from the real sizes and not from s, because the map's size was rounded down: a photo
  // 1001 wide over a map 500 wide gives 2050, slightly more than 2.
  const std::int32_t fx = static_cast<std::int32_t>((std::int64_t(w) << 10) / map.width);
  const std::int32_t fy = static_cast<std::int32_t>((std::int64_t(h) << 10) / map.height);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const BeautyRect &a = faces[i].cheeks[0], &c = faces[i].cheeks[1];
    BeautyRect u = bounding(a, c);
    // Half of grow goes on each side, making room for weights that the blurs carried beyond the
    // cheek boxes.
    u = {u.x - grow / 2, u.y - grow / 2, u.width + grow, u.height + grow};
    BeautyRect photo;
    Beauty_ScaleRect(&u, &photo, fx, fy);
    photo = inside(photo, w, h);
    Beauty_AlignRectToChroma(&photo, b.region.image.format);
    if (photo.width <= 0 || photo.height <= 0)
      continue;
    records[n++] = {true, photo};
  }
  // Each merge restarts the search, since the grown rectangle may now touch one it missed before.
  // A merge disables one record, so the loop must end.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::int32_t i = 0; i < n && !merged; ++i)
      for (std::int32_t j = i + 1; j < n && !merged; ++j) {
        if (!records[i].enabled || !records[j].enabled || !touch(records[i].rect, records[j].rect))
          continue;
        const bool laterWins = area(records[j].rect) >= area(records[i].rect);
        BlendRecord &keep = laterWins ? records[j] : records[i];
        BlendRecord &drop = laterWins ? records[i] : records[j];
        keep.rect = bounding(records[i].rect, records[j].rect);
        drop.enabled = false;
        merged = true;
      }
  }
  return n;
}

// Rounds down, so 541 becomes 540. measureSkin needs it for the width in families 2 and 3, and for
// the height in family 3 only.
std::uint32_t even(std::uint32_t v, bool needed) {
  return needed ? v & ~1u : v;
}

// The skin mask of the largest face on a working copy at 1 / 2s of the photo.
FaceEngineStatus measureSkin(BeautyLibrary *library, std::int32_t s) {
  const BeautyBoundState &b = library->bound;
  const unsigned family = Beauty_FormatFamily(b.region.image.format);
  const std::uint32_t ww = even(b.imageWidth / (2 * s), family == 2 || family == 3);
  const std::uint32_t wh = even(b.imageHeight / (2 * s), family == 3);
  BeautySkinState &skin = library->skin;
  FaceEngineStatus status =
      Beauty_ImageResize(library->allocator, &b.region.image, ww, wh, &skin.workingImage);
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(library->allocator, &skin.skinMask, ww, wh);
  // workingImage is released on failure here and again at the normal end, while skinMask is left
  // for Beauty_ApplyBlush to free in either case.
  if (status != FaceStatus_Ok) {
    Beauty_ImageFree(library->allocator, &skin.workingImage);
    return status;
  }
  // Zero stands for no skin: if no face qualifies below, paintCheeks multiplies the whole map to
  // 0.
  std::memset(skin.skinMask.planes[0].data, 0, std::size_t(ww) * wh);
  const BeautyFaceWork *largest = nullptr;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    // The width test rejects a rectangle with two negative sides, whose area would be positive. On
    // equal areas the first face stays.
    if (r.active && area(r.face.rect) > 0 && r.face.rect.width > 0 &&
        (!largest || area(r.face.rect) > area(largest->face.rect)))
      largest = &r;
  }
  if (largest) {
    std::int64_t meanLuma = 0, chromaDistance = 0;
    status = Beauty_EstimateSkinColour(library, largest, &meanLuma, &chromaDistance);
  }
  Beauty_ImageFree(library->allocator, &skin.workingImage);
  return status;
}

} // namespace

FaceEngineStatus Beauty_ApplyBlush(BeautyLibrary *library) {
  if (!library || library->config.blushLevel == 0 || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  const BeautyBoundState &b = library->bound;
  if (!Beauty_ImageIsValid(&b.region.image) || b.imageWidth == 0 || b.imageHeight == 0)
    return FaceStatus_BadArgument;
  // A longer side of 5120 gives 2048 >> 7 = 16, then 17 >> 1 = 8. The floor of 640 gives 1, so
  // small photos do not round to 0.
  const std::int64_t longer = std::max<std::int64_t>({b.imageWidth, b.imageHeight, 640});
  const std::int32_t s =
      Beauty_NearestPowerOfTwo(static_cast<std::int32_t>(((((longer * 2) / 5) >> 7) + 1) >> 1));
  if (b.imageWidth / s == 0 || b.imageHeight / s == 0 || b.imageWidth / (2 * s) == 0 ||
      b.imageHeight / (2 * s) == 0)
    return FaceStatus_NothingFound;

  CheekFace faces[kMaxRecords];
  const std::int32_t count = cheekFaces(library, s, faces);
  if (count == 0)
    return FaceStatus_NothingFound;
  FaceEngineStatus status = measureSkin(library, s);
  BeautyImage map{};
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(library->allocator, &map, b.imageWidth / s, b.imageHeight / s);
  std::int32_t grow = 0;
  if (status == FaceStatus_Ok) {
    std::memset(map.planes[0].data, 0, std::size_t(map.width) * map.height);
    status = paintCheeks(library, faces, count, map, &grow);
  }
  // paintCheeks was the last reader. This stays outside the status tests so that the mask is also
  // freed after a failure.
  Beauty_ImageFree(library->allocator, &library->skin.skinMask);
  BlendRecord records[kMaxRecords];
  std::int32_t n = 0;
  if (status == FaceStatus_Ok) {
    n = blendRecords(library, faces, count, map, grow, records);
    if (n == 0)
      status = FaceStatus_NothingFound;
  }
  if (status == FaceStatus_Ok) {
    const BeautyConfigState &c = library->config;
    // Level 95 gives t = 1024. The first channel gets half of t and a target of at least 50, which
    // limits how far a dark colour can darken the cheeks.
    const std::int32_t t = c.blushLevel * 4096 / 380;
    std::uint8_t ty[256], tcb[256], tcr[256];
    Beauty_BuildBlendTable(t, c.blushColour[1], tcb);
    Beauty_BuildBlendTable(t, c.blushColour[2], tcr);
    Beauty_BuildBlendTable(t / 2, std::max<std::int32_t>(c.blushColour[0], 50), ty);
    for (std::int32_t i = 0; i < n && status == FaceStatus_Ok; ++i) {
      if (!records[i].enabled)
        continue;
      const FaceEngineStatus blended =
          Beauty_BlendColourInMask(&library->bound.region.image, &records[i].rect, ty, tcb, tcr,
                                   map.planes[0].data, static_cast<std::int32_t>(map.width));
      // A rectangle with nothing to blend does not stop the others; another failure ends the loop.
      if (blended != FaceStatus_Ok && blended != FaceStatus_NothingFound)
        status = blended;
    }
  }
  Beauty_ImageFree(library->allocator, &map);
  return status;
}
