#include "faceengine/engine/beautyskinpass.h"

#include "faceengine/engine/beautybinding.h"
#include "faceengine/skinpass/colourbalance.h"
#include "faceengine/skinpass/skinlevels.h"
#include "faceengine/skinpass/skinpassinputs.h"
#include "faceengine/skinpass/toneanalysis.h"

namespace {

bool usableImage(const BeautyImage *image) {
  if (!image || image->width == 0 || image->height == 0 || image->format == 0)
    return false;
  for (const BeautyPlane &plane : image->planes)
    if (plane.data && plane.stride != 0)
      return true;
  return false;
}

// The faces as the skin passes read them, checked (and clamped) against the photo. *out is the
// caller's to free.
FaceEngineStatus checkedFaces(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                              std::int32_t count, SkinPassFace **out) {
  *out = nullptr;
  SkinPassFace *list = static_cast<SkinPassFace *>(
      Beauty_Alloc(library->allocator, Beauty_AllocSize(count, sizeof(SkinPassFace))));
  if (!list)
    return FaceStatus_OutOfMemory;
  for (std::int32_t i = 0; i < count; ++i)
    list[i] = {faces[i].id, faces[i].rect, faces[i].eyeBox1, faces[i].eyeBox2};
  const FaceEngineStatus status =
      Beauty_CheckSkinPassFaces(list, count, image->width, image->height, &library->noFaceIds);
  if (status != FaceStatus_Ok) {
    Beauty_Free(library->allocator, list);
    return status;
  }
  *out = list;
  return FaceStatus_Ok;
}

} // namespace

FaceEngineStatus Beauty_AnalyseSkinLevels(BeautyLibrary *library, const BeautyImage *image,
                                          const BeautyFace *faces, std::int32_t count,
                                          std::uint8_t *toneLevel, std::uint8_t *colourLevel) {
  if (!library || !faces || count <= 0 || !usableImage(image) || !toneLevel || !colourLevel)
    return FaceStatus_BadArgument;
  library->usageBits |= BeautyUsage_SkinLevels;
  FaceAllocator *allocator = library->allocator;
  SkinPassFace *list = nullptr;
  FaceEngineStatus status = checkedFaces(library, image, faces, count, &list);
  if (status != FaceStatus_Ok)
    return status;
  // The binding only reorders a Cr-first photo's chroma in place, and puts it back below.
  status = Beauty_BindImage(library, 0, nullptr, const_cast<BeautyImage *>(image), nullptr, nullptr);
  const std::int32_t chosen = status == FaceStatus_Ok ? Beauty_LargestFace(list, count) : -1;
  if (status == FaceStatus_Ok && chosen < 0)
    status = FaceStatus_NothingFound;
  BeautyImage crop = {}, whole = {};
  FaceToneAnalysis tone = {};
  std::int32_t *gains = nullptr;
  if (status == FaceStatus_Ok) {
    const BeautyImage *bound = &library->bound.region.image;
    const BeautyRect box = Beauty_SkinPassFaceBox(list[chosen].rect, 2, bound->format);
    status = Beauty_BuildAnalysisCopies(allocator, bound, box, &crop, &whole);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_BuildToneCurves(allocator, &whole, &crop, &tone);
  if (status == FaceStatus_Ok)
    status = Beauty_SkinColourBalance(allocator, &crop, &gains);
  if (status == FaceStatus_Ok) {
    *toneLevel = Beauty_SkinToneLevel(tone);
    *colourLevel = Beauty_SkinColourLevel(gains);
  }
  Beauty_Free(allocator, gains);
  Beauty_FreeToneCurves(allocator, &tone);
  Beauty_ImageFree(allocator, &crop);
  Beauty_ImageFree(allocator, &whole);
  Beauty_Free(allocator, list);
  Beauty_RestoreChroma(library);
  return status;
}
