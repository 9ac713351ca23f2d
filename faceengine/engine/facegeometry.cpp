/*
 * Carries face records, boxes and control points between sizes of one photo, and fits rectangles
 * into an image. The functions share no state and allocate nothing; results go out through the
 * pointers passed in. Scaling uses Q10 factors, one per axis, while the eye boxes and the clipping
 * widen coordinates to 64 bits before adding them.
 */
#include "faceengine/engine/facegeometry.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// The local copy lets source and target be the same record. Both records then share one landmark
// array, whose points are not scaled. classEntry[0] is not written, so the target keeps its own.
void Beauty_ScaleFace(const BeautyFace *source, BeautyFace *target, std::int32_t fx, std::int32_t fy) {
  const BeautyFace s = *source;
  target->size = sizeof(BeautyFace);
  target->id = s.id;
  target->roll = s.roll;
  target->reserved = s.reserved;
  target->landmarks = s.landmarks;
  target->landmarkCount = s.landmarkCount;
  target->classEntry[1] = s.classEntry[1];
  Beauty_ScaleRect(&s.rect, &target->rect, fx, fy);
  Beauty_ScaleRect(&s.eyeBox1, &target->eyeBox1, fx, fy);
  Beauty_ScaleRect(&s.eyeBox2, &target->eyeBox2, fx, fy);
  Beauty_ScaleRect(&s.thirdBox, &target->thirdBox, fx, fy);
}

// A source box of zero width or height leaves the target untouched. From a box 200 wide at x 10 to
// one 100 wide at x 40, fx is 512: a point at x 60 lies 50 inside, scales to 25 and lands at 65.
void Beauty_MapPointsBetweenRects(const BeautyControlPoints *source, BeautyControlPoints *target) {
  if (source->refWidth == 0 || source->refHeight == 0)
    return;
  const std::int32_t fx = target->refWidth * 1024 / source->refWidth;
  const std::int32_t fy = target->refHeight * 1024 / source->refHeight;
  target->extentX = Beauty_ScaleQ10(source->extentX, fx);
  target->extentY = Beauty_ScaleQ10(source->extentY, fy);
  for (int i = 0; i < 4; ++i) {
    target->points[2 * i] = target->refX + Beauty_ScaleQ10(source->points[2 * i] - source->refX, fx);
    target->points[2 * i + 1] = target->refY + Beauty_ScaleQ10(source->points[2 * i + 1] - source->refY, fy);
  }
  target->value1 = source->value1;
  target->value2 = source->value2;
}

void Beauty_EyeBoxesFromPoints(VTL_POINT eye1, VTL_POINT eye2, std::int32_t width, std::int32_t height,
                               BeautyRect *box1, BeautyRect *box2) {
  *box1 = {0, 0, 0, 0};
  *box2 = {0, 0, 0, 0};
  const std::int64_t dx = static_cast<std::int64_t>(eye2.x) - eye1.x;
  const std::int64_t dy = static_cast<std::int64_t>(eye2.y) - eye1.y;
  const std::int64_t d =
      static_cast<std::int64_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
  if (d == 0)
    return;
  // A square reaches only s / 2 from its centre, so each distance to an edge counts double. With
  // the eyes 100 apart and eye1.x at 20, the limits 50 and 40 give both boxes side 40.
  const std::int64_t limits[] = {d / 2,
                                 2 * static_cast<std::int64_t>(eye1.x),
                                 2 * static_cast<std::int64_t>(eye1.y),
                                 2 * static_cast<std::int64_t>(eye2.x),
                                 2 * static_cast<std::int64_t>(eye2.y),
                                 2 * (static_cast<std::int64_t>(width) - eye1.x),
                                 2 * (static_cast<std::int64_t>(height) - eye1.y),
                                 2 * (static_cast<std::int64_t>(width) - eye2.x),
                                 2 * (static_cast<std::int64_t>(height) - eye2.y)};
  // An eye outside the image leaves both boxes empty.
  const std::int32_t s = static_cast<std::int32_t>(
      std::max<std::int64_t>(0, *std::min_element(std::begin(limits), std::end(limits))));
  if (s == 0)
    return;
  *box1 = {eye1.x - s / 2, eye1.y - s / 2, s, s};
  *box2 = {eye2.x - s / 2, eye2.y - s / 2, s, s};
}

void Beauty_ClipRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height) {
  if (!rect)
    return;
  const std::int64_t x0 = std::clamp<std::int64_t>(rect->x, 0, width);
  const std::int64_t y0 = std::clamp<std::int64_t>(rect->y, 0, height);
  // The lower bound x0 keeps the width from going negative. In an image 100 wide, x -10 with width
  // 30 becomes x 0 with width 20.
  const std::int64_t x1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(rect->x) + rect->width, x0, width);
  const std::int64_t y1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(rect->y) + rect->height, y0, height);
  *rect = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
           static_cast<std::int32_t>(y1 - y0)};
}
