#pragma once

#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// The library's face analysis as the engine and the recommendations call it. Until the analysis is
// built in, Beauty_AnalyseFaces answers -6 (unsupported) and fills no cache.

// Library slot 2: analyses the faces and fills the library's analysis cache.
FaceEngineStatus Beauty_AnalyseFaces(BeautyLibrary *library, const BeautyImage *image,
                                     const BeautyFace *faces, std::int32_t count, void *reserved);

// A new array of 62 points (freed through the allocator): the face's first 62 landmarks scaled by
// face width / reference width and turned upright about the face rectangle's centre. -4 for a face
// without landmarks, a null output or a reference of 0; -3 when memory runs out.
FaceEngineStatus Beauty_ScaleFaceLandmarks(FaceAllocator *allocator, std::int32_t referenceWidth,
                                           const BeautyFace *face, BeautyPoint **points);

// Non-zero when the first 62 landmarks lie inside the image.
std::int32_t Beauty_LandmarksInsideImage(const VTL_POINT *landmarks, std::int32_t width, std::int32_t height);

// Non-zero when the six contour points of one eye, listed corner, upper pair, corner, lower pair, run
// from one corner to the other with the upper points above the lower ones.
std::int32_t Beauty_CheckLandmarkOrder(const BeautyPoint *points, const std::int32_t *indices);

struct BeautyFaceWork;

// The per-face analysis of a Process call: fills the library's cache, one entry per face keyed by id.
// -6 until the analysis is built in.
FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *library, const BeautyImage *image,
                                        const BeautyFace *faces, std::int32_t count, void *reserved);
// 1 when the record's landmarks make it retouchable; 0 until the analysis is built in.
std::int32_t Beauty_PrepareFace(BeautyLibrary *library, std::uint32_t width, std::uint32_t height,
                                BeautyFaceWork *record);
// The mouth and eye regions of the admitted records; -6 until the analysis is built in.
FaceEngineStatus Beauty_PrepareFaceRegions(BeautyLibrary *library, BeautyFaceWork *records, std::int32_t count,
                                           std::uint32_t workToImageX, std::uint32_t workToImageY);
// Non-zero when the cache entry holds usable eye windows; 0 until the analysis is built in.
std::int32_t Beauty_CachedEyeWindows(const BeautyFaceCacheRecord *entry, BeautyRect *windows,
                                     std::int32_t *referenceWidth);
