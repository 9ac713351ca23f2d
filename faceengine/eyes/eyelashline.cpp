#include "faceengine/eyes/eyelashline.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/eyes/eyegeometry.h"
#include "faceengine/eyes/eyeluma.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

// A line darker than the lid by less than this is no lash line to go by.
constexpr std::int32_t kLeastContrast = 24;
// Samples of one lid profile at most; longer profiles take wider steps.
constexpr std::int32_t kProfileLength = 256;

struct LumaPlane {
  const BeautyImage *image;
  std::int32_t offset;
  std::int32_t step;

  std::int32_t at(std::int32_t x, std::int32_t y) const {
    x = std::clamp<std::int32_t>(x, 0, static_cast<std::int32_t>(image->width) - 1);
    y = std::clamp<std::int32_t>(y, 0, static_cast<std::int32_t>(image->height) - 1);
    return *Beauty_LumaAt(image, offset, step, x, y);
  }
  // Bilinear luma at a position in 1/16 pixel.
  std::int32_t sample(std::int32_t x16, std::int32_t y16) const {
    const std::int32_t x = x16 >> 4, y = y16 >> 4, fx = x16 & 15, fy = y16 & 15;
    const std::int32_t top = at(x, y) * (16 - fx) + at(x + 1, y) * fx;
    const std::int32_t bottom = at(x, y + 1) * (16 - fx) + at(x + 1, y + 1) * fx;
    return (top * (16 - fy) + bottom * fy + 128) >> 8;
  }
};

// The eye's frame: its corner-to-corner width and unit vectors (Q12) along the axis and up across it.
struct EyeFrame {
  std::int32_t width;
  std::int32_t ax, ay;
  std::int32_t nx, ny;

  // Height of p above q across the axis, in pixels.
  std::int32_t height(VTL_POINT p, VTL_POINT q) const {
    return static_cast<std::int32_t>(
        Beauty_RoundShift(static_cast<std::int64_t>(p.x - q.x) * nx + static_cast<std::int64_t>(p.y - q.y) * ny, 12));
  }
};

// The mean luma across a short stretch along the axis, h/16 pixels above point u, so that single lashes
// and pores do not count as the line.
std::int32_t profileAt(const LumaPlane &plane, const EyeFrame &f, VTL_POINT u, std::int32_t h16) {
  const std::int32_t reach = std::max(1, f.width / 16);
  std::int32_t sum = 0;
  for (std::int32_t j = -reach; j <= reach; ++j) {
    const std::int64_t x = static_cast<std::int64_t>(u.x) * 65536 + static_cast<std::int64_t>(f.nx) * h16 +
                           static_cast<std::int64_t>(f.ax) * j * 16;
    const std::int64_t y = static_cast<std::int64_t>(u.y) * 65536 + static_cast<std::int64_t>(f.ny) * h16 +
                           static_cast<std::int64_t>(f.ay) * j * 16;
    sum += plane.sample(static_cast<std::int32_t>(x >> 12), static_cast<std::int32_t>(y >> 12));
  }
  return sum / (2 * reach + 1);
}

// The lid point u moved onto the lash line below it, or u itself. lower is the lower-lid point under it.
VTL_POINT lashPoint(const LumaPlane &plane, const EyeFrame &f, VTL_POINT u, VTL_POINT lower) {
  const std::int32_t below = f.height(lower, u);
  if (f.width < 6 || below > -3)
    return u;
  // Heights of the profile from a quarter of the eye's width above u down to the lower lid, in steps of s.
  const std::int32_t above = std::max(2, f.width / 4);
  const std::int32_t s = std::max(1, (above - below + kProfileLength - 1) / kProfileLength);
  const std::int32_t top = (above + s - 1) / s * s;
  const std::int32_t count = (top - below) / s + 1, atU = top / s;
  std::int32_t v[kProfileLength + 2];
  for (std::int32_t k = 0; k < count; ++k)
    v[k] = profileAt(plane, f, u, (top - k * s) * 16);
  // The lid skin above u.
  const std::int32_t skinFrom = std::max(1, f.width / 10);
  std::int32_t skin = 0, n = 0;
  for (std::int32_t k = 0; k < atU && top - k * s >= skinFrom; ++k, ++n)
    skin += v[k];
  if (n == 0)
    return u;
  skin /= n;
  // The darkest line between u and the lower lid.
  std::int32_t dark = atU + 1;
  for (std::int32_t k = atU + 1; k < count; ++k)
    if (v[k] < v[dark])
      dark = k;
  if (dark >= count)
    return u;
  const std::int32_t lid = v[atU], depth = lid - v[dark];
  // An open eye's landmark lies on its dark lash line. One on lid skin, clearly brighter than a line
  // below it, marks a lid that covers the eye.
  if (depth < kLeastContrast || 2 * depth < skin - v[dark])
    return u;
  // The top edge of the line: the first sample below u darker than halfway from the lid to the line.
  std::int32_t bright = lid;
  for (std::int32_t k = atU; k < dark; ++k)
    bright = std::max(bright, v[k]);
  const std::int32_t mid = (bright + v[dark]) / 2;
  std::int32_t edge = atU + 1;
  while (v[edge] >= mid)
    ++edge;
  // Where the profile crosses the midpoint, between the last bright sample and the first dark one.
  const std::int32_t fall = std::max(1, v[edge - 1] - v[edge]);
  std::int32_t h16 = (top - (edge - 1) * s) * 16 - (s * 16 * std::clamp(v[edge - 1] - mid, 0, fall)) / fall;
  // A landmark brighter than the lid above it may lie on the white of an open eye, over the iris: only
  // a line in the lower half toward the lower lid is then where the lids meet.
  if (4 * (lid - skin) > depth && 2 * h16 > below * 16)
    return u;
  // The line stays above the lower lid; a move of less than two pixels is no move.
  h16 = std::max(h16, (below + std::max(1, f.width / 20)) * 16);
  if (h16 > -32)
    return u;
  return {u.x + static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(f.nx) * h16, 16)),
          u.y + static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(f.ny) * h16, 16))};
}

} // namespace

void Beauty_UpperLashControls(const BeautyImage *image, const VTL_POINT *p, bool secondEye, VTL_POINT controls[4]) {
  // Curve order (outer to inner for the first eye, inner to outer for the second) and the lower-lid
  // point under each upper-lid point.
  const std::int32_t order[4] = {secondEye ? 18 : 15, secondEye ? 19 : 16, secondEye ? 20 : 17, secondEye ? 21 : 12};
  const std::int32_t lower[2] = {secondEye ? 23 : 14, secondEye ? 22 : 13};
  for (int i = 0; i < 4; ++i)
    controls[i] = p[order[i]];
  LumaPlane plane{image, 0, 0};
  if (!image || image->width < 2 || image->height < 2 || !image->planes[0].data ||
      !Beauty_LumaLayout(image->format, true, &plane.offset, &plane.step))
    return;
  const VTL_POINT a = controls[0], b = controls[3];
  const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  const std::int32_t width = static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
  if (width < 6)
    return;
  EyeFrame f{width, static_cast<std::int32_t>(dx * 4096 / width), static_cast<std::int32_t>(dy * 4096 / width), 0, 0};
  // Up across the axis is the side of the upper lid.
  f.nx = f.ay;
  f.ny = -f.ax;
  const std::int32_t side = f.height(controls[1], p[lower[0]]) + f.height(controls[2], p[lower[1]]);
  if (side < 0 || (side == 0 && f.ny > 0)) {
    f.nx = -f.nx;
    f.ny = -f.ny;
  }
  for (int i = 0; i < 2; ++i)
    controls[1 + i] = lashPoint(plane, f, controls[1 + i], p[lower[i]]);
}

void Beauty_WriteLashLineCurves(const BeautyImage *image, VTL_POINT *landmarks) {
  for (bool second : {false, true}) {
    VTL_POINT controls[4];
    Beauty_UpperLashControls(image, landmarks, second, controls);
    Beauty_CatmullRomResample(controls, landmarks + (second ? 150 : 100), 6);
  }
}

std::int32_t Beauty_EyeOpening(const BeautyImage *image, const VTL_POINT *p, bool secondEye) {
  VTL_POINT controls[4];
  Beauty_UpperLashControls(image, p, secondEye, controls);
  const VTL_POINT a = controls[0], b = controls[3];
  const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  const std::int64_t width = static_cast<std::int64_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
  if (width == 0)
    return -1;
  const std::int32_t lower[2] = {secondEye ? 23 : 14, secondEye ? 22 : 13};
  // Twice the mean height, times the width: the cross products of the axis with each lid gap.
  std::int64_t sum = 0;
  for (int i = 0; i < 2; ++i)
    sum += dx * (p[lower[i]].y - controls[1 + i].y) - dy * (p[lower[i]].x - controls[1 + i].x);
  return static_cast<std::int32_t>(std::abs(sum) * 512 / (width * width));
}
