#include "faceengine/engine/facegeometry.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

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

void Beauty_EstimateMouthCentre(const BeautyRect *face, const BeautyRect *eye1, const BeautyRect *eye2,
                                std::int32_t angle, BeautyPoint *centre, BeautyPoint *size) {
  if (!face || !eye1 || !eye2 || !centre || !size || face->width == 0 || face->height == 0 ||
      eye1->width == 0 || eye1->height == 0 || eye2->width == 0 || eye2->height == 0)
    return;
  const std::int32_t c1x = eye1->x + (eye1->width - 1) / 2, c1y = eye1->y + (eye1->height - 1) / 2;
  const std::int32_t c2x = eye2->x + (eye2->width - 1) / 2, c2y = eye2->y + (eye2->height - 1) / 2;
  const std::int32_t dx = c2x - c1x, dy = c2y - c1y;
  const std::int32_t sum = dx * dx + dy * dy;
  const std::int32_t d =
      sum < 1 ? 0 : static_cast<std::int32_t>(Beauty_IntSqrt(static_cast<std::uint32_t>(sum)));
  size->x = d * 11 / 10;
  size->y = d * 70 / 100;
  const std::int32_t h = Beauty_ScaleQ10(std::abs(dy), 1142);
  const std::int32_t o = Beauty_ScaleQ10(std::abs(dx), 1142);
  const std::int32_t sx = c1x + c2x, sy = c1y + c2y;
  if (angle >= 0 && angle <= 89)
    *centre = {(sx + 1) / 2 - h, sy / 2 + o};
  else if (angle >= 90 && angle <= 180)
    *centre = {(sx + 1) / 2 - h, (sy + 1) / 2 - o};
  else if (angle >= -90 && angle <= -1)
    *centre = {sx / 2 + h, sy / 2 + o};
  else if (angle >= -180 && angle <= -91)
    *centre = {sx / 2 + h, (sy + 1) / 2 - o};
  else
    *centre = {0, 0};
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
