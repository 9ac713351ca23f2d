#pragma once

#include <cstring>

#include "engines/api/vtlcoreparam.h"

// The engine block that a new parameter set sends: automatic strength (conservative, at most 50),
// depth 50, sharpening 0.5, black enhancement 12, dynamic range and face-aware exposure on. Shared by
// the engine tests and the engine benchmarks.
inline VTLCOREPARAM defaultCoreBlock() {
  VTLCOREPARAM p;
  std::memset(&p, 0, sizeof p);
  p.bEnabled = 1;
  p.eTintMode = 1;
  p.iBlackEnhancement = 12;
  p.bContrast = 1;
  p.iContrast = 50;
  p.bSharpen = 1;
  p.fSharpenScale = 0.5f;
  p.bUseAutomaticStrengthSelection = 1;
  p.bUseFAE = 1;
  p.iMaxStrength = 50;
  p.fInfrared = 1.0f;
  p.fLightDiffusion = 0.5f;
  p.bDynamicRange = 1;
  p.fDCF = 0.5f;
  return p;
}
