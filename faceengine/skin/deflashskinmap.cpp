/*
 * Builds an eighth-scale map of skin, 254 for skin and 0 elsewhere, and stores each face's mean
 * skin colour. For an active face a colour model is fitted to the middle of its box, then the
 * photo is sampled every 8 pixels over a larger region and samples that fit the model are marked.
 * Afterwards the marks of all faces are treated together: they are thickened, regions away from
 * the faces are dropped, enclosed holes are filled, and the map is thinned again by the same
 * radius. The passes depend on this order, as the region search works on the thickened marks.
 */
#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/connectedregions.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/deflash.h"
#include "faceengine/skin/facecolourmodel.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/tonecurves.h"

namespace {

// Rounds v / 8 up: 1000 gives 125 and 1001 gives 126, so a partial block at the edge still has a
// map pixel.
std::int32_t eighth(std::uint32_t v) {
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(v) * 8192 + 0xFFFF) >> 16);
}

// Narrower than the formats the colour statistics accept: Packed3 and YCbYCrAlt are refused here.
bool mapFormat(BeautyPixelFormat f) {
  switch (f) {
  case BeautyFormat_Planar444:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
    return true;
  default:
    return false;
  }
}

// A face coordinate (analysis) on the map grid.
std::int32_t toMap(std::int32_t v, std::uint32_t f) {
  // Rounds to a photo coordinate and then to an eighth of it. With v = 100 and f = 4800 that is
  // 469 and then 59. The photo coordinate is narrowed to 16 bits, so it must stay below 32768.
  const std::int32_t u = static_cast<std::int16_t>(((static_cast<std::int64_t>(v) * f >> 9) + 1) >> 1);
  return ((u >> 2) + 1) >> 1;
}

// The loops below treat the list heads as the end marks of circular lists. They are initialised
// here and released on each way out of cleanRegions.
struct RegionLists {
  explicit RegionLists(FaceAllocator *a) : allocator(a) {
    Beauty_RegionListInit(&skin);
    Beauty_RegionListInit(&holes);
  }
  ~RegionLists() {
    Beauty_RegionListRelease(allocator, &skin);
    Beauty_RegionListRelease(allocator, &holes);
  }
  RegionLists(const RegionLists &) = delete;
  RegionLists &operator=(const RegionLists &) = delete;
  FaceAllocator *allocator;
  BeautyRegionList skin, holes;
};

// Removes the regions away from every face, then fills the holes of the rest.
void cleanRegions(BeautyLibrary *library, BeautyImage &map, std::int32_t mw, std::int32_t mh) {
  RegionLists lists(library->allocator);
  // When the search fails the map stays as dilated and the caller carries on with it.
  if (Beauty_FindConnectedRegions(library->allocator, &map, &lists.skin, nullptr, 254) != FaceStatus_Ok)
    return;
  // The size limit is half a percent of the map: 375 x 250 pixels give 468.
  const FaceEngineStatus marked = Beauty_MarkSmallRegions(
      &lists.skin, static_cast<std::uint32_t>(static_cast<std::int64_t>(mw) * mh * 5 / 1000));
  std::int64_t faceArea = 0;
  for (std::int32_t i = 0; i < library->workCount; ++i)
    faceArea +=
        static_cast<std::int64_t>(library->work[i].smallRect.width) * library->work[i].smallRect.height;
  const BeautyBoundState &b = library->bound;
  for (BeautyRegionLinks *l = lists.skin.next; l != &lists.skin; l = l->next) {
    BeautyRegion *r = Beauty_RegionFromLinks(l);
    // With no face area at all the distance test is skipped and the regions keep their mark.
    if (!r->live || faceArea == 0)
      continue;
    bool near = false;
    for (std::int32_t i = 0; i < library->workCount && !near; ++i) {
      const BeautyRect &f = library->work[i].face.rect;
      const std::int32_t fx = toMap(f.x, b.workToImageX), fy = toMap(f.y, b.workToImageY);
      const std::int32_t fw = toMap(f.width, b.workToImageX), fh = toMap(f.height, b.workToImageY);
      // A region is kept when its bounding box meets or touches the box of at least one active
      // face.
      near = library->work[i].active && std::max(r->minX, fx) <= std::min(r->maxX, fx + fw) &&
             std::max(r->minY, fy) <= std::min(r->maxY, fy + fh);
    }
    if (!near)
      r->live = 0;
  }
  std::uint8_t *m = map.planes[0].data;
  // The map is cleared and redrawn from the live regions alone. If marking failed it is left
  // unchanged, and holes are still filled.
  if (marked == FaceStatus_Ok) {
    std::fill_n(m, static_cast<std::size_t>(mw) * mh, 0);
    for (BeautyRegionLinks *l = lists.skin.next; l != &lists.skin; l = l->next) {
      const BeautyRegion *r = Beauty_RegionFromLinks(l);
      if (r->live)
        for (std::uint32_t p = 0; p < r->pixelCount; ++p)
          m[static_cast<std::size_t>(r->pixels[p].y) * mw + r->pixels[p].x] = 254;
    }
  }
  for (BeautyRegionLinks *l = lists.skin.next; l != &lists.skin; l = l->next) {
    const BeautyRegion *r = Beauty_RegionFromLinks(l);
    if (!r->live)
      continue;
    const BeautyCorners box = {r->minX, r->minY, r->maxX, r->maxY};
    // The list is reused for each region, so the holes of the previous one are released first.
    Beauty_RegionListRelease(library->allocator, &lists.holes);
    if (Beauty_FindConnectedRegions(library->allocator, &map, &lists.holes, &box, 0) != FaceStatus_Ok)
      continue;
    for (BeautyRegionLinks *h = lists.holes.next; h != &lists.holes; h = h->next) {
      const BeautyRegion *hole = Beauty_RegionFromLinks(h);
      // A zero area that reaches the edge of the region's box may be open to the outside, so it
      // does not count as a hole.
      if (hole->minX == box.x0 || hole->minY == box.y0 || hole->maxX == box.x1 || hole->maxY == box.y1)
        continue;
      // 255 is neither 0 nor 254, so later searches do not see a filled hole as empty. The last
      // pass of Beauty_DeflashSkinMap turns it into 254.
      for (std::uint32_t p = 0; p < hole->pixelCount; ++p)
        m[static_cast<std::size_t>(hole->pixels[p].y) * mw + hole->pixels[p].x] = 255;
    }
  }
}

} // namespace

void Beauty_SkinRegionFromFace(const BeautyFaceWork *record, BeautyRect *out, std::int32_t width,
                               std::int32_t height) {
  // An inset of 13 takes 20 pixels off each side of a face 260 high.
  Beauty_FaceRegionWithRollMargin(record, 13, out, width, height);
}

FaceEngineStatus Beauty_DeflashSkinMap(BeautyLibrary *library) {
  const BeautyBoundState &b = library->bound;
  const BeautyImage &photo = b.region.image;
  BeautyImage &map = library->skin.skinMask;
  // The previous map is released before the new size is known, so its contents are gone even if a
  // later step fails.
  Beauty_ImageFree(library->allocator, &map);
  const std::int32_t mw = eighth(photo.width), mh = eighth(photo.height);
  FaceEngineStatus status = Beauty_ImageAllocGray(library->allocator, &map, static_cast<std::uint32_t>(mw),
                                                  static_cast<std::uint32_t>(mh));
  if (status != FaceStatus_Ok)
    return status;
  std::uint8_t *m = map.planes[0].data;
  std::fill_n(m, static_cast<std::size_t>(mw) * mh, 0);
  const std::int32_t W = static_cast<std::int32_t>(b.workWidth), H = static_cast<std::int32_t>(b.workHeight);
  const bool packed = photo.format == BeautyFormat_YCbYCr || photo.format == BeautyFormat_CbYCrY;
  bool anySkin = false;
  std::int32_t widest = 0;
  for (std::int32_t n = 0; n < library->workCount; ++n) {
    BeautyFaceWork &r = library->work[n];
    if (!r.active || r.face.rect.width <= 0 || r.face.rect.height <= 0)
      continue;
    // Counted before the skin test, so a face that yields no skin can still set the radius.
    widest = std::max(widest, r.smallRect.width);
    Beauty_SetSkinChromaLevel(library, 15);
    if (!mapFormat(photo.format))
      return -8;
    const BeautyRect &s = r.smallRect;
    // Leaves out about a sixth on each side, where hair and background are likelier. A width of
    // 100 starts 16 further right and keeps 66. Even coordinates line the box up with the chroma
    // pairs.
    const BeautyRect stats = {(s.x + s.width / 6) & ~1, (s.y + s.height / 6) & ~1,
                              (s.width - 2 * s.width / 6) & ~1, (s.height - 2 * s.height / 6) & ~1};
    std::fill_n(r.skinMean, 3, 0);
    BeautyFaceColourModel model;
    // Axes 0 and 1 of the model are bounded. Unlike a face without skin, a failure here ends the
    // whole function.
    if ((status = Beauty_BuildFaceColourModel(library, &stats, &s, 0, 1, &model)) != FaceStatus_Ok)
      return status;
    BeautyRect region;
    Beauty_SkinRegionFromFace(&r, &region, W, H);
    const std::int32_t kx = static_cast<std::int32_t>((static_cast<std::int64_t>(mw) << 10) / W);
    const std::int32_t ky = static_cast<std::int32_t>((static_cast<std::int64_t>(mh) << 10) / H);
    BeautyRect onMap;
    Beauty_ScaleRect(&region, &onMap, kx, ky);
    onMap.x = std::min(std::max(onMap.x, 0), mw - 1);
    onMap.y = std::min(std::max(onMap.y, 0), mh - 1);
    onMap.width = std::min(std::max(onMap.width, 0), mw - onMap.x);
    onMap.height = std::min(std::max(onMap.height, 0), mh - onMap.y);
    std::int32_t fx = Beauty_ScaleQ10(
        region.x, static_cast<std::int32_t>((static_cast<std::int64_t>(photo.width) << 10) / W));
    const std::int32_t fy = Beauty_ScaleQ10(
        region.y, static_cast<std::int32_t>((static_cast<std::int64_t>(photo.height) << 10) / H));
    // Steps of 8 from an even column keep landing on the first pixel of a packed pair.
    if (packed)
      fx &= ~1;
    // A face without a map rectangle or without skin is left out; the other faces still count.
    if (onMap.height == 0)
      continue;
    std::int64_t sums[3] = {};
    std::int32_t count = 0;
    for (std::int32_t j = 0; j < onMap.height; ++j)
      for (std::int32_t i = 0; i < onMap.width; ++i) {
        // The map size is rounded up, so the last samples may lie past the photo and are pulled
        // back to its edge.
        const std::int32_t px = std::min(fx + 8 * i, static_cast<std::int32_t>(photo.width) - 1);
        const std::int32_t py = std::min(fy + 8 * j, static_cast<std::int32_t>(photo.height) - 1);
        std::int32_t c[3];
        Beauty_SkinSampleAt(&photo, static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), c);
        if (!Beauty_FaceColourContains(&model, c[0], c[1], c[2]))
          continue;
        m[static_cast<std::size_t>(onMap.y + j) * mw + onMap.x + i] = 254;
        ++count;
        for (int k = 0; k < 3; ++k)
          sums[k] += c[k];
      }
    if (count == 0)
      continue;
    // Plain sample units, unlike the model's own mean, which is held in 128ths.
    for (int k = 0; k < 3; ++k)
      r.skinMean[k] = static_cast<std::int32_t>(sums[k] / count);
    anySkin = true;
  }
  if (!anySkin)
    return FaceStatus_NothingFound;
  // A widest face of 60 with a photo 3000 wide and W = 640 gives 281 / 80 = 3 map pixels; large
  // faces stop at 5.
  const std::int32_t radius = std::min<std::int32_t>(
      5, static_cast<std::int32_t>(static_cast<std::int64_t>(widest) * photo.width / W / 80));
  if ((status = Beauty_DilateValue(library->allocator, m, mw, mh, m, radius, 254, 0)) != FaceStatus_Ok)
    return status;
  cleanRegions(library, map, mw, mh);
  // Growing the zeros by the same radius takes back the first thickening, while gaps it closed
  // stay closed. Outside the map counts as 254, so skin at the border is not eaten away, and the
  // output holds 0 and 254 only.
  return Beauty_DilateValue(library->allocator, m, mw, mh, m, radius, 0, 254);
}
