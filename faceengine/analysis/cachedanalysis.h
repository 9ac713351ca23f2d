#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/module/beautymodule.h"

// The library's analysis of a face, found in its cache by the face's id; null when the face has none.
inline const BeautyFaceAnalysis *Beauty_CachedFaceAnalysis(const BeautyLibrary *library, std::int32_t faceId) {
  if (!library || !library->cache)
    return nullptr;
  const auto *entries = reinterpret_cast<const BeautyFaceAnalysis *>(library->cache);
  for (std::int32_t i = 0; i < library->cacheCount; ++i)
    if (entries[i].faceId == faceId)
      return &entries[i];
  return nullptr;
}
