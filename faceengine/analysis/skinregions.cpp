/*
 * Builds a byte map of the skin around detected faces. Beauty_BuildSkinMap shrinks the image, lets
 * classify write 1 for each pixel whose colour passes Beauty_IsSkinColour, and hands the map to
 * keepFaceRegions. There the same buffer is input and output: it is smoothed, split into regions,
 * cleared, and painted again with only the regions that claimRegions tied to a face. Each region's
 * live and kept fields carry the choice between these steps, so kept has to be 0 on live regions
 * before claiming starts.
 */
#include "faceengine/analysis/skinregions.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/connectedregions.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/maskmorphology.h"
#include "faceengine/kit/rectgeometry.h"

namespace {

// Luma and chroma of pixel (x, y) of the reduced copy; chroma positions stay inside the halved planes.
struct SkinReader {
  const BeautyImage &image;

  static std::uint8_t at(const BeautyPlane &plane, std::uint32_t column, std::uint32_t row) {
    return plane.data[static_cast<std::int64_t>(row) * plane.stride + column];
  }

  void read(std::uint32_t x, std::uint32_t y, std::int32_t *luma, std::int32_t *u, std::int32_t *v) const {
    const std::uint32_t cx = std::min(x / 2, (image.width + 1) / 2 - 1);
    const std::uint32_t cy = std::min(y / 2, (image.height + 1) / 2 - 1);
    const BeautyPlane &p0 = image.planes[0];
    switch (image.format) {
    case BeautyFormat_YCbYCr:
      *luma = at(p0, 2 * x, y);
      *u = at(p0, 4 * cx + 1, y);
      *v = at(p0, 4 * cx + 3, y);
      return;
    case BeautyFormat_CbYCrY:
      *luma = at(p0, 2 * x + 1, y);
      *u = at(p0, 4 * cx, y);
      *v = at(p0, 4 * cx + 2, y);
      return;
    case BeautyFormat_Planar444:
      *luma = at(p0, x, y);
      *u = at(image.planes[1], x, y);
      *v = at(image.planes[2], x, y);
      return;
    case BeautyFormat_Planar422:
      *luma = at(p0, x, y);
      *u = at(image.planes[1], cx, y);
      *v = at(image.planes[2], cx, y);
      return;
    // u and v alternate in the second plane, one pair for each 2 x 2 block: x = 5, y = 3 reads
    // bytes 4 and 5 of chroma row 1.
    case BeautyFormat_SemiPlanar420:
      *luma = at(p0, x, y);
      *u = at(image.planes[1], 2 * cx, cy);
      *v = at(image.planes[1], 2 * cx + 1, cy);
      return;
    default:
      *luma = at(p0, x, y);
      *u = at(image.planes[1], cx, cy);
      *v = at(image.planes[2], cx, cy);
      return;
    }
  }
};

// Must list just the formats that SkinReader::read can decode, because read sends a format without
// its own case down the branch for three planes with chroma halved both ways.
bool hasSkinRule(BeautyPixelFormat format) {
  switch (format) {
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
    return true;
  default:
    return false;
  }
}

// Marks the skin pixels of the reduced copy with 1; the number of them.
std::uint32_t classify(const BeautyImage &reduced, BeautyImage *map) {
  const SkinReader reader = {reduced};
  std::uint32_t count = 0;
  for (std::uint32_t y = 0; y < map->height; ++y) {
    std::uint8_t *row = map->planes[0].data + static_cast<std::int64_t>(y) * map->planes[0].stride;
    for (std::uint32_t x = 0; x < map->width; ++x) {
      std::int32_t luma = 0, u = 0, v = 0;
      reader.read(x, y, &luma, &u, &v);
      // Only ones are written, so the map has to be zeroed before this runs.
      if (Beauty_IsSkinColour(luma, u, v)) {
        row[x] = 1;
        ++count;
      }
    }
  }
  return count;
}

// Claims for each face the unclaimed regions that hold its eye midpoint; drops those it cannot claim.
void claimRegions(const BeautyImage *image, const BeautyFace *faces, std::int32_t count,
                  const BeautyImage &map, BeautyRegionList *list) {
  const std::int32_t w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
  // Scale factors with 10 fraction bits: a map 200 wide for an image 800 wide gives 200 * 1024 /
  // 800 = 256, a quarter.
  const std::int32_t fx =
      static_cast<std::int32_t>(map.width * 1024u) / static_cast<std::int32_t>(image->width);
  const std::int32_t fy =
      static_cast<std::int32_t>(map.height * 1024u) / static_cast<std::int32_t>(image->height);
  for (std::int32_t f = 0; f < count; ++f) {
    BeautyFace scaled = faces[f];
    Beauty_ScaleRect(&faces[f].rect, &scaled.rect, fx, fy);
    Beauty_ScaleRect(&faces[f].eyeBox1, &scaled.eyeBox1, fx, fy);
    Beauty_ScaleRect(&faces[f].eyeBox2, &scaled.eyeBox2, fx, fy);
    const BeautyRect &e1 = scaled.eyeBox1, &e2 = scaled.eyeBox2;
    const std::int32_t mx = ((e1.x + e1.width / 2) + (e2.x + e2.width / 2)) / 2;
    const std::int32_t my = ((e1.y + e1.height / 2) + (e2.y + e2.height / 2)) / 2;
    const bool placed = Beauty_IntersectRects(&scaled.rect, &e1, &e2, w, h) != 0;
    for (BeautyRegionLinks *links = list->next; links != list; links = links->next) {
      BeautyRegion *region = Beauty_RegionFromLinks(links);
      if (region->live != 1 || region->kept != 0 || mx < region->minX || mx > region->maxX ||
          my < region->minY || my > region->maxY)
        continue;
      const std::int32_t boxWidth = region->maxX - region->minX + 1;
      // Counts mask pixels in the 5 x 5 square around the midpoint, clipped to the region's box
      // because the mask covers just that box. Two are enough, so a midpoint that falls on a small
      // hole can still claim the region.
      std::int32_t marked = 0;
      for (std::int32_t y = std::max(my - 2, region->minY); y <= std::min(my + 2, region->maxY); ++y)
        for (std::int32_t x = std::max(mx - 2, region->minX); x <= std::min(mx + 2, region->maxX); ++x)
          marked += region->mask[(y - region->minY) * boxWidth + (x - region->minX)] != 0 ? 1 : 0;
      if (marked >= 2 && placed)
        region->kept = 1;
      else
        region->live = 0;
    }
  }
}

FaceEngineStatus keepFaceRegions(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                 std::int32_t count, BeautyImage *map) {
  FaceAllocator *allocator = library->allocator;
  const std::uint32_t w = map->width, h = map->height;
  std::uint8_t *bytes = map->planes[0].data;
  auto *temporary = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(w, h)));
  if (!temporary)
    return FaceStatus_OutOfMemory;
  std::memset(temporary, 0, std::size_t(w) * h);
  // Opening: erosion (the border counts as skin), then dilation.
  FaceEngineStatus status =
      Beauty_DilateValue3x3(allocator, bytes, std::int32_t(w), std::int32_t(h), temporary, 0, 254);
  // The first pass spread the 0 pixels, which shrinks the skin; this one spreads the 254 pixels
  // back into the map. Away from the border, a speck narrower than three pixels is gone after the
  // first pass and cannot return.
  if (status == FaceStatus_Ok)
    status = Beauty_DilateValue3x3(allocator, temporary, std::int32_t(w), std::int32_t(h), bytes, 254, 0);
  Beauty_Free(allocator, temporary);
  if (status != FaceStatus_Ok)
    return status;
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
    bytes[i] = bytes[i] != 0 ? 1 : 0;

  BeautyRegionList list;
  Beauty_RegionListInit(&list);
  const BeautyCorners corners = {0, 0, std::int32_t(w) - 1, std::int32_t(h) - 1};
  status = Beauty_FindConnectedRegions(allocator, map, &list, &corners, 1);
  // The regions hold their own masks by now, so the map can be emptied for painting. This must not
  // move above the labelling, which reads the map.
  std::memset(bytes, 0, std::size_t(w) * h);
  if (status == FaceStatus_Ok)
    status = Beauty_MarkSmallRegions(&list, library->bound.smallAreaUnits);
  if (status != FaceStatus_Ok) {
    Beauty_RegionListRelease(allocator, &list);
    return status;
  }
  for (BeautyRegionLinks *links = list.next; links != &list; links = links->next) {
    BeautyRegion *region = Beauty_RegionFromLinks(links);
    if (region->live == 1)
      region->kept = 0;
  }
  claimRegions(image, faces, count, *map, &list);
  bool kept = false;
  for (BeautyRegionLinks *links = list.next; links != &list; links = links->next) {
    BeautyRegion *region = Beauty_RegionFromLinks(links);
    if (region->live != 1 || region->kept != 1)
      continue;
    kept = true;
    // Pixels go through the mask instead of filling the box, since the boxes of separate regions
    // may overlap. The map is addressed with w bytes per row, so its stride has to equal its
    // width.
    const std::int32_t boxWidth = region->maxX - region->minX + 1;
    for (std::int32_t y = region->minY; y <= region->maxY; ++y)
      for (std::int32_t x = region->minX; x <= region->maxX; ++x)
        if (region->mask[(y - region->minY) * boxWidth + (x - region->minX)] == BeautyRegionMask_Region)
          bytes[std::size_t(y) * w + x] = 1;
  }
  Beauty_RegionListRelease(allocator, &list);
  return kept ? FaceStatus_Ok : FaceStatus_NothingFound;
}

} // namespace

// The three chroma comparisons are straight lines that enclose a triangle in the u, v plane;
// points on a line are outside. With luma 120, u = 110, v = 150 passes (-759 > -1078, -1334 < 242,
// -297 < 650), while grey at 128, 128 fails the first (-165 > 0).
bool Beauty_IsSkinColour(std::int32_t y, std::int32_t u, std::int32_t v) {
  return 33 * (u - 133) > -49 * (v - 128) && 58 * (u - 133) < -22 * (v - 161) &&
         27 * (v - 161) < 25 * (u - 84) && y >= 51 && y <= 219;
}

void Beauty_SkinMapSize(const BeautyImage *image, std::uint32_t *width, std::uint32_t *height) {
  const std::uint64_t w = image->width, h = image->height;
  std::uint64_t mw = 0, mh = 0;
  // The longer side is cut to 320 at most and the other follows in proportion, rounded down: 1280
  // x 720 becomes 320 x 180, while 200 x 100 keeps its size. A 0 x 0 image takes neither branch,
  // which avoids a division by zero.
  if (w < h) {
    mh = std::min<std::uint64_t>(h, 320);
    mw = w * mh / h;
  } else if (w > 0) {
    mw = std::min<std::uint64_t>(w, 320);
    mh = h * mw / w;
  }
  // Family 2 gets an even width, family 3 an even height too: 640 x 362 scales to 320 x 181, which
  // family 3 turns into 320 x 180.
  const unsigned family = Beauty_FormatFamily(image->format);
  if (family == 2 || family == 3)
    mw &= ~std::uint64_t(1);
  if (family == 3)
    mh &= ~std::uint64_t(1);
  *width = static_cast<std::uint32_t>(mw);
  *height = static_cast<std::uint32_t>(mh);
}

FaceEngineStatus Beauty_BuildSkinMap(BeautyLibrary *library, const BeautyImage *image,
                                     const BeautyFace *faces, std::int32_t count, BeautyImage *skinMap) {
  if (!library || !image || !skinMap || (count > 0 && !faces) || image->width == 0 || image->height == 0)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  std::uint32_t w = 0, h = 0;
  Beauty_SkinMapSize(image, &w, &h);
  BeautyImage reduced{};
  // When this fails, skinMap has not been touched yet, so a caller that frees it on failure must
  // have put it in a freeable state beforehand.
  FaceEngineStatus status = Beauty_ImageResize(allocator, image, w, h, &reduced);
  if (status != FaceStatus_Ok)
    return status;
  status = Beauty_ImageAllocGray(allocator, skinMap, w, h);
  if (status == FaceStatus_Ok)
    std::memset(skinMap->planes[0].data, 0, std::size_t(w) * h);
  if (status == FaceStatus_Ok && !hasSkinRule(image->format))
    status = FaceStatus_Unsupported;
  std::uint32_t skinPixels = 0;
  if (status == FaceStatus_Ok)
    skinPixels = classify(reduced, skinMap);
  Beauty_ImageFree(allocator, &reduced);
  if (status != FaceStatus_Ok)
    return status;
  if (skinPixels == 0)
    return FaceStatus_NothingFound;
  return keepFaceRegions(library, image, faces, count, skinMap);
}
