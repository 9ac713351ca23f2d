/*
 * Builds and tears down the engine and forwards image operations to the beauty library it owns.
 * Engine and library come from one allocator and are destroyed library first, allocator last. A
 * forwarding call checks its arguments, sets its usage bit, turns any face list into the library's
 * records, then calls through the library's operations table and returns that status. Usage bits
 * add up over the engine's life. The touched-feature word is cleared by each accepted beautify
 * call, so it has to be read before the next one.
 */
#include "faceengine/engine/faceengine.h"

#include <cstring>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/facelists.h"

namespace {

// Filled by position, so the entries must keep the order in which FaceEngineOperations declares
// its members. Every engine points at this one constant table.
const FaceEngineOperations kOperations = {
    &FaceEngine_Destroy,
    &FaceEngine_ReleaseFaces,
    &FaceEngine_DetectFaces,
    &FaceEngine_RetouchSkinWholeImage,
    &FaceEngine_AnalyseFaces,
    &GetRecommendedConfigurations,
    &FaceEngine_Beautify,
    &FaceEngine_SetDetectionAngle,
    &FaceEngine_AnalyseSkinLevels,
    &FaceEngine_ApplyColourEffect,
    &FaceEngine_GetFaceClassification,
    &FaceEngine_SerializeFaces,
    &FaceEngine_DeserializeFaces,
    &FaceEngine_UpdateFace,
    &FaceEngine_ImportFaces,
};

// Either side below 64 is enough: 640 x 63 is refused, 64 x 64 passes. The image is dereferenced,
// so callers test it for null earlier in the same condition.
bool tooSmall(const BeautyImage *image) {
  return image->width < 64 || image->height < 64;
}

// The library's records of a list for one forwarding call; null for no faces.
struct ForwardedFaces {
  // The records stay null both for an empty list and when building them fails; callers tell the
  // two apart by testing count > 0 as well.
  ForwardedFaces(FaceEngine *e, const VTL_FACE *faces, std::int32_t count, const BeautyImage *image)
      : engine(e) {
    if (count > 0)
      records =
          FaceEngine_BuildBeautyFaces(e->allocator, faces, count, static_cast<std::int32_t>(image->width),
                                      static_cast<std::int32_t>(image->height));
  }
  // Runs at every return of the forwarding call, after the library has produced its status. With
  // no faces it hands null to Beauty_Free.
  ~ForwardedFaces() { Beauty_Free(engine->allocator, records); }
  // A copy would free the same records a second time.
  ForwardedFaces(const ForwardedFaces &) = delete;
  ForwardedFaces &operator=(const ForwardedFaces &) = delete;

  // Borrowed: the engine must outlive this object, whose destructor needs its allocator.
  FaceEngine *engine;
  BeautyFace *records = nullptr;
};

} // namespace

FaceEngineStatus FaceEngine_Create(FaceEngine **engine) {
  return FaceEngine_CreateWithAllocator(nullptr, engine);
}

// A null allocator selects the built-in one, which the engine then owns and releases. A caller's
// own allocator is never released here and must outlive the engine. On failure *out stays null.
FaceEngineStatus FaceEngine_CreateWithAllocator(FaceAllocator *allocator, FaceEngine **out) {
  if (!out)
    return FaceStatus_BadArgument;
  *out = nullptr;
  const bool owns = allocator == nullptr;
  if (owns)
    allocator = FaceAllocator_Builtin();
  auto *engine = static_cast<FaceEngine *>(Beauty_Alloc(allocator, sizeof(FaceEngine)));
  if (!engine) {
    if (owns)
      allocator->operations->release(allocator);
    return FaceStatus_OutOfMemory;
  }
  // Zeroing gives a detection angle of 0, no usage bits and a null library.
  std::memset(static_cast<void *>(engine), 0, sizeof *engine);
  engine->operations = &kOperations;
  engine->allocator = allocator;
  Beauty_SetConfigWord(&engine->defaultConfiguration, BeautyConfig_Size, 200);
  Beauty_SetConfigWord(&engine->defaultConfiguration, BeautyConfig_Options, 3);

  auto *library = static_cast<BeautyLibrary *>(Beauty_Alloc(allocator, sizeof(BeautyLibrary)));
  FaceEngineStatus status = library ? FaceStatus_Ok : FaceStatus_OutOfMemory;
  if (library) {
    std::memset(static_cast<void *>(library), 0, sizeof *library);
    // Runs on a zeroed library whose allocator and operations are still unset, so this call must
    // not depend on them.
    status = Beauty_SetConfiguration(library, &engine->defaultConfiguration);
  }
  // The library has no operations table yet, so both blocks are freed directly instead of through
  // destroy.
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, library);
    Beauty_Free(allocator, engine);
    if (owns)
      allocator->operations->release(allocator);
    return status;
  }
  library->allocator = allocator;
  library->skinTexture = BeautyInitialSkinTexture;
  library->operations = &Beauty_LibraryOperations;
  engine->library = library;
  engine->ownsAllocator = owns ? 1 : 0;
  *out = engine;
  return FaceStatus_Ok;
}

const char *FaceEngine_GetVersion() {
  return "Vantelo face engine 1.0.0.0";
}

// The library goes first because it holds the same allocator. The allocator and its ownership flag
// are read out before the engine's memory is freed.
void FaceEngine_Destroy(FaceEngine *engine) {
  if (!engine)
    return;
  if (engine->library)
    engine->library->operations->destroy(engine->library);
  FaceAllocator *allocator = engine->allocator;
  const bool owns = engine->ownsAllocator != 0;
  Beauty_Free(allocator, engine);
  if (owns)
    allocator->operations->release(allocator);
}

FaceEngineStatus FaceEngine_SetDetectionAngle(FaceEngine *engine, std::int32_t angle) {
  if (!engine)
    return FaceStatus_BadArgument;
  // Set before the range check, so a refused angle still counts as use; the stored angle then
  // stays as it was.
  engine->usageBits |= FaceEngineUsage_DetectionAngle;
  // Each whole degree has one form: 180 is accepted, -180 is not.
  if (angle < -179 || angle > 180)
    return FaceStatus_BadArgument;
  engine->detectionAngle = angle;
  return FaceStatus_Ok;
}

// The face list must not be null even when count is 0, and parameters must hold at least two
// values.
FaceEngineStatus FaceEngine_RetouchSkinWholeImage(FaceEngine *engine, BeautyImage *image,
                                                  const VTL_FACE *faces, std::int32_t count,
                                                  const std::int32_t *parameters) {
  if (!engine || !image || !faces || !parameters || tooSmall(image) || count < 0 ||
      count > FaceEngineMaxFaces)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_RetouchSkin;
  const ForwardedFaces records(engine, faces, count, image);
  if (count > 0 && !records.records)
    return FaceStatus_OutOfMemory;
  const std::int32_t block[3] = {12, parameters[0], parameters[1]};
  return engine->library->operations->retouchSkinWholeImage(engine->library, image, records.records, count,
                                                            block);
}

FaceEngineStatus FaceEngine_AnalyseSkinLevels(FaceEngine *engine, const BeautyImage *image,
                                              const VTL_FACE *faces, std::int32_t count, std::int32_t *first,
                                              std::int32_t *second) {
  if (!engine || !image || !faces || tooSmall(image) || count < 0 || count > FaceEngineMaxFaces)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_SkinLevels;
  const ForwardedFaces records(engine, faces, count, image);
  if (count > 0 && !records.records)
    return FaceStatus_OutOfMemory;
  std::uint8_t a = 0, b = 0;
  const FaceEngineStatus status =
      engine->library->operations->analyseSkinLevels(engine->library, image, records.records, count, &a, &b);
  // Either output may be null. Once the library has been called they are written whatever its
  // status, as values from 0 to 255; earlier returns leave them untouched.
  if (first)
    *first = a;
  if (second)
    *second = b;
  return status;
}

FaceEngineStatus FaceEngine_ApplyColourEffect(FaceEngine *engine, BeautyImage *image, std::uint32_t effect) {
  if (!engine || !image || tooSmall(image))
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_ColourEffect;
  return engine->library->operations->applyColourEffect(engine->library, image, effect);
}

// A null face list is allowed when count is 0. The faces are not const because their landmarks are
// updated from their key points.
FaceEngineStatus FaceEngine_Beautify(FaceEngine *engine, BeautyImage *image, VTL_FACE *faces,
                                     std::int32_t count, const FaceBeautyConfig *configuration) {
  if (!engine || !image || !configuration || (!faces && count > 0) || count < 0 ||
      count > FaceEngineMaxFaces || tooSmall(image))
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_Beautify;
  // Cleared after the argument checks: a refused call keeps the previous result, while a later
  // failure before processing leaves 0.
  engine->library->lastTouchedFeatures = 0;
  // Must come before the records are built, so that they are made from landmarks that match the
  // key points.
  for (std::int32_t i = 0; i < count; ++i)
    FaceEngine_CopyKeyPointsToLandmarks(faces[i]);
  const ForwardedFaces records(engine, faces, count, image);
  if (count > 0 && !records.records)
    return FaceStatus_OutOfMemory;
  BeautyConfig config;
  Beauty_ConfigFromFaceConfig(configuration, &config);
  // Processing starts only if the library accepts the converted configuration; otherwise that
  // status is returned.
  FaceEngineStatus status = engine->library->operations->setConfiguration(engine->library, &config);
  if (status == FaceStatus_Ok)
    status = engine->library->operations->process(engine->library, 0, nullptr, image, records.records, count,
                                                  nullptr, nullptr, nullptr);
  return status;
}

std::uint32_t FaceEngine_LastChangedFeatures(const FaceEngine *engine) {
  return engine && engine->library ? engine->library->lastTouchedFeatures : 0;
}
