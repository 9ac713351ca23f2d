#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The geometry the eye features share: directions between landmarks, the lid curves, the grids that
// frame an eye on the face and on a template, and the eye meshes of the lash and eyeliner templates.
// Point arrays are 250-point landmark arrays; indices 100-178 are the scratch points of the meshes.

// The direction from p to q in whole degrees, -180..180: 0 to the right, 90 downward. Coincident
// points give 0.
std::int32_t Beauty_PointAngleDegrees(VTL_POINT p, VTL_POINT q);

// n points at equal chord-length steps strictly between control[0] and control[3] on the
// Catmull-Rom curve through the four points (ends doubled). Coincident controls give n copies of
// the first.
void Beauty_CatmullRomResample(const VTL_POINT *control, VTL_POINT *out, std::int32_t n);

// The curve through points a, b, c, d of an array, written to points o.. of the same array: six points
// for the lash and eyeliner meshes, three for the eyeshadow meshes.
void Beauty_EyelinerCurve(VTL_POINT *points, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                          std::int32_t o);
void Beauty_EyeshadowCurve(VTL_POINT *points, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t o);

// The four lid curves of both eyes with six points each: 100-105, 106-111, 150-155, 156-161.
void Beauty_WriteLidCurves(VTL_POINT *points);

// The face-side grids of both eyes (points 112-128 and 162-178) from the eye corners, both placed
// along the first eye's axis rounded to 5 degrees.
void Beauty_FitTemplateToEye(VTL_POINT *landmarks);

// The template-side grid of a first-eye (112-128) or second-eye (162-178) template of its mask's size.
void Beauty_InitTemplateGrid(BeautyEyeTemplate *record);
void Beauty_InitSecondEyeTemplateGrid(BeautyEyeTemplate *record);

// The 31-entry contour lists and 42 triangles of the lash and eyeliner mesh, from the allocator. On a
// failed allocation the list stays null and its count 0.
FaceEngineStatus Beauty_EyeContourIndicesFirst(FaceAllocator *allocator, std::uint8_t **list, std::uint8_t *count);
FaceEngineStatus Beauty_EyeContourIndicesSecond(FaceAllocator *allocator, std::uint8_t **list,
                                                std::uint8_t *count);
FaceEngineStatus Beauty_EyeMeshTrianglesFirst(FaceAllocator *allocator, std::int32_t **list, std::uint8_t *count);
FaceEngineStatus Beauty_EyeMeshTrianglesSecond(FaceAllocator *allocator, std::int32_t **list,
                                               std::uint8_t *count);

// The box of the listed points kept inside a width x height image; an empty box (width or height 0)
// when the points lie wholly outside it or none is listed.
void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::int32_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box);
void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::uint8_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box);

// The 31 landmark indices of the lash and eyeliner mesh of the first or second eye.
const std::uint8_t *Beauty_EyeMeshContour(bool secondEye);
