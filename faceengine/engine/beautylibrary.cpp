/*
 * Keeps the library object's state over its lifetime: it takes in configurations, answers which
 * features suit a cached face, and frees work records, cache and the library itself. A
 * configuration is checked completely and then copied into the library's own state, which the
 * feature steps read later. The code also implements the result object, an array of 17 feature
 * codes with lookups by feature mask and by code. Callers reach both objects through constant
 * operation tables.
 */
#include "faceengine/engine/beautylibrary.h"

#include <cstring>

#include "faceengine/analysis/faceanalysis.h"
#include "faceengine/engine/beautybinding.h"
#include "faceengine/engine/beautycoloureffect.h"
#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautyfacework.h"
#include "faceengine/engine/beautyskinpass.h"

namespace {

// Limits a style to 1..high: with high 6, 0 becomes 1 and 9 becomes 6.
std::uint8_t clampStyle(std::uint8_t v, std::uint8_t high) {
  return v == 0 ? 1 : (v > high ? high : v);
}

// Whether the configuration carries the block at offset: 80 and 88 up to deflash, 96 adds face slimming,
// 200 carries every block.
bool carries(std::uint32_t size, std::uint32_t offset) {
  // A block starting at offset 80 is therefore carried by sizes 96 and 200, but not by 80 or 88,
  // which both end at 80.
  const std::uint32_t end = size == 200 ? 192u : (size == 96 ? 88u : 80u);
  return offset < end;
}

// A block is on when it is carried, its size word is set and its level byte, 4 bytes in, is not
// zero. The carried test must come first, because it keeps the reads inside a short configuration.
bool enabled(const BeautyConfig *c, std::uint32_t size, std::uint32_t offset) {
  return carries(size, offset) && Beauty_ConfigWord(c, offset) != 0 && c->bytes[offset + 4] != 0;
}

// Sizes of every carried block and the ranges of every enabled block's settings, before anything is stored.
bool validConfiguration(const BeautyConfig *c, std::uint32_t size) {
  // Applies to carried blocks even when their level is 0. A size word of 0 means the block is left
  // out and is accepted.
  for (const BeautyBlockSize &rule : kBeautyBlockSizes) {
    if (!carries(size, rule.offset))
      continue;
    const std::uint32_t word = Beauty_ConfigWord(c, rule.offset);
    if (word != 0 && word != rule.size)
      return false;
  }
  if (enabled(c, size, BeautyBlock_Smoothing)) {
    // Only the low byte of this word is the type, and storing masks it in the same way. The mode
    // takes its whole word.
    const std::uint32_t type = Beauty_ConfigWord(c, BeautyBlock_Smoothing + 8) & 0xFF;
    const std::uint32_t mode = Beauty_ConfigWord(c, BeautyBlock_Smoothing + 12);
    if (type < 1 || type > 3 || mode < 1 || mode > 2)
      return false;
  }
  if (enabled(c, size, BeautyBlock_Toning)) {
    const std::uint32_t type = Beauty_ConfigWord(c, BeautyBlock_Toning + 8);
    const std::uint32_t mode = Beauty_ConfigWord(c, BeautyBlock_Toning + 12);
    if (type < 1 || type > 5 || mode < 1 || mode > 2)
      return false;
  }
  if (enabled(c, size, BeautyBlock_Catchlight)) {
    const std::uint32_t type = Beauty_ConfigWord(c, BeautyBlock_Catchlight + 8);
    if (type < 1 || type > 5)
      return false;
  }
  return true;
}

// Writes luma first, then Cb and Cr. The lipstick step relies on this order when it gives element
// 0 half the weight.
void storeColour(const std::uint8_t *rgb, std::uint8_t *out) {
  const BeautyColour colour = Beauty_RgbToYCbCr(rgb[0], rgb[1], rgb[2]);
  out[0] = colour.y;
  out[1] = colour.cb;
  out[2] = colour.cr;
}

// Stores the level (0 when off) and sets or clears the feature's bit; true when on.
bool storeLevel(const BeautyConfig *c, std::uint32_t size, std::uint32_t offset, std::uint32_t bit,
                std::uint8_t *level, BeautyConfigState *state) {
  // A block that is not carried leaves its level and feature bit as they were. After a 200-byte
  // configuration turns lipstick on, an 80-byte one does not turn it off.
  if (!carries(size, offset))
    return false;
  // Level and bit are updated together, so for a carried block the bit is set exactly when the
  // level is not zero.
  const bool on = enabled(c, size, offset);
  *level = on ? c->bytes[offset + 4] : 0;
  if (on)
    state->enabledFeatures |= bit;
  else
    state->enabledFeatures &= ~bit;
  return on;
}

// Expects a configuration that validConfiguration accepted: types and modes are copied without a
// further check, while style bytes are limited here instead of being refused. A feature's settings
// are stored only when it is on; otherwise the old ones remain beside a level of 0.
void storeConfiguration(const BeautyConfig *c, std::uint32_t size, BeautyConfigState *s) {
  const std::uint8_t *b = c->bytes;
  const std::uint32_t scale = Beauty_ConfigWord(c, BeautyConfig_SmoothingScale);
  // Any scale outside 1 to 3, including 0, becomes 3.
  s->smoothingScale = scale >= 1 && scale <= 3 ? static_cast<std::int32_t>(scale) : 3;
  s->options = Beauty_ConfigWord(c, BeautyConfig_Options);
  // The type falls back to 1 whenever smoothing is off, so no earlier type lingers.
  s->smoothType = 1;
  if (storeLevel(c, size, BeautyBlock_Smoothing, BeautyFeature_SkinSmoothing, &s->smoothLevel, s)) {
    s->smoothType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Smoothing + 8) & 0xFF);
    s->smoothMode = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Smoothing + 12));
  }
  if (storeLevel(c, size, BeautyBlock_Toning, BeautyFeature_SkinToning, &s->toningLevel, s)) {
    s->toningType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Toning + 8));
    s->toningMode = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Toning + 12));
    // Toning keeps only the two chroma values; the luma of the converted colour is dropped.
    std::uint8_t ycc[3];
    storeColour(b + BeautyBlock_Toning + 16, ycc);
    s->toningCb = ycc[1];
    s->toningCr = ycc[2];
  }
  storeLevel(c, size, BeautyBlock_Teeth, BeautyFeature_TeethWhitening, &s->teethLevel, s);
  storeLevel(c, size, BeautyBlock_EyeEnhance, BeautyFeature_EyeEnhancement, &s->eyeEnhanceLevel, s);
  storeLevel(c, size, BeautyBlock_EyeEnlarge, BeautyFeature_EyeEnlargement, &s->eyeEnlargeLevel, s);
  storeLevel(c, size, BeautyBlock_Deflash, BeautyFeature_Deflash, &s->deflashLevel, s);
  storeLevel(c, size, BeautyBlock_Slimming, BeautyFeature_FaceSlimming, &s->slimLevel, s);
  if (storeLevel(c, size, BeautyBlock_Catchlight, BeautyFeature_Catchlight, &s->catchlightLevel, s))
    s->catchlightType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Catchlight + 8));
  if (storeLevel(c, size, BeautyBlock_Blush, BeautyFeature_Blush, &s->blushLevel, s))
    storeColour(b + BeautyBlock_Blush + 5, s->blushColour);
  if (storeLevel(c, size, BeautyBlock_Mascara, BeautyFeature_Mascara, &s->mascaraLevel, s)) {
    s->mascaraStyle1 = clampStyle(b[BeautyBlock_Mascara + 5], 6);
    s->mascaraStyle2 = clampStyle(b[BeautyBlock_Mascara + 6], 6);
  }
  if (storeLevel(c, size, BeautyBlock_Eyeshadow, BeautyFeature_Eyeshadow, &s->eyeshadowLevel, s)) {
    s->eyeshadowType = clampStyle(b[BeautyBlock_Eyeshadow + 5], 4);
    // Three colours of 3 bytes each follow the type byte. For i = 1 the source starts 9 bytes into
    // the block and fills elements 3 to 5.
    for (int i = 0; i < 3; ++i)
      storeColour(b + BeautyBlock_Eyeshadow + 6 + 3 * i, s->eyeshadowColours + 3 * i);
  }
  if (storeLevel(c, size, BeautyBlock_Lipstick, BeautyFeature_Lipstick, &s->lipstickLevel, s)) {
    s->lipstickExtra = b[BeautyBlock_Lipstick + 5];
    storeColour(b + BeautyBlock_Lipstick + 6, s->lipstickColour);
  }
  if (storeLevel(c, size, BeautyBlock_Eyeliner, BeautyFeature_Eyeliner, &s->eyelinerLevel, s))
    s->eyelinerType = clampStyle(b[BeautyBlock_Eyeliner + 5], 6);
  if (storeLevel(c, size, BeautyBlock_Lipliner, BeautyFeature_Lipliner, &s->liplinerLevel, s)) {
    s->liplinerExtra = b[BeautyBlock_Lipliner + 5];
    storeColour(b + BeautyBlock_Lipliner + 6, s->liplinerColour);
  }
  if (storeLevel(c, size, BeautyBlock_LipSharpen, BeautyFeature_LipSharpening, &s->lipSharpenLevel, s))
    s->lipSharpenType = clampStyle(b[BeautyBlock_LipSharpen + 5], 3);
  storeLevel(c, size, BeautyBlock_EyeCircles, BeautyFeature_EyeCircles, &s->eyeCirclesLevel, s);
  storeLevel(c, size, BeautyBlock_Blemish, BeautyFeature_BlemishRemoval, &s->blemishLevel, s);
}

// The entries are matched by position, so their order must follow the struct's declaration.
// Results hold a pointer to this table and never free it.
const BeautyResultOperations kResultOperations = {
    &Beauty_ResultDestroy,
    &Beauty_ResultGetFeatureCode,
    &Beauty_ResultFeaturesWithCode,
};

// Slot 2: the face analysis on the image bound as it is.
FaceEngineStatus analyseFaces(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                              std::int32_t count, void *outIds) {
  return Beauty_AnalyseFaces(library, image, faces, count, outIds, &Beauty_BindImageInPlace);
}

} // namespace

// Filled by position as well: a function moved here would be called through the wrong slot.
const BeautyLibraryOperations Beauty_LibraryOperations = {
    &Beauty_Destroy,
    &Beauty_Process,
    &analyseFaces,
    &Beauty_SetConfiguration,
    &Beauty_QueryFaceValue,
    &Beauty_GetRecommendedConfigurations,
    &Beauty_RetouchSkinWholeImage,
    &Beauty_AnalyseSkinLevels,
    &Beauty_ApplyColourEffect,
};

FaceEngineStatus Beauty_SetConfiguration(BeautyLibrary *library, const BeautyConfig *configuration) {
  if (!library || !configuration)
    return FaceStatus_BadArgument;
  // Recorded before the size is checked, so a refused configuration counts as a use too.
  library->usageBits |= BeautyUsage_SetConfiguration;
  const std::uint32_t size = Beauty_ConfigWord(configuration, BeautyConfig_Size);
  if (size != 80 && size != 88 && size != 96 && size != 200)
    return FaceStatus_BadArgument;
  // A configuration is taken whole or not at all, so a refused one leaves the previous one in force.
  if (!validConfiguration(configuration, size))
    return FaceStatus_BadArgument;
  storeConfiguration(configuration, size, &library->config);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_QueryFaceValue(BeautyLibrary *library, std::int32_t faceId, std::uint32_t *value) {
  // Cleared before any check, so the caller reads 0 after every failure.
  if (value)
    *value = 0;
  if (!library || !value)
    return FaceStatus_BadArgument;
  library->usageBits |= BeautyUsage_QueryFaceValue;
  // Without a cache nothing is known of the face: no feature is applicable.
  if (!library->cache || library->cacheCount <= 0)
    return FaceStatus_BadArgument;
  for (std::int32_t i = 0; i < library->cacheCount; ++i) {
    if (library->cache[i].faceId == faceId) {
      *value = library->cache[i].applicableFeatures;
      return FaceStatus_Ok;
    }
  }
  // An id that is not in the cache gets the same answer as a missing cache.
  return FaceStatus_BadArgument;
}

// Frees the whole cache, not one entry: the arrays of count records first, then the block that
// holds the records. The caller has to clear its own pointer and count, as Beauty_Destroy does.
void Beauty_FreeFaceCacheEntry(FaceAllocator *allocator, BeautyFaceCacheRecord *cache, std::int32_t count) {
  if (!allocator || !cache)
    return;
  for (std::int32_t i = 0; i < count; ++i) {
    // Taken by reference so that the pointer inside the record is cleared, not a copy of it.
    for (std::int32_t *&array : cache[i].arrays) {
      Beauty_Free(allocator, array);
      array = nullptr;
    }
  }
  Beauty_Free(allocator, cache);
}

// What the records own must go before the array, since the pointers are stored inside it. count
// has to match the array, and a null array is accepted.
void Beauty_FreeFaceWork(FaceAllocator *allocator, BeautyFaceWork *work, std::int32_t count) {
  if (!allocator || !work)
    return;
  for (std::int32_t i = 0; i < count; ++i) {
    Beauty_Free(allocator, work[i].landmarks);
    for (BeautyImage &image : work[i].workImages)
      Beauty_ImageFree(allocator, &image);
    Beauty_ImageFree(allocator, &work[i].cheekMask);
  }
  Beauty_Free(allocator, work);
}

// Drops everything tied to one photo but keeps the library, its configuration and the face cache.
// The work pointer, its count and the row buffer are reset, so a later release does not free them
// twice.
void Beauty_ReleaseWorkState(BeautyLibrary *library) {
  if (!library)
    return;
  for (BeautyImage &image : library->workImages)
    Beauty_ImageFree(library->allocator, &image);
  Beauty_FreeFaceWork(library->allocator, library->work, library->workCount);
  library->work = nullptr;
  library->workCount = 0;
  Beauty_ImageFree(library->allocator, &library->scaledCopy);
  Beauty_Free(library->allocator, library->rowBuffer);
  library->rowBuffer = nullptr;
  // The chroma order is put back by the entry that bound the photo, after this release.
  BeautyBoundState &b = library->bound;
  // Resetting the whole struct clears fields added to it later without further work here. The six
  // chroma-order fields are put back afterwards, because the entry that bound the photo still
  // needs them to undo its swap.
  const BeautyBoundState kept = b;
  b = BeautyBoundState{};
  b.chromaSwapped = kept.chromaSwapped;
  b.workChromaSwapped = kept.workChromaSwapped;
  b.swappedChroma = kept.swappedChroma;
  b.swappedHeight = kept.swappedHeight;
  b.swappedWorkChroma = kept.swappedWorkChroma;
  b.swappedWorkHeight = kept.swappedWorkHeight;
}

void Beauty_Destroy(BeautyLibrary *library) {
  if (!library)
    return;
  Beauty_ReleaseWorkState(library);
  Beauty_FreeFaceCacheEntry(library->allocator, library->cache, library->cacheCount);
  library->cache = nullptr;
  library->cacheCount = 0;
  // Read out before the library is freed, because both values live inside it. The allocator goes
  // last, since every release above goes through it, and only when the library owns it.
  FaceAllocator *allocator = library->allocator;
  const bool owns = library->ownsAllocator != 0;
  Beauty_Free(allocator, library);
  if (owns)
    allocator->operations->release(allocator);
}

// Returns null when the allocation fails. The result remembers its allocator, which must outlive
// it, because Beauty_ResultDestroy frees through it.
BeautyResult *Beauty_ResultCreate(FaceAllocator *allocator) {
  auto *result = static_cast<BeautyResult *>(Beauty_Alloc(allocator, sizeof(BeautyResult)));
  if (!result)
    return nullptr;
  result->operations = &kResultOperations;
  result->allocator = allocator;
  // 96 marks a feature that has not run; the sequence overwrites only the slots of features that
  // are switched on.
  for (std::int32_t &code : result->codes)
    code = 96;
  return result;
}

void Beauty_ResultDestroy(BeautyResult *result) {
  if (result && result->allocator)
    Beauty_Free(result->allocator, result);
}

std::int32_t Beauty_ResultGetFeatureCode(BeautyResult *result, std::uint32_t mask) {
  // Only the highest bit of the mask counts: 0x0A has bits 1 and 3 set and returns the code in
  // slot 3. A position outside 0 to 16 is refused.
  const int bit = Beauty_HighestSetBit(mask);
  if (!result || bit < 0 || bit > 16)
    return FaceStatus_BadArgument;
  return result->codes[bit];
}

// Returns a mask in which bit i stands for slot i. A null result gives 0, the same as no match.
std::uint32_t Beauty_ResultFeaturesWithCode(BeautyResult *result, std::int32_t code) {
  if (!result)
    return 0;
  std::uint32_t bits = 0;
  for (int i = 0; i < 17; ++i) {
    const std::int32_t c = result->codes[i];
    // -100 and 100 are wildcards for all negative and all positive codes. With codes 0, 97 and -3
    // in slots 0 to 2, asking for 100 matches slot 1, -100 matches slot 2 and 0 matches slot 0.
    // The positive wildcard also picks up features still at 96.
    const bool match = code == -100 ? c < 0 : (code == 100 ? c >= 1 : c == code);
    if (match)
      bits |= 1u << i;
  }
  return bits;
}
