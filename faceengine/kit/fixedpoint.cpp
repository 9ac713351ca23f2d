/*
 * Integer arithmetic without floating point: square roots, a fixed-point vector length, and
 * rotation and arcsine in whole degrees read from shared tables. The 32-bit root starts from a
 * table guess and corrects it, while the 64-bit root works bit by bit and serves the vector
 * length. Point rotation takes its table position from the five-degree index.
 */
#include "faceengine/kit/fixedpoint.h"

#include "faceengine/kit/mathtables.h"

namespace {

// Shifts x by an even count to a table index below 256 and scales the entry by half that count.
// Entries carry a factor of 16, so a shift of 10 needs 32 / 16 = 2. The caller passes x from 65536
// up, so the index is at least 64.
std::uint32_t rootEstimate(std::uint32_t x) {
  const std::uint8_t *t = Beauty_RootTable;
  if (x < (1u << 18))
    return t[x >> 10] * 2u;
  if (x < (1u << 20))
    return t[x >> 12] * 4u;
  if (x < (1u << 22))
    return t[x >> 14] * 8u;
  if (x < (1u << 24))
    return t[x >> 16] * 16u;
  if (x < (1u << 26))
    return t[x >> 18] * 32u;
  if (x < (1u << 28))
    return t[x >> 20] * 64u;
  if (x < (1u << 30))
    return t[x >> 22] * 128u;
  return t[x >> 24] * 256u;
}

} // namespace

std::uint32_t Beauty_IntSqrt(std::uint32_t x) {
  const std::uint8_t *t = Beauty_RootTable;
  if (x < 256)
    return t[x] >> 4;
  if (x < 65536) {
    std::uint32_t b;
    if (x < 1024)
      b = (t[x >> 2] >> 3) + 1u;
    else if (x < 4096)
      b = (t[x >> 4] >> 2) + 1u;
    else if (x < 16384)
      b = (t[x >> 6] >> 1) + 1u;
    else
      b = t[x >> 8] + 1u;
    return x < b * b ? b - 1 : b;
  }
  // 65535 squared is 0xFFFE0001, so every larger x has this root too.
  if (x > 0xFFFE0000u)
    return 65535;
  std::uint32_t a = rootEstimate(x);
  // A Newton step; larger x gets a second one because the table's error is scaled up with the
  // estimate.
  a = (a + x / a + 1) >> 1;
  if (x >= (1u << 24))
    a = (a + x / a + 1) >> 1;
  // The table estimate lands within one; the squares are formed on 64 bits so none can wrap.
  while (std::uint64_t(a) * a > x)
    --a;
  while (std::uint64_t(a + 1) * (a + 1) <= x)
    ++a;
  return a;
}

// Settles one root bit per step and keeps the remainder in x. For 10, bit 4 leaves 6 with result
// 4, then bit 1 leaves 1 with result 3.
std::uint64_t Beauty_IntSqrt64(std::uint64_t x) {
  std::uint64_t result = 0;
  std::uint64_t bit = std::uint64_t(1) << 62;
  for (int step = 0; step < 32; ++step) {
    if (x >= result + bit) {
      x -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return result;
}

int Beauty_HighestSetBit(std::uint32_t x) {
  // Without this exit, 0 would count 31 zeros and look like bit 0.
  if (x == 0)
    return -1;
  int zeros = 0;
  for (int half = 16; half > 0; half >>= 1) {
    if ((x >> (32 - half)) == 0) {
      zeros += half;
      x <<= half;
    }
  }
  return 31 - zeros;
}

std::int64_t Beauty_FixedHypot(std::int64_t a, std::int64_t b, unsigned n) {
  std::int64_t absA = a < 0 ? -a : a;
  std::int64_t absB = b < 0 ? -b : b;
  std::int64_t larger = absA > absB ? absA : absB;
  // Beyond 62 fractional bits no square fits; 0 bits have no remainder to split off.
  if (n > 62)
    return a == 0 && b == 0 ? 1 : larger;
  if (n == 0) {
    std::uint64_t sum = std::uint64_t(a) * std::uint64_t(a) + std::uint64_t(b) * std::uint64_t(b);
    auto m = static_cast<std::int64_t>(sum);
    std::int64_t r = m > 0 ? static_cast<std::int64_t>(Beauty_IntSqrt64(sum)) : 0;
    return r != 0 ? r : (a == 0 && b == 0 ? 1 : larger);
  }
  // Splitting off the whole part keeps the squares small. With n = 16, 3.0 and 4.0 give 25 << 16,
  // then 25 << 32, whose root is 5 << 16.
  std::int64_t e = Beauty_RoundShift(a, n);
  std::int64_t f = a - e * (std::int64_t(1) << n);
  std::int64_t g = Beauty_RoundShift(b, n);
  std::int64_t l = b - g * (std::int64_t(1) << n);
  // a^2 + b^2 without the low bits of the remainder squares, on wrapping 64-bit arithmetic: a sum
  // that does not fit comes out non-positive and takes the fallback below.
  using U = std::uint64_t;
  U sum = 2 * U(e) * U(f) + ((U(e) * U(e)) << n) + (U(f * f) >> n) + 2 * U(g) * U(l) + ((U(g) * U(g)) << n) +
          (U(l * l) >> n);
  auto m = static_cast<std::int64_t>(sum << n);
  if (m > 0) {
    auto r = static_cast<std::int64_t>(Beauty_IntSqrt64(U(m)));
    if (r != 0)
      return r;
  }
  // Also reached by tiny inputs whose squares vanish in the shift. A zero vector gives 1, so the
  // result is not 0.
  return a == 0 && b == 0 ? 1 : larger;
}

int Beauty_FiveDegreeIndex(std::int32_t angle) {
  // Angles outside -179..180 would index past the tables.
  angle %= 360;
  if (angle > 180)
    angle -= 360;
  else if (angle <= -180)
    angle += 360;
  // The index runs against the angle, and the extra 2 rounds to the nearest step: 2 gives 0, 3
  // gives 71, -5 gives 1.
  return ((362 - angle) % 360) / 5;
}

void Beauty_RotatePoint(BeautyPoint p, BeautyPoint centre, BeautyPoint *out, std::int32_t angle) {
  if (!out)
    return;
  int k = Beauty_FiveDegreeIndex(angle);
  std::int32_t cs = Beauty_CosQ16[k];
  std::int32_t sn = Beauty_SinQ16[k];
  std::int32_t dx = p.x - centre.x;
  std::int32_t dy = p.y - centre.y;
  // p was passed by value, so out may point to the caller's original point.
  out->x = centre.x +
           static_cast<std::int32_t>(Beauty_RoundShift(std::int64_t(cs) * dx - std::int64_t(sn) * dy, 16));
  out->y = centre.y +
           static_cast<std::int32_t>(Beauty_RoundShift(std::int64_t(cs) * dy + std::int64_t(sn) * dx, 16));
}

int Beauty_ArcsinDegrees(std::int32_t v) {
  const std::int32_t *t = Beauty_SinDegreeQ16;
  int lo = 0;
  int hi = Beauty_SinDegreeCount;
  while (lo < hi) {
    int mid = (lo + hi) >> 1;
    if (t[mid] == v)
      return mid;
    if (t[mid] < v)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo is the first degree whose sine exceeds v.
  if (lo == 0)
    return 0;
  if (lo >= Beauty_SinDegreeCount)
    return Beauty_SinDegreeCount - 1;
  // Picks the nearer degree; a tie goes to the higher one.
  return v - t[lo - 1] >= t[lo] - v ? lo : lo - 1;
}
