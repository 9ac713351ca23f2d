/*
 * Labels the 8-connected regions of one byte value in a single top-to-bottom scan, comparing each
 * row only with the labels of the row above. Open regions sit on a private circular list in
 * coordinates relative to the scanned area. A record that a row did not extend is closed: it moves
 * to image coordinates, gets its mask and pixel list from a flood fill, and joins the caller's
 * list. Regions that meet are joined through parent pointers, so a label has to be resolved to its
 * root before use. The size filter runs later, on the finished list alone.
 */
#include "faceengine/kit/connectedregions.h"

#include <cstddef>
#include <cstring>

namespace {

// What one labelling call works on.
struct Labelling {
  FaceAllocator *allocator;
  const std::uint8_t *plane;
  std::int64_t stride;
  std::int32_t x0;
  std::int32_t y0;
  std::uint8_t value;
  // Set up in place after the struct is built, because an empty head points to itself and a copied
  // one would point into the original.
  BeautyRegionList working;
};

void linkAtTail(BeautyRegionList *head, BeautyRegionLinks *links) {
  links->previous = head->previous;
  links->next = head;
  head->previous->next = links;
  head->previous = links;
}

void unlink(BeautyRegionLinks *links) {
  links->previous->next = links->next;
  links->next->previous = links->previous;
  links->next = links->previous = links;
}

void freeRegion(FaceAllocator *allocator, BeautyRegion *region) {
  Beauty_Free(allocator, region->pixels);
  Beauty_Free(allocator, region->mask);
  Beauty_Free(allocator, region);
}

// Labels in the row above may still name a region that was merged away since; following the
// parents yields the live region that absorbed it. Null stays null, which stands for an unlabelled
// column.
BeautyRegion *root(BeautyRegion *region) {
  while (region && !region->live && region->parent)
    region = region->parent;
  return region;
}

// Records the pixel in the region without counting it.
void record(BeautyRegion *region, std::int32_t column, std::int32_t row) {
  if (column < region->minX)
    region->minX = column;
  if (column > region->maxX)
    region->maxX = column;
  // Rows are scanned downwards, so the current row is the largest so far and needs no comparison.
  // seedY doubles as the row that last extended the region, which is how Beauty_FinishRegions
  // tells open records from closed ones.
  region->maxY = row;
  region->seedX = column;
  region->seedY = row;
  region->live = 1;
}

void take(BeautyRegion *region, std::int32_t column, std::int32_t row) {
  ++region->pixelCount;
  record(region, column, row);
}

// The labelled pixel joins `into` and brings `other` along with it.
void merge(BeautyRegion *into, BeautyRegion *other) {
  if (other->minX < into->minX)
    into->minX = other->minX;
  if (other->maxX > into->maxX)
    into->maxX = other->maxX;
  if (other->minY < into->minY)
    into->minY = other->minY;
  // The extra 1 is the pixel that connects the two, so the caller follows with record() and not
  // take(). Two single pixels bridged by a third give 1 + 1 + 1 = 3. maxY is not merged here
  // because record() sets it to the current row.
  into->pixelCount += other->pixelCount + 1;
  other->live = 0;
  other->parent = into;
}

// Flood fill of a live record inside its bounding box; false when its buffers cannot be obtained.
bool fill(Labelling &state, BeautyRegion *region) {
  std::int64_t boxWidth = std::int64_t(region->maxX) - region->minX + 1;
  std::int64_t boxHeight = std::int64_t(region->maxY) - region->minY + 1;
  std::uint32_t maskSize = Beauty_AllocSize(std::uint64_t(boxWidth), std::uint64_t(boxHeight));
  std::uint32_t pixelSize = Beauty_AllocSize(region->pixelCount, sizeof(BeautyRegionPixel));
  // A size of 0 means the product did not fit a request and is treated like a failed allocation.
  region->pixels =
      pixelSize ? static_cast<BeautyRegionPixel *>(Beauty_Alloc(state.allocator, pixelSize)) : nullptr;
  region->mask = region->pixels && maskSize
                     ? static_cast<std::uint8_t *>(Beauty_Alloc(state.allocator, maskSize))
                     : nullptr;
  if (!region->pixels || !region->mask) {
    Beauty_Free(state.allocator, region->pixels);
    // Cleared because the caller passes the failed record to freeRegion, which would otherwise
    // free the buffer twice.
    region->pixels = nullptr;
    return false;
  }
  std::uint8_t *mask = region->mask;
  for (std::int64_t j = 0; j < boxHeight; ++j) {
    // The box is already in image coordinates here, so the rows are addressed from the plane's
    // origin and not from the scanned area's.
    const std::uint8_t *row = state.plane + (region->minY + j) * state.stride + region->minX;
    for (std::int64_t i = 0; i < boxWidth; ++i)
      mask[j * boxWidth + i] = row[i] == state.value ? BeautyRegionMask_OtherValue : BeautyRegionMask_Other;
  }

  static const int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // The pixel list is also the queue of the fill: entries before next have had their neighbours
  // visited, those from next to count are waiting. No separate stack is needed.
  BeautyRegionPixel *pixels = region->pixels;
  std::uint32_t count = 0;
  // The seed is the last pixel labelled, so it surely belongs to the region; a corner of the box
  // might not.
  std::int32_t seedX = region->seedX - region->minX;
  std::int32_t seedY = region->seedY - region->minY;
  mask[seedY * boxWidth + seedX] = BeautyRegionMask_Region;
  pixels[count++] = {seedX, seedY};
  for (std::uint32_t next = 0; next < count; ++next) {
    BeautyRegionPixel p = pixels[next];
    for (const auto &offset : kNeighbours) {
      std::int32_t x = p.x + offset[0];
      std::int32_t y = p.y + offset[1];
      if (x < 0 || y < 0 || x >= boxWidth || y >= boxHeight)
        continue;
      // Only unvisited pixels of the value enter the queue, and the mask changes at once, so none
      // is queued twice. The count limit keeps writes inside the pixels buffer, which was sized
      // from the labelling count.
      std::uint8_t &m = mask[y * boxWidth + x];
      if (m == BeautyRegionMask_Other) {
        m = BeautyRegionMask_Border;
      } else if (m == BeautyRegionMask_OtherValue && count < region->pixelCount) {
        m = BeautyRegionMask_Region;
        pixels[count++] = {x, y};
      }
    }
  }
  // The fill ran in box coordinates to index the mask; the stored list is in image coordinates.
  for (std::uint32_t i = 0; i < count; ++i) {
    pixels[i].x += region->minX;
    pixels[i].y += region->minY;
  }
  region->pixelCount = count;
  return true;
}

// Finishes every working record that the given row did not extend (all of them when final). 0 when
// one moved to the result list, 97 when none, -3 when memory ran out.
FaceEngineStatus Beauty_FinishRegions(Labelling &state, std::int32_t row, bool final,
                                      BeautyRegionList *result) {
  bool moved = false;
  BeautyRegionLinks *links = state.working.next;
  while (links != &state.working) {
    // Read before the record is moved or freed, as both destroy its next link.
    BeautyRegionLinks *following = links->next;
    BeautyRegion *region = Beauty_RegionFromLinks(links);
    // Labelling looks back one row only, so a record whose last pixel lies above the given row can
    // gain no more pixels. Merged-away records leave the same way, but without a fill.
    if (final || region->seedY != row) {
      region->minX += state.x0;
      region->maxX += state.x0;
      region->seedX += state.x0;
      region->minY += state.y0;
      region->maxY += state.y0;
      region->seedY += state.y0;
      unlink(links);
      if (!region->live) {
        freeRegion(state.allocator, region);
      } else if (!fill(state, region)) {
        freeRegion(state.allocator, region);
        return FaceStatus_OutOfMemory;
      } else {
        linkAtTail(result, links);
        moved = true;
      }
    }
    links = following;
  }
  return moved ? FaceStatus_Ok : FaceStatus_NothingFound;
}

} // namespace

void Beauty_RegionListInit(BeautyRegionList *head) {
  if (head)
    head->next = head->previous = head;
}

bool Beauty_RegionListIsEmpty(const BeautyRegionList *head) {
  return !head || head->next == head;
}

BeautyRegion *Beauty_RegionFromLinks(BeautyRegionLinks *links) {
  // Valid only for links embedded in a record; passing a list head would yield an address before
  // the head.
  return reinterpret_cast<BeautyRegion *>(reinterpret_cast<unsigned char *>(links) -
                                          offsetof(BeautyRegion, links));
}

void Beauty_RegionListRelease(FaceAllocator *allocator, BeautyRegionList *head) {
  // A zeroed head that was never initialised is accepted as empty.
  if (!allocator || !head || !head->next)
    return;
  while (head->next != head) {
    BeautyRegionLinks *links = head->next;
    unlink(links);
    freeRegion(allocator, Beauty_RegionFromLinks(links));
  }
}

FaceEngineStatus Beauty_FindConnectedRegions(FaceAllocator *allocator, const BeautyImage *image,
                                             BeautyRegionList *result, const BeautyCorners *corners,
                                             std::uint8_t value) {
  if (!allocator || !image || !result || !image->planes[0].data || image->width == 0 || image->height == 0 ||
      image->planes[0].stride < std::int64_t(image->width))
    return FaceStatus_BadArgument;
  BeautyCorners area =
      corners ? *corners
              : BeautyCorners{0, 0, std::int32_t(image->width) - 1, std::int32_t(image->height) - 1};
  std::int64_t columns = std::int64_t(area.x1) - area.x0 + 1;
  if (columns <= 0 || area.x0 < 0 || area.x1 >= std::int64_t(image->width))
    return FaceStatus_BadArgument;
  // An area with y1 below y0 skips this check, scans no row and ends as nothing found.
  if (area.y1 >= area.y0 && (area.y0 < 0 || area.y1 >= std::int64_t(image->height)))
    return FaceStatus_BadArgument;

  Labelling state = {allocator, image->planes[0].data, image->planes[0].stride, area.x0, area.y0, value, {}};
  Beauty_RegionListInit(&state.working);
  std::uint32_t labelBytes = Beauty_AllocSize(std::uint64_t(columns), sizeof(BeautyRegion *));
  auto *previous = static_cast<BeautyRegion **>(Beauty_Alloc(allocator, labelBytes));
  auto *current = previous ? static_cast<BeautyRegion **>(Beauty_Alloc(allocator, labelBytes)) : nullptr;
  auto *marks =
      current ? static_cast<std::uint8_t *>(Beauty_Alloc(allocator, std::uint32_t(columns))) : nullptr;
  FaceEngineStatus status = FaceStatus_NothingFound;
  bool found = false;
  if (!marks) {
    status = FaceStatus_OutOfMemory;
  } else {
    // The first row has nothing above it. The other label row needs no clearing, since each entry
    // is written before its right neighbour reads it.
    std::memset(previous, 0, labelBytes);
    const std::int32_t C = std::int32_t(columns);
    for (std::int32_t y = area.y0; y <= area.y1 && status != FaceStatus_OutOfMemory; ++y) {
      const std::int32_t row = y - area.y0;
      const std::uint8_t *pixels = state.plane + std::int64_t(y) * state.stride + area.x0;
      for (std::int32_t k = 0; k < C; ++k)
        marks[k] = pixels[k] == value ? 1 : 0;
      for (std::int32_t k = 0; k < C; ++k) {
        current[k] = nullptr;
        if (!marks[k])
          continue;
        // A diagonal touch from the upper right is the one contact that can bring in a region not
        // yet joined to the left side.
        BeautyRegion *aboveRight = k + 1 < C ? root(previous[k + 1]) : nullptr;
        BeautyRegion *taker = nullptr;
        BeautyRegion *joining = nullptr;
        // A label directly above settles it alone: its neighbours in that row are already in its
        // region, and the pixel to the left joined it through its own upper-right check.
        if (previous[k]) {
          taker = root(previous[k]);
        } else if (k > 0 && (current[k - 1] || previous[k - 1])) {
          taker = root(current[k - 1] ? current[k - 1] : previous[k - 1]);
          // Example: row 0 has pixels at columns 0 and 2, regions A and B, and row 1 has one at
          // column 1. Nothing is above it, A is upper left and B upper right, so A takes the pixel
          // and B is merged into A, with a count of 3.
          if (aboveRight && aboveRight != taker)
            joining = aboveRight;
        } else if (aboveRight) {
          taker = aboveRight;
        }
        if (joining) {
          merge(taker, joining);
          record(taker, k, row);
        } else if (taker) {
          take(taker, k, row);
        } else {
          taker = static_cast<BeautyRegion *>(Beauty_Alloc(allocator, sizeof(BeautyRegion)));
          if (!taker) {
            status = FaceStatus_OutOfMemory;
            break;
          }
          std::memset(taker, 0, sizeof *taker);
          taker->pixelCount = 1;
          taker->minX = taker->maxX = taker->seedX = k;
          taker->minY = taker->maxY = taker->seedY = row;
          taker->live = 1;
          linkAtTail(&state.working, &taker->links);
        }
        current[k] = taker;
      }
      if (status == FaceStatus_OutOfMemory)
        break;
      // After the swap, previous names only records extended in this row, which are exactly those
      // the finishing pass keeps. current may hold pointers to freed records, but they are
      // overwritten before being read.
      BeautyRegion **swap = previous;
      previous = current;
      current = swap;
      FaceEngineStatus finished = Beauty_FinishRegions(state, row, false, result);
      if (finished == FaceStatus_OutOfMemory)
        status = finished;
      found = found || finished == FaceStatus_Ok;
    }
    if (status != FaceStatus_OutOfMemory) {
      // Closes the regions that reach the last row, which no later row could do.
      FaceEngineStatus finished = Beauty_FinishRegions(state, 0, true, result);
      if (finished == FaceStatus_OutOfMemory)
        status = finished;
      found = found || finished == FaceStatus_Ok;
    }
  }
  // Empty after a full scan; after a failed allocation it still holds the unfinished records.
  Beauty_RegionListRelease(allocator, &state.working);
  Beauty_Free(allocator, marks);
  Beauty_Free(allocator, current);
  Beauty_Free(allocator, previous);
  if (status == FaceStatus_OutOfMemory)
    return status;
  return found ? FaceStatus_Ok : FaceStatus_NothingFound;
}

// Each pass takes the largest undecided region and either keeps or drops it, so the loop ends once
// all are decided. With counts 50, 8, 30 and threshold 10, it keeps 50, then 30, then drops 8. A
// count equal to the threshold is dropped.
FaceEngineStatus Beauty_MarkSmallRegions(BeautyRegionList *head, std::uint32_t threshold) {
  if (!head || !head->next)
    return FaceStatus_Ok;
  bool first = true;
  for (;;) {
    BeautyRegion *largest = nullptr;
    for (BeautyRegionLinks *links = head->next; links != head; links = links->next) {
      BeautyRegion *region = Beauty_RegionFromLinks(links);
      if (region->live == 1 && region->kept == 0 && (!largest || region->pixelCount > largest->pixelCount))
        largest = region;
    }
    if (!largest)
      return FaceStatus_Ok;
    if (largest->pixelCount > threshold) {
      largest->kept = 1;
    } else {
      // If even the largest region is too small, the list is left untouched instead of being
      // emptied.
      if (first)
        return FaceStatus_NothingFound;
      largest->live = 0;
    }
    first = false;
  }
}
