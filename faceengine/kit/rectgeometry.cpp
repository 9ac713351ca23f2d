/*
 * Scales rectangles by Q10 factors, checks a face box and two optional boxes against an image, and
 * turns box centres into an angle, a distance and a mouth estimate. Rectangle scaling and the
 * mouth offsets share Beauty_ScaleQ10, so they round alike. The angle ranges that pick the mouth's
 * side follow the quadrants Beauty_BoxCentresAngle produces, with y growing downwards.
 */
#include "faceengine/kit/rectgeometry.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"

std::int32_t Beauty_ScaleQ10(std::int32_t c, std::int32_t factor) {
  // The product is formed in 64 bits because it can exceed 32 before the shift. For c = 3 and
  // factor = 512 it is 1536, or 1.5, which rounds to 2.
  return static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(c) * factor, 10));
}

void Beauty_ScaleRect(const BeautyRect *source, BeautyRect *target, std::int32_t fx, std::int32_t fy) {
  // The copy lets source and target be the same rectangle.
  const BeautyRect s = *source;
  target->x = Beauty_ScaleQ10(s.x, fx);
  target->y = Beauty_ScaleQ10(s.y, fy);
  target->width = Beauty_ScaleQ10(s.width, fx);
  target->height = Beauty_ScaleQ10(s.height, fy);
}

namespace {

bool boxFits(const BeautyRect &a, const BeautyRect &b, std::int32_t width, std::int32_t height) {
  if (b.x < 0 || b.y < 0 || b.width < 1 || b.height < 1 || b.x + b.width > width || b.y + b.height > height)
    return false;
  // Touching edges count: a box starting at x = 10 passes against a face that ends at 10.
  return std::min(b.x + b.width, a.x + a.width) >= std::max(a.x, b.x) &&
         std::min(b.y + b.height, a.y + a.height) >= std::max(a.y, b.y);
}

} // namespace

std::int32_t Beauty_IntersectRects(const BeautyRect *face, const BeautyRect *b, const BeautyRect *c,
                                   std::int32_t width, std::int32_t height) {
  if (!face || !b || !c || width < 1 || height < 1)
    return 0;
  const BeautyRect &a = *face;
  // x and y are tested first, so the upper limits width - a.x and height - a.y are at least 1;
  // std::clamp needs an upper limit no lower than the lower one.
  if (a.x != std::clamp(a.x, 0, width - 1) || a.y != std::clamp(a.y, 0, height - 1) ||
      a.width != std::clamp(a.width, 0, width - a.x) || a.height != std::clamp(a.height, 0, height - a.y))
    return 0;
  // A box with a zero side counts as absent and is skipped, not refused.
  if (b->width != 0 && b->height != 0 && !boxFits(a, *b, width, height))
    return 0;
  if (c->width == 0 || c->height == 0)
    return 1;
  return boxFits(a, *c, width, height) ? 1 : 0;
}

void Beauty_BoxCentresAngle(const BeautyRect *a, const BeautyRect *b, std::int32_t defaultAngle,
                            std::int32_t *angle, std::int32_t *distance) {
  *angle = defaultAngle;
  *distance = 0;
  if (a->width == 0 || b->width == 0)
    return;
  const std::int32_t dx = (a->width / 2 + a->x) - (b->width / 2 + b->x);
  const std::int32_t dy = (a->height / 2 + a->y) - (b->height / 2 + b->y);
  const std::uint32_t q = static_cast<std::uint32_t>(dx) * static_cast<std::uint32_t>(dx) +
                          static_cast<std::uint32_t>(dy) * static_cast<std::uint32_t>(dy);
  *distance = static_cast<std::int32_t>(Beauty_IntSqrt(q));
  // Coinciding centres have no direction: the default angle stays, and returning here avoids a
  // division by zero below.
  if (q == 0) {
    *distance = 0;
    return;
  }
  auto sine = [q](std::int32_t v) {
    // The quotient is the squared sine in Q16; its root has 8 fractional bits, and the factor 256
    // restores 16.
    const std::uint64_t quotient = static_cast<std::uint64_t>(static_cast<std::int64_t>(v) * v) * 65536u / q;
    return static_cast<std::int32_t>(Beauty_IntSqrt(static_cast<std::uint32_t>(quotient)) * 256);
  };
  // dx and dy run from B to A, so when neither is positive B lies to the right of and below A, at
  // 0 to 90 degrees.
  if (dx <= 0 && dy <= 0)
    *angle = Beauty_ArcsinDegrees(sine(dy));
  else if (dy <= 0 && dx >= 0)
    *angle = 90 + Beauty_ArcsinDegrees(sine(dx));
  else if (dx >= 0 && dy >= 0)
    *angle = Beauty_ArcsinDegrees(sine(dy)) - 180;
  else
    *angle = Beauty_ArcsinDegrees(sine(dx)) - 90;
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
  // The offset is the eye vector turned by a right angle, so |dy| moves x and |dx| moves y; the
  // angle chooses only the signs. Eye centres (40, 50) and (80, 50) at angle 0 give o = 45 and the
  // centre (60, 95).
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
