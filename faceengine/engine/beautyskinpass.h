#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"

// The library's whole-image skin operations over a bound photo and its largest face.

// Tone and colour levels (1..5) of the largest face; both written only on success. 97 when no face
// has an area; -4 for bad arguments or faces; -6 for a format without pixel operations; -3, 253 or a
// worker's status when the analysis fails. The photo comes back as it was.
// Lifts the tones (more inside the first face's region) and balances the skin colours of the whole
// photo from the analysis of its largest face; block = {12, tone strength, colour strength}, each
// 0..255. 97 when both strengths are 0 or no face has an area; -4 for bad arguments or faces; -6, -7
// for formats it does not serve; -3, 253 or a pool status on failure, with the pixels untouched.
FaceEngineStatus Beauty_RetouchSkinWholeImage(BeautyLibrary *library, BeautyImage *image,
                                              const BeautyFace *faces, std::int32_t count,
                                              const std::int32_t *block);

FaceEngineStatus Beauty_AnalyseSkinLevels(BeautyLibrary *library, const BeautyImage *image,
                                          const BeautyFace *faces, std::int32_t count,
                                          std::uint8_t *toneLevel, std::uint8_t *colourLevel);
