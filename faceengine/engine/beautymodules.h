#pragma once

#include <cstdint>

#include "faceengine/engine/beautyfacework.h"
#include "faceengine/engine/beautylibrary.h"

// The face analysis and retouching operations the per-face driver calls, in one table so that the
// driver reaches every module the same way (and a test can stand in for them).
struct BeautyModuleEntries {
  // Face analysis and preparation.
  FaceEngineStatus (*runFaceAnalysis)(BeautyLibrary *library, const BeautyImage *image,
                                      const BeautyFace *faces, std::int32_t count, void *reserved);
  std::int32_t (*prepareFace)(BeautyLibrary *library, std::uint32_t width, std::uint32_t height,
                              BeautyFaceWork *record);
  FaceEngineStatus (*prepareFaceRegions)(BeautyLibrary *library, BeautyFaceWork *records, std::int32_t count,
                                         std::uint32_t workToImageX, std::uint32_t workToImageY);
  // Non-zero when the cache entry holds usable eye geometry: both iris circles and the face width they
  // are given at.
  std::int32_t (*cachedEyeDiscs)(const BeautyFaceCacheRecord *entry, BeautyEyeDisc *discs,
                                 std::int32_t *referenceWidth);

  // The features that are single operations of the library.
  FaceEngineStatus (*addCatchlight)(BeautyLibrary *library);
  FaceEngineStatus (*applyEyeshadow)(BeautyLibrary *library);
  FaceEngineStatus (*applyLipliner)(BeautyLibrary *library);
  FaceEngineStatus (*applyMascara)(BeautyLibrary *library);
  FaceEngineStatus (*whitenTeeth)(BeautyLibrary *library);
  FaceEngineStatus (*removeBlemishes)(BeautyLibrary *library);
  FaceEngineStatus (*smoothSkin)(BeautyLibrary *library);
  FaceEngineStatus (*toneSkin)(BeautyLibrary *library);
  FaceEngineStatus (*slimFace)(BeautyLibrary *library);

  // Stages of the driver's own steps.
  FaceEngineStatus (*buildLipMask)(BeautyLibrary *library, BeautyFaceWork *record, BeautyLipPointSet *set,
                                   BeautyImage *mask);
  FaceEngineStatus (*blendColourInMask)(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                                        const std::uint8_t *tcb, const std::uint8_t *tcr,
                                        const std::uint8_t *mask, std::int32_t maskWidth);
  FaceEngineStatus (*extractLipRegionGray)(BeautyLibrary *library, const BeautyRect *region,
                                           std::int32_t scale, BeautyImage *gray);
  FaceEngineStatus (*sharpenLips)(BeautyImage *image, const BeautyImage *blurred, const BeautyRect *rect,
                                  const std::uint8_t *ty, const std::uint8_t *tcb, const std::uint8_t *tcr,
                                  const std::uint8_t *mask, std::int32_t mw, std::int32_t mh, std::int32_t d);
  FaceEngineStatus (*decodeTemplate)(BeautyLibrary *library, std::int32_t set, std::int32_t index,
                                     BeautyImage *gray);
  FaceEngineStatus (*eyelinerCurves)(BeautyLibrary *library, BeautyFaceWork *record);
  FaceEngineStatus (*regionLumaPercentile)(BeautyLibrary *library, const BeautyImage *image,
                                           const BeautyRect *rect, std::int32_t percentile,
                                           std::int32_t *value);
  FaceEngineStatus (*eyeMakeupStage)(BeautyLibrary *library, BeautyImage *image,
                                     const BeautyImage *eyeTemplate, BeautyFaceWork *record,
                                     std::int32_t luma, std::int32_t level);
  FaceEngineStatus (*eyeCircleStage)(BeautyLibrary *library, const BeautyImage *rotatedTemplate,
                                     const BeautyRect *eyeBox, std::int32_t level);
  // The eye-enlargement radius factor of a level (Q16).
  std::int32_t (*eyeEnlargeRadius)(std::int32_t level);
  FaceEngineStatus (*enlargeEyePlanar)(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                       std::int32_t level);
  FaceEngineStatus (*enlargeEyePacked)(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                       std::int32_t level);
  FaceEngineStatus (*enlargeEyeSemiPlanar)(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                           std::int32_t level);
  // Shine removal as a whole: detection, strength mask and correction of every face.
  FaceEngineStatus (*reduceShine)(BeautyLibrary *library);
  FaceEngineStatus (*enhanceEyes)(BeautyLibrary *library, const BeautyRect *eyeBox);
  // Blush on the cheeks of every admitted record.
  FaceEngineStatus (*applyBlush)(BeautyLibrary *library);
};

// The table in force: the modules' own operations unless another was installed.
const BeautyModuleEntries *Beauty_ModuleEntries();
// Installs another table for the process (null: the modules' own again).
void Beauty_InstallModuleEntries(const BeautyModuleEntries *entries);
// The modules' own operations.
const BeautyModuleEntries *Beauty_BuiltinModuleEntries();
