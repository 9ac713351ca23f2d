#pragma once

#include "engines/api/noiseredeyeapi.h"
#include "engines/api/vtlengineapi.h"

// The entry points of the outside correction libraries; null where a library or an entry is
// missing, and a call through a null entry is skipped.
struct CorrectionEntryPoints {
  // Correction engine.
  VTL_CreateEngine_t createEngine = nullptr;
  VTL_SetFilterRecord_t setFilterRecord = nullptr;
  VTL_Calc_t calc = nullptr;
  VTL_FAEFaceCount_t faeFaceCount = nullptr;
  VTL_EnumFAEFaceRect_t enumFaeFaceRect = nullptr;
  VTL_AbnormalTintDetected_t abnormalTintDetected = nullptr;
  VTL_Apply_t apply = nullptr;
  VTL_SetSingleThreadedEngine_t setSingleThreadedEngine = nullptr;
  VTL_ReleaseProfile_t releaseProfile = nullptr;
  VTL_DestroyEngine_t destroyEngine = nullptr;
  // Noise library.
  PrefillParams_t prefillParams = nullptr;
  NoiseDetect_t noiseDetect = nullptr;
  NoiseProfileForMode_t noiseProfileForMode = nullptr; // optional
  ScaledownNoiseProfile_t scaledownNoiseProfile = nullptr;
  NoiseFilter_t noiseFilter = nullptr;
  // Red-eye library.
  ReDetectAutoEx_t reDetectAutoEx = nullptr;
  ReCorrectRegions_t reCorrectRegions = nullptr;
  ReListEmpty_t reListEmpty = nullptr;
};
