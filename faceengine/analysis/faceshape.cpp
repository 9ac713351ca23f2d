/*
 * Runs the face-shape stage for all faces of an image. One skin map is built for the whole call,
 * each face is measured against it into its cache entry, and the finished blocks are then checked
 * against each other. The skin map is local to the call and is freed on every path after it was
 * requested.
 */
#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/faceshapeblock.h"
#include "faceengine/analysis/faceshapebounds.h"
#include "faceengine/analysis/skinregions.h"

FaceEngineStatus Beauty_AnalyseFaceShape(BeautyLibrary *library, const BeautyImage *image,
                                         const BeautyFace *faces, std::int32_t count,
                                         BeautyFaceAnalysis *cache) {
  if (!library || !image || (count > 0 && !faces))
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  BeautyImage skinMap{};
  const FaceEngineStatus stage = Beauty_BuildSkinMap(library, image, faces, count, &skinMap);
  if (stage != FaceStatus_Ok && stage != FaceStatus_NothingFound) {
    Beauty_ImageFree(allocator, &skinMap);
    return stage;
  }
  if (count < 1) {
    Beauty_ImageFree(allocator, &skinMap);
    return FaceStatus_NothingFound;
  }
  // A measured face clears an earlier failure; a face passed over after a failure leaves 97.
  FaceEngineStatus result = FaceStatus_NothingFound;
  for (std::int32_t i = 0; i < count; ++i) {
    BeautyFaceAnalysis *entry = Beauty_FaceShapeEntry(cache, library->cacheCount, faces[i].id);
    const FaceEngineStatus status =
        entry ? Beauty_MeasureFaceShape(library, image, &faces[i], &skinMap, entry) : FaceStatus_NothingFound;
    if (status == FaceStatus_NothingFound)
      result = result == FaceStatus_Ok ? FaceStatus_Ok : FaceStatus_NothingFound;
    else
      result = status;
  }
  // Has to follow the loop: each head box is compared with those of the other faces, so all blocks
  // must have been written first.
  Beauty_CheckFaceShapeOverlap(library, faces, count, cache);
  Beauty_ImageFree(allocator, &skinMap);
  return result;
}
