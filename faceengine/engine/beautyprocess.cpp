/*
 * Runs one retouching call from argument checks to clean-up. Beauty_Process creates the result,
 * checks the ids, binds the photo, reports the start and hands the faces to the driver; fold then
 * turns the result's codes into one status. With a non-null library, a failure skips the remaining
 * steps but still reaches the common tail, which settles who owns the result, releases the work
 * state and restores the chroma.
 */
#include <algorithm>

#include "faceengine/engine/beautybinding.h"
#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/beautylibrary.h"

namespace {

// Faces without ids are numbered by the driver; otherwise ids must be unique (a 0 among ids counts).
FaceEngineStatus checkIds(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count) {
  library->noFaceIds = 0;
  bool allZero = true;
  for (std::int32_t i = 0; i < count; ++i)
    allZero = allZero && faces[i].id == 0;
  if (allZero) {
    library->noFaceIds = 1;
    return FaceStatus_Ok;
  }
  // Ids {0, 5} pass, while {0, 0, 5} is rejected for its two zeros.
  for (std::int32_t i = 0; i < count; ++i)
    for (std::int32_t j = i + 1; j < count; ++j)
      if (faces[i].id == faces[j].id)
        return FaceStatus_BadArgument;
  return FaceStatus_Ok;
}

FaceEngineStatus fold(BeautyResult *result) {
  // The first match wins, so running out of memory hides a cancellation. Codes not asked for here,
  // such as FaceStatus_Unsupported, still end in FaceStatus_Ok.
  if (Beauty_ResultFeaturesWithCode(result, FaceStatus_OutOfMemory))
    return FaceStatus_OutOfMemory;
  if (Beauty_ResultFeaturesWithCode(result, FaceStatus_Cancelled))
    return FaceStatus_Cancelled;
  if (Beauty_ResultFeaturesWithCode(result, FaceStatus_NothingFound))
    return FaceStatus_PartlyFound;
  return FaceStatus_Ok;
}

// The features whose code leaves the photo possibly changed: not "not run", "nothing to do" or
// "unsupported".
std::uint32_t touched(const BeautyResult *result) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 17; ++i) {
    const std::int32_t c = result->codes[i];
    // Failures count as touched too: an out-of-memory code in codes[3] sets 0x8.
    if (c != 96 && c != FaceStatus_NothingFound && c != FaceStatus_Unsupported)
      bits |= 1u << i;
  }
  return bits;
}

} // namespace

FaceEngineStatus Beauty_Process(BeautyLibrary *library, std::int32_t keep, BeautyImage *workImage,
                                BeautyImage *image, const BeautyFace *faces, std::int32_t count,
                                BeautyResult **outResult, BeautyProgress progress, void *context) {
  if (!library)
    return FaceStatus_BadArgument;
  library->usageBits |= BeautyUsage_Process;
  library->lastTouchedFeatures = 0;
  FaceEngineStatus status = FaceStatus_Ok;
  bool announced = false;
  BeautyResult *result = Beauty_ResultCreate(library->allocator);
  library->result = result;
  // The conditions below assign status themselves; an empty branch just ends the chain at the
  // first failure.
  if (!result) {
    status = FaceStatus_OutOfMemory;
  } else if (count > 0 && !faces) {
    status = FaceStatus_BadArgument;
  } else if (count > 0 && (status = checkIds(library, faces, count)) != FaceStatus_Ok) {
  } else if ((status = Beauty_BindImage(library, keep, workImage, image, progress, context)) !=
             FaceStatus_Ok) {
  } else {
    announced = true;
    // Three faces at a work height of 600 announce a total of 1900; zero faces count as one and
    // give 700.
    const std::int64_t total =
        static_cast<std::int64_t>(std::max(count, 1)) * library->bound.workHeight + 100;
    if (library->progress(library->progressContext, 0, static_cast<std::int32_t>(total)) != 0) {
      status = FaceStatus_Cancelled;
    } else if (count == 0 && (library->config.options & 1) == 0) {
      for (std::uint32_t bit : {0x1u, 0x8u})
        if (library->config.enabledFeatures & bit)
          result->codes[bit == 1 ? 0 : 3] = FaceStatus_NothingFound;
      status = FaceStatus_PartlyFound;
    } else {
      const std::uint32_t rowBytes = Beauty_AllocSize(library->bound.imageWidth, 4);
      library->rowBuffer = static_cast<std::int32_t *>(Beauty_Alloc(library->allocator, rowBytes));
      if (!library->rowBuffer) {
        status = FaceStatus_OutOfMemory;
      } else {
        status = Beauty_ProcessFaces(library, faces, count);
        if (status == FaceStatus_Ok)
          status = fold(result);
      }
    }
  }
  // Sent only if the start was announced; a non-zero answer replaces even an error status.
  if (announced && library->progress(library->progressContext, 2, 0) != 0)
    status = FaceStatus_Cancelled;
  // Has to be read before the result is handed over or destroyed.
  if (result)
    library->lastTouchedFeatures = touched(result);
  // The caller receives the result on failures too, and null if it could not be created.
  if (outResult)
    *outResult = result;
  else
    Beauty_ResultDestroy(result);
  library->result = nullptr;
  Beauty_ReleaseWorkState(library);
  Beauty_RestoreChroma(library);
  return status;
}
