#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/facepreparation.h"
#include "faceengine/analysis/innerlips.h"
#include "faceengine/module/beautymodule.h"

// The library's face analysis: what each face's retouching needs, measured once per face id and kept
// in the library's cache.

// Library slot 2: checks the faces, binds the image (its chroma order untouched), grows the cache by
// an entry per new face id, runs every stage for every face, then prepares each face's inner lip.
// outIds (null, or count 32-bit ids) receives the ids, faces with eye boxes and larger faces first.
// Faces that all come without an id are analysed as 1..count in input order. -4 for bad arguments,
// duplicate ids or a face that does not fit the image; -3 when the cache cannot grow.
// bind binds the image to the library for the call (the engine's binding, which leaves the pixels as
// they are).
typedef FaceEngineStatus (*BeautyAnalysisBind)(BeautyLibrary *library, const BeautyImage *image);
FaceEngineStatus Beauty_AnalyseFaces(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                     std::int32_t count, void *outIds, BeautyAnalysisBind bind);

// The analysis driver: claims each face's entry and runs the stages whose results it lacks, all of
// them with analyseAll, else those the enabled features need; rebuilds each entry's ready features.
// 0 when something was computed or found ready, 97 when nothing was done, else the last stage error.
FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                        std::int32_t count, std::int32_t analyseAll);
// The per-face driver's form: only the stages of the enabled features.
FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                        std::int32_t count, void *reserved);

// 1 when the iris pair is plausible: similar radii and centres 3.5 to 6.5 radius sums apart.
std::int32_t Beauty_AcceptIrisPair(const BeautyEyeAnalysis *first, const BeautyEyeAnalysis *second);
