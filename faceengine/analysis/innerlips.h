#pragma once

#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// The six inner lip points (62-64 upper, 65-67 lower) of every admitted face, from the mouth opening
// where the face's mouth lines allow it, else on splines through the mouth corners. Written through
// the face's landmark pointer, only into arrays with room for 68 points.

// 0 when a face was handled (filled, or found filled), 97 when none was; -3 when a spline cannot be set
// up (the call stops at that face). scaleX, scaleY (Q10) carry the records' coordinates to the bound
// image.
FaceEngineStatus Beauty_PrepareFaceRegions(BeautyLibrary *library, BeautyFaceWork *records, std::int32_t count,
                                           std::uint32_t scaleX, std::uint32_t scaleY);

// One upper and one lower inner lip point for the outer lip pair (upperIndex, lowerIndex): the mean of
// the opening curves' points near the pair's middle, kept only when it lies strictly between the pair.
void Beauty_InnerLipPointPair(VTL_POINT *landmarks, std::int32_t upperIndex, std::int32_t lowerIndex, std::int32_t n,
                              const BeautyPoint *upperCurve, const BeautyPoint *lowerCurve, VTL_POINT *upperOut,
                              VTL_POINT *lowerOut);

// n points into 1-based knot arrays, abscissas made distinct and sorted (by x, or by y with the roles
// swapped); returns n.
std::int32_t Beauty_SplineKnotsByX(const BeautyPoint *points, std::int64_t *xs, std::int64_t *ys, std::int32_t n);
std::int32_t Beauty_SplineKnotsByY(const BeautyPoint *points, std::int64_t *xs, std::int64_t *ys, std::int32_t n);

// Turns n points about centre by -angle on the five-degree grid; dst may be src.
void Beauty_RotatePointsAbout(const BeautyPoint *src, std::int32_t n, BeautyPoint centre, std::int32_t angle,
                              BeautyPoint *dst);
