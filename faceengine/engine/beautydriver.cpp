/*
 * Takes the detected faces of a bound photo through a whole retouching call. Each face is brought
 * to work size, filtered by size and copied into a work record; the admitted faces are then
 * analysed if no analysis exists, prepared one by one and handed to the feature sequence.
 * Beauty_BindImage must have succeeded first, since the sizes and factors come from
 * library->bound. An analysis made during the call is dropped at its end, while one that was there
 * before is kept.
 */
#include "faceengine/engine/beautydriver.h"

#include <algorithm>
#include <cstring>

#include "faceengine/engine/facegeometry.h"
#include "faceengine/skin/skinretouch.h"

namespace {

bool hasBox(const BeautyRect &r) {
  return r.width != 0 && r.height != 0;
}

// The face at the work size, its boxes kept inside the work image; false when nothing of the face is left.
bool fitToWork(BeautyFace &face, std::int32_t width, std::int32_t height) {
  Beauty_ClipRectToImage(&face.rect, width, height);
  if (face.rect.width <= 0 || face.rect.height <= 0)
    return false;
  for (BeautyRect *box : {&face.eyeBox1, &face.eyeBox2}) {
    if (!hasBox(*box))
      continue;
    // A box clipped to nothing may keep a stray position or one non-zero side, so it is reset to
    // the all-zero form.
    Beauty_ClipRectToImage(box, width, height);
    if (!hasBox(*box))
      *box = {0, 0, 0, 0};
  }
  // Eye boxes that no longer touch the face are dropped: the face stays, without eyes.
  if (!Beauty_IntersectRects(&face.rect, &face.eyeBox1, &face.eyeBox2, width, height)) {
    face.eyeBox1 = {0, 0, 0, 0};
    face.eyeBox2 = {0, 0, 0, 0};
  }
  return true;
}

void admit(BeautyLibrary *library, const BeautyFace &face, BeautyFaceWork &record, std::int32_t index) {
  const BeautyBoundState &b = library->bound;
  record.face = face;
  // The record gets its own landmark array, independent of the caller's. If the allocation fails,
  // the face is still admitted, with a null pointer and a count of 0.
  record.landmarks =
      static_cast<VTL_POINT *>(Beauty_Alloc(library->allocator, FaceLandmarkPoints * sizeof(VTL_POINT)));
  if (record.landmarks) {
    std::memset(static_cast<void *>(record.landmarks), 0, FaceLandmarkPoints * sizeof(VTL_POINT));
    // Clamping guards the copy against a negative or oversized count. The array is zeroed first
    // and always reported at full length, so points that were not supplied read as zero.
    const std::int32_t n =
        face.landmarks ? std::clamp(face.landmarkCount, 0, static_cast<std::int32_t>(FaceLandmarkPoints)) : 0;
    if (n > 0)
      std::memcpy(static_cast<void *>(record.landmarks), face.landmarks,
                  static_cast<std::size_t>(n) * sizeof(VTL_POINT));
    record.landmarkCount = FaceLandmarkPoints;
  }
  record.face.landmarks = record.landmarks;
  record.face.landmarkCount = record.landmarks ? FaceLandmarkPoints : 0;
  record.active = 1;
  // The id is the position among admitted faces, not in the caller's list.
  if (library->noFaceIds)
    record.face.id = index;
  record.admittedRect = record.face.rect;
  // The factor goes from work to small size with 10 fraction bits: 320 against 1024 gives 320.
  // Binding rejects a zero work size, so the division is defined.
  Beauty_ScaleRect(&record.face.rect, &record.smallRect,
                   static_cast<std::int32_t>(b.smallWidth * 1024 / b.workWidth),
                   static_cast<std::int32_t>(b.smallHeight * 1024 / b.workHeight));
}

// The one-off analysis of a call, when the library has no analysis of its own yet.
void analyse(BeautyLibrary *library, std::int32_t count, const BeautyModuleEntries *modules) {
  // An existing analysis is reused and stays outside the control of dropCallCache.
  if (library->cache)
    return;
  FaceAllocator *allocator = library->allocator;
  // Room is made for all submitted faces, though the list passed on holds only the active ones.
  const std::uint32_t cacheBytes =
      Beauty_AllocSize(static_cast<std::uint64_t>(count), sizeof(BeautyFaceCacheRecord));
  const std::uint32_t listBytes = Beauty_AllocSize(static_cast<std::uint64_t>(count), sizeof(BeautyFace));
  auto *cache = static_cast<BeautyFaceCacheRecord *>(Beauty_Alloc(allocator, cacheBytes));
  auto *list = static_cast<BeautyFace *>(Beauty_Alloc(allocator, listBytes));
  // Running out of memory here does not stop the call; it goes on without an analysis.
  if (!cache || !list) {
    Beauty_Free(allocator, cache);
    Beauty_Free(allocator, list);
    return;
  }
  const BeautyBoundState &b = library->bound;
  std::int32_t active = 0;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    if (!library->work[i].active)
      continue;
    std::memset(static_cast<void *>(&list[active]), 0, sizeof(BeautyFace));
    // The analysis runs on the full photo, so the faces go back from work to photo coordinates.
    Beauty_ScaleFace(&library->work[i].face, &list[active], static_cast<std::int32_t>(b.workToImageX),
                     static_cast<std::int32_t>(b.workToImageY));
    ++active;
  }
  std::memset(static_cast<void *>(cache), 0, cacheBytes);
  library->cache = cache;
  library->cacheCount = count;
  const FaceEngineStatus status = modules->runFaceAnalysis(library, &b.region.image, list, active, nullptr);
  // Set even when the analysis fails, so that dropCallCache still releases the records; cacheValid
  // tells whether they can be used.
  library->cacheMadeByProcess = 1;
  library->cacheValid = status == FaceStatus_Ok ? 1 : 0;
  Beauty_Free(allocator, list);
}

void dropCallCache(BeautyLibrary *library) {
  if (!library->cacheMadeByProcess)
    return;
  Beauty_FreeFaceCacheEntry(library->allocator, library->cache, library->cacheCount);
  library->cache = nullptr;
  library->cacheCount = 0;
  library->cacheValid = 0;
  library->cacheMadeByProcess = 0;
}

} // namespace

FaceEngineStatus Beauty_ProcessFaces(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count) {
  const BeautyModuleEntries *modules = Beauty_ModuleEntries();
  const BeautyBoundState &b = library->bound;
  const std::uint32_t options = library->config.options;
  // With no faces given, work records already in the library go straight to preparation.
  if (count > 0) {
    // Allocates a hundred zeroed records beyond the given faces; workCount covers only the
    // admitted ones.
    const std::uint32_t bytes =
        Beauty_AllocSize(static_cast<std::uint64_t>(count) + 100, sizeof(BeautyFaceWork));
    library->work = static_cast<BeautyFaceWork *>(Beauty_Alloc(library->allocator, bytes));
    if (!library->work)
      return FaceStatus_OutOfMemory;
    std::memset(static_cast<void *>(library->work), 0, bytes);
    const std::int32_t workW = static_cast<std::int32_t>(b.workWidth),
                       workH = static_cast<std::int32_t>(b.workHeight);
    const std::int32_t longer = std::max(workW, workH);
    std::int32_t admitted = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      BeautyFace face = faces[i];
      if (b.ownsWorkImage)
        Beauty_ScaleFace(&faces[i], &face, static_cast<std::int32_t>(b.imageToWorkX),
                         static_cast<std::int32_t>(b.imageToWorkY));
      if (!fitToWork(face, workW, workH))
        continue;
      // With a longer side of 1024, a face whose shorter side is under 64 is skipped.
      if (std::min(face.rect.width, face.rect.height) < longer / 16)
        continue;
      // The loop runs over copies, so clearing the face's boxes inside it is fine. One eye box
      // with a side of 15 or less drops both.
      for (const BeautyRect &box : {face.eyeBox1, face.eyeBox2}) {
        if (box.width != 0 && box.height != 0 && std::min(box.width, box.height) <= 15) {
          face.eyeBox1 = {0, 0, 0, 0};
          face.eyeBox2 = {0, 0, 0, 0};
        }
      }
      // Unless option bit 2 is set, a face must span a fifth of the longer side: at 1024, 204 is
      // skipped and 205 kept.
      if ((options & 2) == 0 && std::max(face.rect.width, face.rect.height) * 5 < longer)
        continue;
      // Records are filled without gaps, so skipped faces leave no empty slot.
      admit(library, face, library->work[admitted], admitted);
      ++admitted;
      library->workCount = admitted;
    }
    library->workCount = admitted;
    if (admitted == 0)
      return FaceStatus_NothingFound;
    analyse(library, count, modules);
  }
  for (std::int32_t i = 0; i < library->workCount; ++i)
    library->work[i].prepared =
        modules->prepareFace(library, b.region.image.width, b.region.image.height, &library->work[i]) != 0
            ? 1
            : 0;
  modules->prepareFaceRegions(library, library->work, library->workCount, b.workToImageX, b.workToImageY);
  Beauty_RunFeatureSequence(library, faces, count);
  // The analysis must last until the feature sequence has finished, so it is released only here.
  dropCallCache(library);
  return FaceStatus_Ok;
}
