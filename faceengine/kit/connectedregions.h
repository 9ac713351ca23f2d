#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// 8-connected regions of one value in a grey plane, and the size filter on them.

struct BeautyRegion;

// List links of a region record; a list head is one of these pointing to itself when empty.
struct BeautyRegionLinks {
  BeautyRegionLinks *next;
  BeautyRegionLinks *previous;
};
typedef BeautyRegionLinks BeautyRegionList;

struct BeautyRegionPixel {
  std::int32_t x;
  std::int32_t y;
};

// Mask values of a finished region, over its bounding box.
enum : std::uint8_t {
  BeautyRegionMask_Other = 0,
  BeautyRegionMask_OtherValue = 1,
  BeautyRegionMask_Border = 2,
  BeautyRegionMask_Region = 3,
};

struct BeautyRegion {
  std::uint32_t pixelCount;
  // Inclusive bounding box in image coordinates once the region is finished.
  std::int32_t minX;
  std::int32_t minY;
  std::int32_t maxX;
  std::int32_t maxY;
  // (maxX - minX + 1) x (maxY - minY + 1) bytes: 3 the region, 2 other pixels touching it, 1 other
  // pixels of the value, 0 the rest.
  std::uint8_t *mask;
  // pixelCount positions in image coordinates, in flood-fill order from the seed.
  BeautyRegionPixel *pixels;
  // The last pixel added while labelling.
  std::int32_t seedX;
  std::int32_t seedY;
  BeautyRegionLinks links;
  // While labelling: the region this one was merged into.
  BeautyRegion *parent;
  // 1 in use; 0 merged away or dropped by the size filter.
  std::int32_t live;
  // 1 when the size filter kept the region.
  std::int32_t kept;
};

// Inclusive corners of the labelled area.
struct BeautyCorners {
  std::int32_t x0;
  std::int32_t y0;
  std::int32_t x1;
  std::int32_t y1;
};

void Beauty_RegionListInit(BeautyRegionList *head);
bool Beauty_RegionListIsEmpty(const BeautyRegionList *head);
BeautyRegion *Beauty_RegionFromLinks(BeautyRegionLinks *links);

// Unlinks every record and frees it with its pixels and mask; the head is left empty.
void Beauty_RegionListRelease(FaceAllocator *allocator, BeautyRegionList *head);

// Labels the 8-connected regions of `value` in plane 0 of the image inside the corners (null: the
// whole image) and appends them, finished, to the result list. 0 when at least one was found, 97
// when none, -4 when the corners have no columns or leave the image, -3 when memory runs out
// (regions already appended stay for the caller to release).
FaceEngineStatus Beauty_FindConnectedRegions(FaceAllocator *allocator, const BeautyImage *image,
                                             BeautyRegionList *result, const BeautyCorners *corners,
                                             std::uint8_t value);

// Keeps the live regions above threshold pixels and drops the rest (live = 0). 97 with nothing
// changed when none is above it, else 0 (also for a null or empty list).
FaceEngineStatus Beauty_MarkSmallRegions(BeautyRegionList *head, std::uint32_t threshold);
