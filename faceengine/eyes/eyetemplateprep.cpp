/*
 * Builds and releases the records that pair an eye mask with the mesh used to warp it.
 * Beauty_PrepareEyeTemplate clears the record, decodes the mask, mirrors it for the second eye and
 * lets Beauty_BuildLashMesh add points, contour and triangles; the two lash functions only choose
 * the set, index and eye. A failing step ends the chain without undoing the earlier ones, so the
 * caller still has to pass the record to Beauty_FreeEyeWorkImages.
 */
#include "faceengine/eyes/eyetemplateprep.h"

#include <algorithm>
#include <cstring>

#include "faceengine/eyes/eyegeometry.h"
#include "faceengine/eyes/eyetemplatestore.h"

namespace {

// Reference points of the 415 x 310 lash and eyeliner templates: the first eye's 12-17, and the
// second eye's 18-23 (its mirror image).
const VTL_POINT kFirstEye[6] = {{414, 215}, {289, 215}, {165, 213}, {71, 192}, {161, 149}, {300, 151}};
// The mirror image also reverses the order: entry 0 matches entry 0 above, and entries 1 to 5
// match 5 down to 1. To within a pixel x becomes 414 - x, as 71 becomes 343.
const VTL_POINT kSecondEye[6] = {{0, 215}, {115, 151}, {253, 149}, {343, 192}, {249, 213}, {125, 215}};

} // namespace

FaceEngineStatus Beauty_BuildLashMesh(FaceAllocator *allocator, BeautyEyeTemplate *record, bool secondEye) {
  const std::uint32_t bytes = FaceLandmarkPoints * sizeof(VTL_POINT);
  // The old pointer is overwritten and not freed, so the record must not own a point array yet.
  record->points = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, bytes));
  if (!record->points)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(record->points), 0, bytes);
  VTL_POINT *p = record->points;
  if (!secondEye) {
    std::copy(kFirstEye, kFirstEye + 6, p + 12);
    Beauty_EyelinerCurve(p, 15, 16, 17, 12, 100);
    Beauty_EyelinerCurve(p, 15, 14, 13, 12, 106);
    Beauty_InitTemplateGrid(record);
  } else {
    std::copy(kSecondEye, kSecondEye + 6, p + 18);
    Beauty_EyelinerCurve(p, 18, 19, 20, 21, 150);
    Beauty_EyelinerCurve(p, 18, 23, 22, 21, 156);
    Beauty_InitSecondEyeTemplateGrid(record);
  }
  FaceEngineStatus status = secondEye
                                ? Beauty_EyeContourIndicesSecond(allocator, &record->contour, &record->contourCount)
                                : Beauty_EyeContourIndicesFirst(allocator, &record->contour, &record->contourCount);
  if (status == FaceStatus_Ok)
    status = secondEye ? Beauty_EyeMeshTrianglesSecond(allocator, &record->triangles, &record->triangleCount)
                       : Beauty_EyeMeshTrianglesFirst(allocator, &record->triangles, &record->triangleCount);
  return status;
}

FaceEngineStatus Beauty_PrepareEyeTemplate(BeautyLibrary *library, BeautyEyeTemplate *record, std::int32_t set,
                                           std::int32_t index, bool secondEye) {
  if (!library || !record)
    return FaceStatus_BadArgument;
  // Clears without freeing, so a record in use has to be released first. The zeroes matter to
  // Beauty_DecodeTemplate, which refuses an output that has data or a width.
  std::memset(static_cast<void *>(record), 0, sizeof *record);
  FaceEngineStatus status = Beauty_DecodeTemplate(library, set, index, &record->mask);
  // The second eye's reference points are given in mirrored coordinates, so the mask has to be
  // turned to match them.
  if (status == FaceStatus_Ok && secondEye)
    status = Beauty_MirrorMaskHorizontally(&record->mask);
  if (status == FaceStatus_Ok)
    status = Beauty_BuildLashMesh(library->allocator, record, secondEye);
  return status;
}

FaceEngineStatus Beauty_PrepareLashTemplateFirstEye(BeautyLibrary *library, BeautyEyeTemplate *record,
                                                    std::int32_t index) {
  return Beauty_PrepareEyeTemplate(library, record, BeautyTemplates_Lashes, std::clamp(index, 0, 11), false);
}

FaceEngineStatus Beauty_PrepareLashTemplateSecondEye(BeautyLibrary *library, BeautyEyeTemplate *record,
                                                     std::int32_t index) {
  return Beauty_PrepareEyeTemplate(library, record, BeautyTemplates_Lashes, std::clamp(index, 0, 11), true);
}

// Takes the allocator the record was built with. Clearing at the end drops the freed pointers, so
// the record can be prepared again.
FaceEngineStatus Beauty_FreeEyeWorkImages(FaceAllocator *allocator, BeautyEyeTemplate *record) {
  if (!allocator || !record)
    return FaceStatus_Ok;
  Beauty_ImageFree(allocator, &record->mask);
  Beauty_Free(allocator, record->points);
  Beauty_Free(allocator, record->contour);
  Beauty_Free(allocator, record->triangles);
  std::memset(static_cast<void *>(record), 0, sizeof *record);
  return FaceStatus_Ok;
}
