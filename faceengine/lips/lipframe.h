#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// What the lip mask and the lipliner share: the mask scale and feather region of a face, and the lip
// contours as splines on the mask's grid.

// The outer and inner lip contours, in the order their splines are built.
extern const std::int32_t Beauty_UpperOuterLip[7];
extern const std::int32_t Beauty_LowerOuterLip[7];
extern const std::int32_t Beauty_UpperInnerLip[5];
extern const std::int32_t Beauty_LowerInnerLip[5];

struct BeautyLipFrame {
  // The mask covers the photo at 1 / scale.
  std::int32_t scale;
  std::int32_t maskWidth;
  std::int32_t maskHeight;
  // Mask cells the feathering touches; may be empty.
  BeautyRect feather;
  // 1 when the lips stand (keys are rows and the splines give columns), else keys are columns.
  std::int32_t vertical;
  // 1 for an upright face or one turned to that side; 0 for one turned the other way.
  std::int32_t normal;
};

// The scale, the feather region and the orientation of the face's lips on a width x height photo.
void Beauty_LipFrameOf(std::uint32_t width, std::uint32_t height, const VTL_POINT *landmarks,
                       const BeautyLipPointSet *set, BeautyLipFrame *frame);

// One contour at the mask's scale: knots (1-based) and the spline's second derivatives.
struct BeautyLipContour {
  std::int64_t keys[8];
  std::int64_t values[8];
  std::int64_t second[8];
  std::int32_t count;
};

// The contour through the listed landmarks, divided by the frame's scale. 0 or the spline's status.
FaceEngineStatus Beauty_LipContourInit(FaceAllocator *const *allocatorSlot, const VTL_POINT *landmarks,
                                       const std::int32_t *indices, std::int32_t count,
                                       const BeautyLipFrame &frame, BeautyLipContour *contour);

// The contour's cross position at line p, kept in 1 .. across - 2.
std::int32_t Beauty_LipContourAt(const BeautyLipContour &contour, std::int64_t p, std::int32_t across);

// The mask lines (rows when vertical, else columns) and the cells across one line.
inline std::int32_t Beauty_LipLineCount(const BeautyLipFrame &frame) {
  return frame.vertical ? frame.maskHeight : frame.maskWidth;
}
inline std::int32_t Beauty_LipAcross(const BeautyLipFrame &frame) {
  return frame.vertical ? frame.maskWidth : frame.maskHeight;
}

// Sets cross positions [from, to) of line p to 255, clipped to the mask.
void Beauty_LipFillRun(BeautyImage *mask, const BeautyLipFrame &frame, std::int32_t p, std::int32_t from,
                       std::int32_t to);
