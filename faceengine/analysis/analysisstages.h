#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/module/beautymodule.h"

// The analysis stages that the driver runs and that live in their own sources.

// One eye of one face (argument: a BeautyEyeJob); runs on a worker thread, writes its eye record, its
// scan record and, last, its code into the job's status.
void Beauty_AnalyseEyeJob(void *job);

// The face shape of every face (skin map, turned side extents, head box, overlap check); writes the
// faceShape block and the face-slimming ready bit of each face's entry in cache.
FaceEngineStatus Beauty_AnalyseFaceShape(BeautyLibrary *library, const BeautyImage *image,
                                         const BeautyFace *faces, std::int32_t count, BeautyFaceAnalysis *cache);

// One component (0 luma, 1 U, 2 V) of the image inside a size[0] x size[1] rectangle about centre turned
// by angle, sampled at scale times each position, into a new buffer (fill 128, or 0 for gray).
FaceEngineStatus Beauty_ExtractRotatedPlane(std::int32_t component, FaceAllocator *allocator,
                                            const BeautyImage *image, const std::int32_t *centre,
                                            const std::int32_t *size, std::int32_t angle, std::int32_t scale,
                                            std::uint8_t **output);

// The library keeps the entries under its own record type; both are the same 408 bytes.
static_assert(sizeof(BeautyFaceAnalysis) == sizeof(BeautyFaceCacheRecord) &&
                  offsetof(BeautyFaceAnalysis, mouth.gridWidth) == offsetof(BeautyFaceCacheRecord, arrayCount) &&
                  offsetof(BeautyFaceAnalysis, mouth.done) == offsetof(BeautyFaceCacheRecord, hasArrays) &&
                  offsetof(BeautyFaceAnalysis, eyeFaceWidth) == offsetof(BeautyFaceCacheRecord, faceSize) &&
                  offsetof(BeautyFaceAnalysis, readyFeatures) == offsetof(BeautyFaceCacheRecord, applicableFeatures),
              "the analysis entry and the library's cache record agree");

// The library's cache seen as analysis entries.
inline BeautyFaceAnalysis *Beauty_AnalysisCache(BeautyLibrary *library) {
  return reinterpret_cast<BeautyFaceAnalysis *>(library->cache);
}

// A copy of the face whose rectangle and three boxes are scaled by the Q10 factors (rounded, halves away
// from zero); everything else, the landmark pointer included, is copied.
inline BeautyFace Beauty_ScaledFaceCopy(const BeautyFace &face, std::int32_t fx, std::int32_t fy) {
  BeautyFace scaled = face;
  scaled.size = 104;
  Beauty_ScaleRect(&face.rect, &scaled.rect, fx, fy);
  Beauty_ScaleRect(&face.eyeBox1, &scaled.eyeBox1, fx, fy);
  Beauty_ScaleRect(&face.eyeBox2, &scaled.eyeBox2, fx, fy);
  Beauty_ScaleRect(&face.thirdBox, &scaled.thirdBox, fx, fy);
  return scaled;
}
