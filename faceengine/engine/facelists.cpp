/*
 * Manages lists of face records and the two point blocks that a face may own: the landmarks and
 * their editable key points. Lists grow by import, are edited by id and are released together with
 * their blocks, all through the engine's allocator. For the library, a list is turned into an
 * array of its own records, which borrow the landmark blocks. A face's class value travels inside
 * the landmark block, in the point just behind the last landmark, so landmarkCount must stay in
 * step with that block.
 */
#include "faceengine/engine/facelists.h"

#include <cstring>

#include "faceengine/engine/facegeometry.h"

namespace {

// Points keep their index in both blocks, and target points outside the three runs are left alone.
// Both blocks must reach at least to point 67.
void copyRuns(const VTL_POINT *from, VTL_POINT *to) {
  std::memcpy(to + 12, from + 12, 12 * sizeof(VTL_POINT));
  std::memcpy(to + 32, from + 32, 12 * sizeof(VTL_POINT));
  std::memcpy(to + 62, from + 62, 6 * sizeof(VTL_POINT));
}

} // namespace

// The 64-bit count lets a caller add two 32-bit counts first and have the sum checked here.
std::uint32_t FaceEngine_ArraySize(std::int64_t count, std::uint32_t size) {
  if (count < 0 || count > FaceEngineMaxFaces)
    return 0;
  return Beauty_AllocSize(static_cast<std::uint64_t>(count), size);
}

// The far edges are exclusive: in an image 320 wide, x 319 is inside and x 320 is not.
bool FaceEngine_HasValidEyes(const VTL_FACE &face, std::int32_t width, std::int32_t height) {
  if (face.eye1.x == face.eye2.x && face.eye1.y == face.eye2.y)
    return false;
  auto inside = [width, height](VTL_POINT p) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; };
  return inside(face.eye1) && inside(face.eye2);
}

void FaceEngine_CopyKeyPointsFromLandmarks(VTL_FACE &face) {
  if (face.landmarks && face.keyPoints)
    copyRuns(face.landmarks, face.keyPoints);
}

void FaceEngine_CopyKeyPointsToLandmarks(VTL_FACE &face) {
  if (face.landmarks && face.keyPoints)
    copyRuns(face.keyPoints, face.landmarks);
}

void FaceEngine_CopyMouthKeyPoints(VTL_FACE &face) {
  if (face.landmarks && face.keyPoints)
    std::memcpy(face.keyPoints + 62, face.landmarks + 62, 6 * sizeof(VTL_POINT));
}

// Blocks already present keep their contents. If the second allocation fails, the first block
// stays attached to the face, so the caller must still free it with FaceEngine_FreeBlocks.
// landmarkCount is not changed here.
bool FaceEngine_AllocateBlocks(FaceAllocator *allocator, VTL_FACE &face) {
  if (!face.landmarks) {
    face.landmarks = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceLandmarkArrayBytes));
    if (!face.landmarks)
      return false;
    std::memset(static_cast<void *>(face.landmarks), 0, FaceLandmarkArrayBytes);
  }
  if (!face.keyPoints) {
    face.keyPoints = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceKeyPointBytes));
    if (!face.keyPoints)
      return false;
    std::memset(static_cast<void *>(face.keyPoints), 0, FaceKeyPointBytes);
  }
  return true;
}

// Clearing the pointers and the count lets FaceEngine_AllocateBlocks give the same record fresh
// zeroed blocks later.
void FaceEngine_FreeBlocks(FaceAllocator *allocator, VTL_FACE &face) {
  Beauty_Free(allocator, face.landmarks);
  face.landmarks = nullptr;
  Beauty_Free(allocator, face.keyPoints);
  face.keyPoints = nullptr;
  face.landmarkCount = 0;
}

// The caller frees the returned array but not the landmarks in it, which still belong to the
// faces; the records must not be used after those blocks are freed.
BeautyFace *FaceEngine_BuildBeautyFaces(FaceAllocator *allocator, const VTL_FACE *faces, std::int32_t count,
                                        std::int32_t width, std::int32_t height) {
  // The analysis hands over lists of any length.
  const std::uint32_t bytes = count > 0 ? Beauty_AllocSize(static_cast<std::uint64_t>(count), sizeof(BeautyFace)) : 0;
  if (!faces || bytes == 0)
    return nullptr;
  auto *records = static_cast<BeautyFace *>(Beauty_Alloc(allocator, bytes));
  if (!records)
    return nullptr;
  std::memset(static_cast<void *>(records), 0, bytes);
  for (std::int32_t i = 0; i < count; ++i) {
    const VTL_FACE &face = faces[i];
    BeautyFace &record = records[i];
    record.size = sizeof(BeautyFace);
    record.id = face.id;
    record.rect = {face.x, face.y, face.width, face.height};
    record.roll = face.roll;
    Beauty_EyeBoxesFromPoints(face.eye1, face.eye2, width, height, &record.eyeBox1, &record.eyeBox2);
    record.landmarks = face.landmarks;
    record.landmarkCount = face.landmarkCount;
    // The class entry follows the last landmark: with 250 landmarks it is point 250 of the 251.
    // The range check keeps the index inside the block; a face without landmarks keeps the zeros
    // of the memset.
    if (face.landmarks && face.landmarkCount >= 0 && face.landmarkCount <= FaceLandmarkPoints) {
      record.classEntry[0] = face.landmarks[face.landmarkCount].x;
      record.classEntry[1] = face.landmarks[face.landmarkCount].y;
    }
  }
  return records;
}

// Builds a new array of the old entries followed by the imported ones, and swaps it in only when
// complete, so a failure leaves the caller's list and count as they were. A null list counts as
// empty, whatever faceCount holds.
FaceEngineStatus FaceEngine_ImportFaces(FaceEngine *engine, const VTL_FACE *newFaces, std::int32_t count,
                                        VTL_FACE **faces, std::int32_t *faceCount) {
  if (!engine || !newFaces || !faces || !faceCount || count <= 0)
    return FaceStatus_BadArgument;
  const std::int32_t current = *faces ? *faceCount : 0;
  if (current < 0)
    return FaceStatus_BadArgument;
  // Checked size: a list never grows past the cap, so the product cannot wrap.
  const std::uint32_t bytes =
      FaceEngine_ArraySize(static_cast<std::int64_t>(current) + count, sizeof(VTL_FACE));
  if (bytes == 0)
    return FaceStatus_BadArgument;
  // New ids continue from the highest present: a list with ids 1 and 4 gives two imported faces 5
  // and 6. Starting at 0 makes the first id of an empty list 1.
  std::int32_t highest = 0;
  for (std::int32_t i = 0; i < current; ++i)
    highest = (*faces)[i].id > highest ? (*faces)[i].id : highest;
  auto *list = static_cast<VTL_FACE *>(Beauty_Alloc(engine->allocator, bytes));
  if (!list)
    return FaceStatus_OutOfMemory;
  if (current > 0)
    std::memcpy(static_cast<void *>(list), *faces, static_cast<std::size_t>(current) * sizeof(VTL_FACE));
  for (std::int32_t i = 0; i < count; ++i) {
    VTL_FACE &face = list[current + i];
    std::memcpy(static_cast<void *>(&face), &newFaces[i], sizeof(VTL_FACE));
    // The caller's blocks stay the caller's: an imported face starts without landmarks.
    face.keyPoints = nullptr;
    face.landmarks = nullptr;
    face.landmarkCount = 0;
    face.id = highest + 1 + i;
  }
  // Only the old array is freed. Its entries' blocks now belong to the copies in the new list, so
  // FaceEngine_ReleaseFaces would be wrong here.
  Beauty_Free(engine->allocator, *faces);
  *faces = list;
  *faceCount = current + count;
  return FaceStatus_Ok;
}

// Changes the first entry with the same id. A count of 0 is a bad argument, while a negative count
// reports no face, as an unknown id does.
FaceEngineStatus FaceEngine_UpdateFace(FaceEngine *, const VTL_FACE *face, VTL_FACE *faces,
                                       std::int32_t count) {
  if (!face || !faces || count == 0)
    return FaceStatus_BadArgument;
  if (count < 1)
    return FaceStatus_NoFace;
  for (std::int32_t i = 0; i < count; ++i) {
    VTL_FACE &entry = faces[i];
    if (entry.id != face->id)
      continue;
    // Only the geometry is taken over: the entry keeps its own blocks, so none is lost or freed twice.
    VTL_POINT *keyPoints = entry.keyPoints;
    VTL_POINT *landmarks = entry.landmarks;
    const std::int32_t landmarkCount = entry.landmarkCount;
    const std::uint32_t applicable = entry.applicableFeatures;
    // The whole record is overwritten, pose and reserved included, and then the four saved fields
    // are put back.
    std::memcpy(static_cast<void *>(&entry), face, sizeof(VTL_FACE));
    entry.keyPoints = keyPoints;
    entry.landmarks = landmarks;
    entry.landmarkCount = landmarkCount;
    entry.applicableFeatures = applicable;
    return FaceStatus_Ok;
  }
  return FaceStatus_NoFace;
}

// count must cover the whole list, since blocks of entries beyond it would be lost with the array.
// The blocks go first because their pointers are stored in that array.
void FaceEngine_ReleaseFaces(FaceEngine *engine, VTL_FACE *faces, std::int32_t count) {
  if (!engine || !faces)
    return;
  for (std::int32_t i = 0; i < count; ++i)
    FaceEngine_FreeBlocks(engine->allocator, faces[i]);
  Beauty_Free(engine->allocator, faces);
  engine->usageBits |= FaceEngineUsage_ReleaseFaces;
}

// The result 0 can mean a missing landmark block, a count out of range or a stored value of 0.
std::int32_t FaceEngine_GetFaceClassification(FaceEngine *, const VTL_FACE *face) {
  if (!face || !face->landmarks || face->landmarkCount < 0 || face->landmarkCount > FaceLandmarkPoints)
    return 0;
  return face->landmarks[face->landmarkCount].y;
}

FaceEngineStatus FaceEngine_GetFaceAnalysis(const FaceEngine *engine, std::int32_t faceId,
                                            BeautyFaceCacheRecord *entry) {
  if (!engine || !engine->library || !entry)
    return FaceStatus_BadArgument;
  const BeautyLibrary &library = *engine->library;
  // A null cache ends the search at once, whatever cacheCount says. When no id matches, entry is
  // left unwritten.
  for (std::int32_t i = 0; library.cache && i < library.cacheCount; ++i) {
    if (library.cache[i].faceId == faceId) {
      std::memcpy(static_cast<void *>(entry), &library.cache[i], sizeof(BeautyFaceCacheRecord));
      return FaceStatus_Ok;
    }
  }
  return FaceStatus_NothingFound;
}
