/*
 * Runs a whole-image colour effect by binding the photo, handing the bound Cb-first descriptor to
 * the effect pass and then restoring the chroma order.
 */
#include "faceengine/engine/beautycoloureffect.h"

#include "faceengine/engine/beautybinding.h"
#include "faceengine/skinpass/coloureffects.h"

FaceEngineStatus Beauty_ApplyColourEffect(BeautyLibrary *library, BeautyImage *image, std::uint32_t effect) {
  if (!library || effect >= Beauty_ColourEffectCount)
    return FaceStatus_BadArgument;
  if (effect == 1)
    return FaceStatus_NothingFound;
  library->usageBits |= BeautyUsage_ColourEffect;
  if (!image)
    return FaceStatus_BadArgument;
  FaceEngineStatus status = Beauty_BindImage(library, 0, nullptr, image, nullptr, nullptr);
  // The bound descriptor reads Cb-first for a Cr-first photo, whose pairs the binding exchanged.
  if (status == FaceStatus_Ok)
    status = Beauty_RunColourEffectPass(library->allocator, &library->bound.region.image, effect);
  // Runs after a failed bind too, because binding can exchange the chroma before it returns an
  // error.
  Beauty_RestoreChroma(library);
  return status;
}
