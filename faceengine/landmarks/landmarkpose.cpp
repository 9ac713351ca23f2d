/*
 * Turns eye positions or a face rectangle into a starting pose and lays the 62-point mean shape on
 * the face, in integer arithmetic. LandmarkLocator_InitPose stores angle, scales, centre and base
 * shape in the result's work record; LandmarkLocator_PlaceMeanShape reads them to write the
 * current points, so it must run second. LandmarkLocator_MapPointsToImage works apart from that
 * record and takes points on a level crop back to the photo.
 */
#include "faceengine/landmarks/landmarkpose.h"

#include <cstdlib>
#include <cstring>

#include "faceengine/kit/fixedpoint.h"

namespace {

// Q10 (or Qn) to whole units, halves away from zero.
std::int64_t roundQ10(std::int64_t v) {
  return Beauty_RoundShift(v, 10);
}

std::int32_t isqrt(std::int64_t squared) {
  return static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(squared)));
}

bool eyesGiven(const LandmarkLocatorFace &f) {
  return f.eye1X != 0 && f.eye1Y != 0 && f.eye2X != 0 && f.eye2Y != 0;
}

std::int32_t interpolate(std::int32_t b) {
  // The table steps by 32 angle units and b must lie in 0..11520. At 11520 k is 360 and f is 0,
  // yet entry 361 is still read, hence the table's closing entry.
  const std::int32_t k = b >> 5, f = b & 31;
  const std::int32_t lo = LandmarkCosineTable[k], hi = LandmarkCosineTable[k + 1];
  // floor, not truncation, of the step's share
  const std::int32_t step = (hi - lo) * f;
  return lo + (step >= 0 ? step / 32 : -((-step + 31) / 32));
}

// Mean of six Q10-free shape values, as the model's eye centres are taken.
std::int32_t sixMean(const std::int32_t *base, int first, int axis) {
  std::int32_t sum = 0;
  for (int i = first; i < first + 6; ++i)
    sum += base[2 * i + axis];
  // Multiplying by 171 / 1024 replaces the division by 6 and comes out slightly high: a sum of
  // 6000 gives 375, then 1001.
  return ((sum >> 4) * 171) >> 6;
}

} // namespace

std::int32_t LandmarkLocator_ReduceAngle(std::int32_t angle) {
  std::int32_t n = angle % LandmarkAngleTurn;
  return n < 0 ? n + LandmarkAngleTurn : n;
}

std::int32_t LandmarkLocator_Cos(std::int32_t angle) {
  const std::int32_t n = LandmarkLocator_ReduceAngle(angle);
  const std::int32_t b = n <= 23040 ? n : LandmarkAngleTurn - n;
  if (b <= 11520)
    return interpolate(b);
  return -interpolate(23040 - b);
}

std::int32_t LandmarkLocator_Sin(std::int32_t angle) {
  // 34560 is 270 degrees, and cos(a + 270) equals sin(a). Reducing first keeps the sum from
  // overflowing.
  return LandmarkLocator_Cos(LandmarkLocator_ReduceAngle(angle) + 34560);
}

// Folds the direction into 0..45 degrees by turns of 180, 90 and 45 collected in base, then takes
// off smaller turns until a quotient approximates the rest. For (100, 100) base gets 3400, 1797
// and 456, the quotient 300 * 7331 / 20900 adds 105, and with the closing 5 the result is 5763,
// about 45.02 degrees.
std::int32_t LandmarkLocator_Atan2(std::int32_t dy, std::int32_t dx) {
  const bool s = dy < 0;
  std::int64_t x = s ? -static_cast<std::int64_t>(dx) : dx;
  const std::int64_t ady = std::llabs(static_cast<long long>(dy));
  std::int64_t c, a;
  std::int32_t base = s ? 23040 : 0;
  if (x < 0) {
    c = ady;
    a = -x;
    base += 11520;
  } else {
    c = x;
    a = ady;
  }
  std::int64_t d = c, e = a;
  if (c < a) {
    d = a + c;
    e = a - c;
    base += 5760;
  }
  // Only the ratio matters, so both are halved together to at most 1024; this bounds the products
  // below, the last of which is 32-bit.
  if (d > 1024 || e > 1024) {
    while (d >= 2050 || e >= 2050) {
      d >>= 1;
      e >>= 1;
    }
    d >>= 1;
    e >>= 1;
  }
  const std::int64_t f = d, g = e;
  if (f == 0 && g == 0)
    return 0;
  // Each stage turns the vector back by the angle whose tangent is 1/2, 1/4, 1/8, 1/16 or 1/32 if
  // it is steeper than that. Its length grows, but the final quotient cancels that.
  const bool r1 = f < 2 * g;
  std::int64_t h = r1 ? g + 2 * f : f, l = r1 ? 2 * g - f : g;
  base += r1 ? 3400 : 0;
  const bool r2 = h < 4 * l;
  const std::int64_t m2 = r2 ? 4 * l - h : l;
  h = r2 ? l + 4 * h : h;
  base += r2 ? 1797 : 0;
  const bool r3 = h < 8 * m2;
  const std::int64_t o = r3 ? m2 + 8 * h : h, m3 = r3 ? 8 * m2 - h : m2;
  base += r3 ? 912 : 0;
  const bool r4 = o < 16 * m3;
  const std::int64_t t = r4 ? m3 + 16 * o : o, m4 = r4 ? 16 * m3 - o : m3;
  base += r4 ? 456 : 0;
  const bool r5 = t < 32 * m4;
  const std::uint32_t numerator = static_cast<std::uint32_t>(r5 ? 32 * m4 - t : m4);
  const std::uint32_t denominator = static_cast<std::uint32_t>(r5 ? m4 + 32 * t : t);
  base += r5 ? 229 : 0;
  return base + static_cast<std::int32_t>(numerator * 7331u / denominator) + 5;
}

FaceEngineStatus LandmarkLocator_InitPose(LandmarkResult *result, const LandmarkModelLevel1 *level1,
                                          std::int32_t referenceSize, std::int32_t mode) {
  if (!result->work) {
    result->work = static_cast<LandmarkTrackState *>(Beauty_Alloc(result->allocator, sizeof(LandmarkTrackState)));
    if (!result->work)
      return FaceStatus_OutOfMemory;
  }
  LandmarkTrackState &w = *result->work;
  // The record is reused between calls but cleared each time, so the earlier fits in history go
  // too.
  std::memset(&w, 0, sizeof w);
  LandmarkLocatorFace &f = result->face;

  std::int32_t eyeDistance = level1->meanEyeDistance, mouthDistance = level1->meanMouthDistance;
  if (result->poseHint1 != 0 || result->poseHint2 != 0) {
    // The hints bend the mean shape in tenths of a direction, the second with its sign reversed.
    // Eye and mouth distances are then measured on the bent shape so that the scales fit it.
    for (int i = 0; i < 2 * LandmarkPointCount; ++i)
      w.base[i] = level1->meanShape[i] + result->poseHint1 * level1->poseDirection1[i] / 10 +
                  result->poseHint2 * level1->poseDirection2[i] / (-10);
    const std::int32_t e1x = sixMean(w.base, 12, 0), e1y = sixMean(w.base, 12, 1);
    const std::int32_t e2x = sixMean(w.base, 18, 0), e2y = sixMean(w.base, 18, 1);
    const std::int64_t dx = e2x - e1x, dy = e2y - e1y;
    eyeDistance = isqrt(dx * dx + dy * dy);
    std::int32_t mx = 0, my = 0;
    for (int i = 32; i <= 43; ++i) {
      mx += w.base[2 * i];
      my += w.base[2 * i + 1];
    }
    mx /= 12;
    my /= 12;
    const std::int64_t ux = mx - ((e1x + e2x) >> 1), uy = my - ((e1y + e2y) >> 1);
    mouthDistance = isqrt(ux * ux + uy * uy);
  } else {
    std::memcpy(w.base, level1->meanShape, sizeof w.base);
  }

  if (!eyesGiven(f)) {
    w.angle = f.rollAngle * 128 + (f.rollAngle < 0 ? LandmarkAngleTurn : 0);
    const std::uint32_t t = static_cast<std::uint32_t>(referenceSize) * ((((eyeDistance >> 4) + 1) >> 1));
    // A shape whose eyes coincide gives no scale; the face is then left unplaced.
    if (t == 0)
      return LandmarkStatus_RoughPose;
    const std::uint32_t width = static_cast<std::uint32_t>(f.width);
    // With width and referenceSize 200 and an eye distance of 4728, t is 200 * 148 = 29600 and
    // scaleX is 674 << 10 = 690176, which puts the shape's eyes about 97 pixels apart.
    w.scaleX = static_cast<std::int32_t>((width * 99800u / t) << 10);
    w.scaleY = static_cast<std::int32_t>(((width * 101300u / t) * (result->poseHint1 != 0 ? 73400u : 74056u)) >> 6);
    w.centreX = (f.x + (f.width >> 1)) * 1024;
    const std::uint32_t u = ((width * 100u / static_cast<std::uint32_t>(referenceSize)) * 73400u) >> 16;
    w.centreY = (f.y + static_cast<std::int32_t>(u)) * 1024 + (result->poseHint1 == 0 ? 10 * static_cast<std::int32_t>(u) : 0);
    return LandmarkStatus_RoughPose;
  }

  const std::int64_t dx = f.eye2X - f.eye1X, dy = f.eye2Y - f.eye1Y;
  const std::int32_t angle = (dx == 0 && dy == 0) ? 0
                                                  : LandmarkLocator_Atan2(static_cast<std::int32_t>(dy),
                                                                          static_cast<std::int32_t>(dx));
  // Rounded eighths of the shape's distances, 591 for 4728. Both are divisors below, so a zero
  // ends the call before angle, scales or centre are written.
  const std::int32_t D1 = ((eyeDistance >> 2) + 1) >> 1, D2 = ((mouthDistance >> 2) + 1) >> 1;
  if (D1 == 0 || D2 == 0)
    return LandmarkStatus_RoughPose;
  w.angle = angle;
  // Whole degrees in -179..180: 23168 is 181 degrees, the first angle to turn negative.
  f.rollAngle = angle < 23168 ? angle >> 7 : (angle >> 7) - 360;
  const std::int64_t t = isqrt(dx * dx + dy * dy);
  std::int64_t v;
  const std::int32_t midX = (f.eye1X + f.eye2X) / 2, midY = (f.eye1Y + f.eye2Y) / 2;
  if (f.mouthX != 0 && f.mouthY != 0) {
    const std::int64_t mx = f.mouthX - midX, my = f.mouthY - midY;
    v = isqrt(mx * mx + my * my);
  } else {
    v = (t * 72942) >> 16;
  }
  std::int64_t sx, sy;
  if (mode != 0) {
    sx = (t * 4096 * 1018) / D1;
    sy = (v * 4096 * (result->poseHint1 != 0 ? 990 : 1000)) / D2;
  } else {
    sx = (t * 4096 * 973) / D1;
    sy = (v * 4096 * 968) / D2;
  }
  f.width = static_cast<std::int32_t>(static_cast<std::uint32_t>(referenceSize) * static_cast<std::uint32_t>(t) / 100u);
  const std::int64_t c = LandmarkLocator_Cos(angle), s = LandmarkLocator_Sin(angle);
  // Squared cosine and sine in Q10. The shape is turned before it is scaled along the image axes,
  // so the two scales mix by angle: a level face gets sx across, one turned by 90 degrees gets sy.
  const std::int64_t cc = ((((c >> 1) * (c >> 1)) >> 19) + 1) >> 1;
  const std::int64_t ss = ((((s >> 1) * (s >> 1)) >> 19) + 1) >> 1;
  w.scaleX = static_cast<std::int32_t>(((((sx * cc + sy * ss)) >> 9) + 1) >> 1);
  w.scaleY = static_cast<std::int32_t>(((((sy * cc + sx * ss)) >> 9) + 1) >> 1);
  // cos(270 - angle) is -sin(angle), so the centre moves from the eyes' midpoint down the face's
  // own axis. Shifting the Q16 product by 7 leaves half of v in Q10: v = 110 moves it 55 pixels.
  w.centreX = static_cast<std::int32_t>((((f.eye1X + f.eye2X) * 1024) >> 1) +
                                        ((v * LandmarkLocator_Cos(34560 - angle)) >> 7));
  w.centreY = static_cast<std::int32_t>((((f.eye1Y + f.eye2Y) * 1024) >> 1) + ((v * c) >> 7) +
                                        (result->poseHint1 == 0 ? 10 * v : 0));
  return t > 21 ? FaceStatus_Ok : LandmarkStatus_RoughPose;
}

void LandmarkLocator_PlaceMeanShape(LandmarkTrackState *work) {
  const std::int32_t c = LandmarkLocator_Cos(work->angle), s = LandmarkLocator_Sin(work->angle);
  // Divides by 2^21 with rounding, which removes the Q16 and leaves shape units over 32, the unit
  // the scales are built for.
  const auto r = [](std::int32_t v) -> std::int64_t { return (((v + (v < 0 ? -1 : 0)) >> 20) + 1) >> 1; };
  for (int i = 0; i < LandmarkPointCount; ++i) {
    const std::int32_t x = work->base[2 * i], y = work->base[2 * i + 1];
    // 32-bit products and sums, as the shape's units keep them in range
    const std::uint32_t uc = static_cast<std::uint32_t>(c), us = static_cast<std::uint32_t>(s);
    const std::uint32_t ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    const std::int32_t X = static_cast<std::int32_t>(uc * ux - us * uy);
    const std::int32_t Y = static_cast<std::int32_t>(us * ux + uc * uy);
    work->points[2 * i] = static_cast<std::int32_t>(
        roundQ10(static_cast<std::int64_t>(work->centreX) * 1024 + static_cast<std::int64_t>(work->scaleX) * r(X)));
    work->points[2 * i + 1] = static_cast<std::int32_t>(
        roundQ10(static_cast<std::int64_t>(work->centreY) * 1024 + static_cast<std::int64_t>(work->scaleY) * r(Y)));
  }
  work->points[50] = (work->points[48] + work->points[52]) >> 1;
  work->points[51] = (work->points[49] + work->points[53]) >> 1;
}

void LandmarkLocator_MapPointsToImage(std::int32_t rollAngle, std::int32_t *points, std::int32_t *out,
                                      const LandmarkLevelTransform *transform, std::int32_t n) {
  const std::int32_t c = n * 512;
  const std::int64_t a = transform->a, b = transform->b;
  const std::int64_t norm = a * a + b * b;
  // k is the inverse of a * a + b * b in Q10, making the transposed matrix below the inverse one:
  // a = 2048, b = 0 gives k = 256 and halves the offsets. A zero matrix gathers the points in one
  // place.
  const std::int32_t k = norm == 0 ? 0 : static_cast<std::int32_t>((std::int64_t{1} << 30) / norm);
  const std::int32_t m = (n - 1) * 1024;
  for (int i = 0; i < LandmarkPointCount; ++i) {
    const std::int32_t e = static_cast<std::int32_t>((static_cast<std::int64_t>(points[2 * i] - c) * k) >> 10);
    const std::int32_t d = static_cast<std::int32_t>((static_cast<std::int64_t>(points[2 * i + 1] - c) * k) >> 10);
    std::int32_t u = static_cast<std::int32_t>(((b * d) >> 10) + ((a * e) >> 10) + c - transform->tx);
    std::int32_t w = static_cast<std::int32_t>(((a * d) >> 10) + c - ((b * e) >> 10) - transform->ty);
    // Undoes a quarter or half turn for rolls beyond 45 degrees. m is the last pixel, not the
    // side, so for n = 64 position 0 maps to 63. It must precede the crop's scale and origin,
    // which apply to unturned coordinates.
    if (rollAngle >= 46 && rollAngle <= 135) {
      const std::int32_t t = u;
      u = m - w;
      w = t;
    } else if ((rollAngle >= 136 && rollAngle <= 180) || rollAngle < -135) {
      u = m - u;
      w = m - w;
    } else if (rollAngle >= -135 && rollAngle <= -46) {
      const std::int32_t t = u;
      u = w;
      w = m - t;
    }
    points[2 * i] = u;
    points[2 * i + 1] = w;
    out[2 * i] = static_cast<std::int32_t>(((static_cast<std::int64_t>(u) * transform->cropScale) >> 10) + transform->cropX);
    out[2 * i + 1] =
        static_cast<std::int32_t>(((static_cast<std::int64_t>(w) * transform->cropScale) >> 10) + transform->cropY);
  }
}
