/*
 * Turns the skin mask into connected regions and appends them as records behind the face records
 * in library->work. The mask is stripped of weak skin, grown or shrunk once depending on how much
 * skin there is, and labelled. Regions are then matched to the widened face boxes, painted back
 * and merged where their bounding boxes meet. A backup of the incoming mask lets skin lost on the
 * way return as value 1. The new records carry mask and analysis coordinates, and
 * Beauty_SmoothSkin walks them next.
 */
#include "faceengine/skin/skinregionselection.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/connectedregions.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/maskmorphology.h"
#include "faceengine/skin/facecolourmodel.h"

namespace {

// Size of the work array allocated below, and the count at which appending stops.
enum : std::int32_t { MaxRecords = 100 };

// One labelled region and the face that covers most of it. The region belongs to the list, so this
// must not outlive it; record is an index into the work array, or -1 without a face.
struct RegionFace {
  BeautyRegion *region;
  std::uint32_t overlap;
  std::int32_t record;
};

// Widens a face box in place, more along the face's long axis. An upright 40 x 40 box at (100,
// 100) becomes 60 x 80 at (90, 80) if the mask has room; rolls of 46 to 134 degrees either way
// swap the axes. The old values are read first because b is overwritten.
void widenWorkingBox(BeautyRect &b, std::int32_t roll, std::int32_t mw, std::int32_t mh) {
  const std::int32_t x = b.x, y = b.y, w = b.width, h = b.height;
  const bool sideways = (roll >= 46 && roll <= 134) || (roll >= -134 && roll <= -46);
  if (sideways) {
    b.y = std::max(y - h / 4, 0);
    b.height = std::min(h + h / 2, mh - 1 - b.y);
    b.x = std::max(x - w / 2, 0);
    b.width = std::min(2 * w, mw - 1 - b.x);
  } else {
    b.y = std::max(y - h / 2, 0);
    b.height = std::min(2 * h, mh - 1 - b.y);
    b.x = std::max(x - w / 4, 0);
    b.width = std::min(w + w / 2, mw - 1 - b.x);
  }
}

std::int64_t area(const BeautyRect &r) {
  return std::int64_t(r.width) * r.height;
}

} // namespace

FaceEngineStatus Beauty_SelectSkinRegions(BeautyLibrary *library) {
  FaceAllocator *allocator = library->allocator;
  BeautySkinState &skin = library->skin;
  BeautyImage &mask = skin.skinMask;
  const std::int32_t mw = std::int32_t(mask.width), mh = std::int32_t(mask.height);
  const std::size_t pixels = std::size_t(mw) * std::size_t(mh);
  std::uint8_t *m = mask.planes[0].data;
  // Number of face records. Appending raises workCount later, so the loops over faces use this
  // count.
  const std::int32_t r0 = library->workCount;
  BeautyFaceWork *work = library->work;

  std::int64_t largestArea = 0;
  for (std::int32_t i = 0; i < r0; ++i)
    largestArea = std::max(largestArea, area(work[i].face.rect));
  skin.largestFaceArea = std::uint32_t(std::min<std::int64_t>(largestArea, 0xFFFFFFFF));

  BeautyImage backup{};
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &backup, mask.width, mask.height);
  if (status != FaceStatus_Ok)
    return status;
  // Taken before weak skin is removed, so that the final marking also finds the weak pixels.
  std::memcpy(backup.planes[0].data, m, pixels);
  std::uint64_t s = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (m[i] == 1)
      m[i] = 0;
    s += m[i] != 0;
  }
  // Frees what exists up to here. failList below adds the region list, while the faces array has
  // to be freed separately before either is called.
  auto fail = [&](FaceEngineStatus code) {
    Beauty_ImageFree(allocator, &backup);
    return code;
  };
  if (s < 5)
    return fail(FaceStatus_NothingFound);

  // The widened boxes stay in the library's records; both the growth test and the overlap count
  // below rely on them.
  for (std::int32_t i = 0; i < r0; ++i)
    widenWorkingBox(work[i].smallRect, work[i].face.roll, mw, mh);

  // Share of the widened face box in 1/1024: twice the box for extent class 0, about a fifth
  // otherwise. A box of 10000 pixels with 205 gives 2002, so skin is grown when fewer pixels than
  // that are marked.
  const std::int64_t k = skin.extentClass == 0 ? 2048 : 205;
  std::int32_t largest = -1;
  for (std::int32_t i = 0; i < r0; ++i)
    if (work[i].active && area(work[i].face.rect) > 0 &&
        (largest < 0 || area(work[i].face.rect) > area(work[largest].face.rect)))
      largest = i;
  if (r0 > 0 && largest < 0)
    return fail(FaceStatus_NothingFound);

  const std::int32_t type = library->config.smoothType;
  const std::int64_t analysisArea = std::int64_t(library->bound.workWidth) * library->bound.workHeight;
  auto pass = [&](std::uint8_t v, std::uint8_t f) {
    return Beauty_DilateValue3x3(allocator, m, mw, mh, m, v, f);
  };
  // Type 3 shrinks and then grows, which removes specks and roughly restores the larger areas. The
  // other types take at most one pass: growth for scarce skin, shrinking without faces or when the
  // largest face exceeds an eighth of the analysis area.
  if (type == 3) {
    status = pass(0, 254);
    if (status == FaceStatus_Ok)
      status = pass(254, 0);
  } else if (r0 > 0 && Beauty_RoundShift(k * area(work[largest].smallRect), 10) > std::int64_t(s)) {
    status = pass(254, 0);
  } else if (r0 == 0 || (analysisArea >> 3) < largestArea) {
    status = pass(0, 254);
  }
  if (status != FaceStatus_Ok)
    return fail(status);

  BeautyRegionList list;
  Beauty_RegionListInit(&list);
  auto failList = [&](FaceEngineStatus code) {
    Beauty_RegionListRelease(allocator, &list);
    return fail(code);
  };
  status = Beauty_FindConnectedRegions(allocator, &mask, &list, nullptr, 254);
  if (status == FaceStatus_Ok)
    status = Beauty_MarkSmallRegions(&list, library->bound.smallAreaUnits);
  if (status != FaceStatus_Ok)
    return failList(status);

  std::int32_t regionCount = 0;
  for (BeautyRegionLinks *l = list.next; l != &list; l = l->next)
    ++regionCount;
  auto *faces = static_cast<RegionFace *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::uint64_t(regionCount), sizeof(RegionFace))));
  if (!faces)
    return failList(FaceStatus_OutOfMemory);
  std::int32_t n = 0;
  for (BeautyRegionLinks *l = list.next; l != &list; l = l->next)
    faces[n++] = {Beauty_RegionFromLinks(l), 0, -1};
  const bool faceMode = library->config.smoothMode == 1;
  if (r0 > 0) {
    bool anyLeft = false;
    for (std::int32_t j = 0; j < n; ++j) {
      BeautyRegion *region = faces[j].region;
      if (!region->live)
        continue;
      for (std::int32_t i = 0; i < r0; ++i) {
        const BeautyRect &b = work[i].smallRect;
        std::uint32_t count = 0;
        for (std::uint32_t p = 0; p < region->pixelCount; ++p) {
          const BeautyRegionPixel &px = region->pixels[p];
          count += px.x >= b.x && px.x < b.x + b.width && px.y >= b.y && px.y < b.y + b.height;
        }
        // The strict comparison keeps the earlier face on a tie.
        if (count > faces[j].overlap)
          faces[j].overlap = count, faces[j].record = i;
      }
      if (faceMode && faces[j].overlap == 0)
        region->live = 0;
      anyLeft = anyLeft || region->live;
    }
    if (faceMode && !anyLeft) {
      Beauty_Free(allocator, faces);
      return failList(FaceStatus_NothingFound);
    }
  }

  // Painting comes before merging, because merging clears live on absorbed regions and their
  // pixels would then be missing from the mask.
  std::memset(m, 0, pixels);
  for (std::int32_t j = 0; j < n; ++j) {
    const BeautyRegion *r = faces[j].region;
    if (!r->live)
      continue;
    for (std::uint32_t p = 0; p < r->pixelCount; ++p)
      m[std::size_t(r->pixels[p].y) * std::size_t(mw) + std::size_t(r->pixels[p].x)] = 2;
  }
  for (std::int32_t a = 0; a < n; ++a) {
    BeautyRegion *ra = faces[a].region;
    if (!ra->live)
      continue;
    for (std::int32_t b = 0; b < n; ++b) {
      BeautyRegion *rb = faces[b].region;
      if (b == a || !rb->live)
        continue;
      // Bounding boxes that share a single row and column already count as overlapping. The box of
      // ra grows as it absorbs others, so later regions are compared with the merged box.
      if (std::max(ra->minX, rb->minX) > std::min(ra->maxX, rb->maxX) ||
          std::max(ra->minY, rb->minY) > std::min(ra->maxY, rb->maxY))
        continue;
      ra->minX = std::min(ra->minX, rb->minX);
      ra->minY = std::min(ra->minY, rb->minY);
      ra->maxX = std::max(ra->maxX, rb->maxX);
      ra->maxY = std::max(ra->maxY, rb->maxY);
      if (faces[b].overlap != 0) {
        // Pixel counts add up for the same face; between different faces the larger overlap
        // decides.
        if (faces[a].record == faces[b].record)
          faces[a].overlap += faces[b].overlap;
        else if (faces[b].overlap > faces[a].overlap)
          faces[a].overlap = faces[b].overlap, faces[a].record = faces[b].record;
      }
      rb->live = 0;
    }
  }
  status = Beauty_DilateValue(allocator, m, mw, mh, m, 2, 0, 254);
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, faces);
    return failList(status);
  }
  // Skin that was weak, too small, away from faces or worn off by erosion returns as 1.
  for (std::size_t i = 0; i < pixels; ++i)
    if (m[i] == 0 && backup.planes[0].data[i] != 0)
      m[i] = 1;

  const bool wholeImage = (library->config.options & 1) != 0;
  if (r0 > 0 || wholeImage) {
    // With no face to match, the whole-image option lets face mode flag the regions regardless of
    // overlap.
    const bool takeAll = faceMode && r0 == 0 && wholeImage;
    const std::uint32_t sx = library->bound.workWidth * 1024 / std::uint32_t(mw);
    const std::uint32_t sy = library->bound.workHeight * 1024 / std::uint32_t(mh);
    for (std::int32_t j = 0; j < n && library->workCount < MaxRecords; ++j) {
      const BeautyRegion *r = faces[j].region;
      if (!r->live)
        continue;
      if (!library->work) {
        const std::uint32_t bytes = Beauty_AllocSize(MaxRecords, sizeof(BeautyFaceWork));
        library->work = static_cast<BeautyFaceWork *>(Beauty_Alloc(allocator, bytes));
        if (!library->work) {
          Beauty_Free(allocator, faces);
          return failList(FaceStatus_OutOfMemory);
        }
        std::memset(static_cast<void *>(library->work), 0, bytes);
        work = library->work;
      }
      BeautyFaceWork &rec = library->work[library->workCount];
      // Zeroing leaves active at 0, which sets region records apart from detected faces.
      std::memset(static_cast<void *>(&rec), 0, sizeof rec);
      const std::int32_t w = r->maxX - r->minX + 1, h = r->maxY - r->minY + 1;
      rec.smallRect = {r->minX, r->minY, w, h};
      rec.face.rect = {std::int32_t(Beauty_RoundShift(std::int64_t(r->minX) * sx, 10)),
                       std::int32_t(Beauty_RoundShift(std::int64_t(r->minY) * sy, 10)),
                       std::int32_t(Beauty_RoundShift(std::int64_t(w) * sx, 10)),
                       std::int32_t(Beauty_RoundShift(std::int64_t(h) * sy, 10))};
      // More than a sixteenth of the region must lie in the face box: for 1600 pixels, over 100.
      rec.regionFlag = faces[j].overlap > r->pixelCount / 16 || takeAll ? 1 : 0;
      // The eye and mouth boxes come from the matched face, so smoothing can take account of them
      // in the region.
      if (rec.regionFlag && faces[j].record >= 0) {
        const BeautyFace &f = library->work[faces[j].record].face;
        rec.face.eyeBox1 = f.eyeBox1;
        rec.face.eyeBox2 = f.eyeBox2;
        rec.face.thirdBox = f.thirdBox;
      }
      ++library->workCount;
    }
  }
  Beauty_Free(allocator, faces);
  Beauty_RegionListRelease(allocator, &list);
  Beauty_ImageFree(allocator, &backup);
  return FaceStatus_Ok;
}
