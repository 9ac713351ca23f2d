#pragma once

#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// Whether a face's landmarks can be trusted: inside the image, and on an upright copy the two eye
// contours and the outer lip in a plausible shape and order.

// Landmarks of the library's 62-point set, and the six inner lip points it adds after them.
enum : std::int32_t { BeautyLandmarkSet = 62, BeautyLandmarksWithInnerLip = 68 };

// 1 when the record's face may be retouched by its landmarks, else 0.
std::int32_t Beauty_PrepareFace(BeautyLibrary *library, std::uint32_t width, std::uint32_t height,
                                BeautyFaceWork *record);

// A new array of 62 points (freed through the allocator): the face's first 62 landmarks scaled by
// face width / reference width and turned upright by the eye line about the face rectangle's centre.
// -4 for a face with fewer than 62 landmarks, a null output or a reference of 0; -3 without memory.
FaceEngineStatus Beauty_ScaleFaceLandmarks(FaceAllocator *allocator, std::int32_t referenceWidth,
                                           const BeautyFace *face, BeautyPoint **points);

// 1 when the eye and lip landmarks lie inside the image (and the inner lip points too when the array
// has room for them) and at least one of the first 62 points is set; 0 for fewer than 62 points.
std::int32_t Beauty_LandmarksInsideImage(const VTL_POINT *landmarks, std::int32_t count, std::int32_t width,
                                         std::int32_t height);

// 1 when six contour points listed right corner, upper right, upper left, left corner, lower left,
// lower right run in x order along both lids and both upper points lie above both lower ones.
std::int32_t Beauty_CheckLandmarkOrder(const BeautyPoint *points, const std::int32_t *indices);

// The order lists of the two eyes.
extern const std::int32_t Beauty_FirstEyeOrder[6];
extern const std::int32_t Beauty_SecondEyeOrder[6];
