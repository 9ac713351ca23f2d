/*
 * Moves a face's two eye points to the dark spots near them, then samples a fixed-size patch,
 * turned level with the eye line, from the image's first plane. AgeGender_NormaliseFace drives the
 * work: RefineEyes searches a small window per eye, PlaceSquare turns the refined points into a
 * FaceSquare, and ReduceSquare, SmoothSquare and SamplePatch then run in that order on one buffer
 * with that shared geometry. Positions are Q10 and cosines Q16, while the patch pitch has a scale
 * chosen per face. Only the cosine table outlives a call.
 */
#include "faceengine/analysis/agegenderpatch.h"

#include <cmath>
#include <cstdlib>

#include "faceengine/analysis/agegender.h"

namespace {

// The patch's geometry in eye distances: the eye distance in patch pixels (Q10, 112 / 2.9), the
// rows above the eye line and the columns before the eye midpoint (in hundredths), and where the
// source square is centred below the eye midpoint (in tenths).
constexpr std::int64_t EyeDistanceQ10 = 39548;
// Out of a side of 2.9, 1.15 above the eyes leaves 1.75 below, and 1.45 is half the side. The
// middle is thus 1.45 - 1.15 = 0.3 below the eye line, so CentreTenths has to follow any change
// here.
constexpr std::int64_t AboveHundredths = 115;
constexpr std::int64_t BeforeHundredths = 145;
constexpr std::int64_t CentreTenths = 3;
// The source square holds the turned patch with a pixel to spare on every side.
constexpr std::int64_t SquareSamples = AgeGenderPatchSide + 2;
constexpr std::int32_t GlareLimit = 65;

const std::int32_t *CosineTable() {
  static const std::int32_t *const table = [] {
    static std::int32_t values[362];
    const double quarterDegree = 3.14159265358979323846 / 720.0;
    for (int i = 0; i <= 360; ++i)
      values[i] = static_cast<std::int32_t>(std::floor(65536.0 * std::cos(i * quarterDegree) + 1e-7));
    // Entry 361 is there for the interpolation, which reads entry i + 1 even at exactly 90
    // degrees, where i is 360.
    values[360] = 0;
    values[361] = 0;
    return values;
  }();
  return table;
}

// Q16 and Q10 values to whole units, halves away from zero.
std::int64_t RoundShift(std::int64_t v, int bits) {
  return (v >> bits) + (v < 0 ? 1 : 0);
}

std::int32_t Q16Whole(std::int64_t v) {
  return static_cast<std::int32_t>((v >> 16) + (v < 0 ? 1 : 0));
}

// Face widths up to 47 give 1, 48 to 79 give 2, 80 to 175 give 3, 176 to 271 give 4 and wider ones
// 5. An eye window of 3c + 2 pixels is therefore 5 to 17 a side.
std::int32_t SizeClass(std::int32_t faceWidth) {
  const std::int32_t c = (faceWidth + 16) / 32;
  if (c < 2)
    return 1;
  if (c == 2)
    return 2;
  if (c <= 5)
    return 3;
  if (c <= 8)
    return 4;
  return 5;
}

struct EyeWindow {
  std::uint8_t *pixels = nullptr;
  std::uint8_t *means = nullptr;
};

// Copies the n x n block at (left, top) of the image, shifted inside it; false when the image is
// smaller than the window.
bool CopyWindow(const BeautyImage &image, std::int32_t *left, std::int32_t *top, std::int32_t n,
                std::uint8_t *out) {
  const std::int32_t w = static_cast<std::int32_t>(image.width), h = static_cast<std::int32_t>(image.height);
  if (w < n || h < n)
    return false;
  *left = *left < 0 ? 0 : (*left > w - n ? w - n : *left);
  *top = *top < 0 ? 0 : (*top > h - n ? h - n : *top);
  for (std::int32_t y = 0; y < n; ++y)
    for (std::int32_t x = 0; x < n; ++x)
      out[y * n + x] =
          image.planes[0].data[static_cast<std::ptrdiff_t>(*top + y) * image.planes[0].stride + *left + x];
  return true;
}

// The refined eye inside the window: the darkest ring mean (bottom row first; the first or the last
// column of a row wins ties) and the middle of its plateau. false when no mean is below 255.
bool DarkestCentre(const std::uint8_t *means, std::int32_t n, std::int32_t c, bool fromRight,
                   std::int32_t *ex, std::int32_t *ey) {
  // The ring mean leaves its border at 255, so starting there with a strict comparison keeps the
  // border from being chosen.
  std::int32_t best = 255, bx = -1, by = -1;
  for (std::int32_t y = n - 1; y >= 0; --y)
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t x = fromRight ? n - 1 - i : i;
      if (means[y * n + x] < best) {
        best = means[y * n + x];
        bx = x;
        by = y;
      }
    }
  if (bx < 0)
    return false;
  // Counts the steps, at most c, that stay within 1 of the darkest mean. Half the difference of
  // opposite runs leads to the middle: 3 steps right and 1 left shift the point right by 1.
  const auto run = [&](std::int32_t stepX, std::int32_t stepY) {
    std::int32_t count = 0;
    for (std::int32_t x = bx + stepX, y = by + stepY; count < c && x >= 0 && x < n && y >= 0 && y < n;
         x += stepX, y += stepY, ++count)
      if (std::abs(means[y * n + x] - best) > 1)
        break;
    return count;
  };
  *ex = bx + (run(1, 0) - run(-1, 0)) / 2;
  *ey = by + (run(0, 1) - run(0, -1)) / 2;
  return true;
}

// One eye: the window at the given top-left, glare clamped, ring means, the plateau's centre. Keeps
// the point when the window does not fit the image or has no dark spot.
void RefineEye(const BeautyImage &image, std::int32_t left, std::int32_t top, std::int32_t c, bool fromRight,
               const EyeWindow &window, std::int32_t *x, std::int32_t *y) {
  // The kernel comes to c + 1: for c = 5 the window is 17 wide, the kernel 6 and the ring radius
  // 3, which leaves 11 x 11 means to search.
  const std::int32_t n = 3 * c + 2, k = n / 3 + 1;
  if (!CopyWindow(image, &left, &top, n, window.pixels))
    return;
  // The clamp must come first, because a glint left in the pupil would raise the means around it
  // and push the minimum aside.
  AgeGender_ClampGlare(window.pixels, k, n, n);
  AgeGender_RingMean(window.pixels, window.means, k, n, n);
  std::int32_t ex = 0, ey = 0;
  if (DarkestCentre(window.means, n, c, fromRight, &ex, &ey)) {
    *x = left + ex;
    *y = top + ey;
  }
}

// Scales the longer component to 65536 rather than the vector to unit length: (40, 10) becomes
// (65536, 16384). Coinciding points have no direction.
bool Direction(std::int32_t dx, std::int32_t dy, std::int64_t *ux, std::int64_t *uy) {
  const std::int64_t length = std::max(std::abs(dx), std::abs(dy));
  if (length == 0)
    return false;
  *ux = static_cast<std::int64_t>(dx) * 65536 / length;
  *uy = static_cast<std::int64_t>(dy) * 65536 / length;
  return true;
}

FaceEngineStatus RefineEyes(FaceAllocator *allocator, const BeautyImage &image, AgeGenderFace *face) {
  const std::int32_t c = SizeClass(face->width), n = 3 * c + 2;
  EyeWindow window;
  window.pixels = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(n * n)));
  window.means = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(n * n)));
  FaceEngineStatus status = FaceStatus_OutOfMemory;
  std::int64_t ux = 0, uy = 0;
  if (window.pixels && window.means) {
    status = FaceStatus_Ok;
    if (Direction(face->eye2X - face->eye1X, face->eye2Y - face->eye1Y, &ux, &uy)) {
      // The window is not centred on the eye. With level eyes and eye 2 on the right, it reaches
      // about c pixels outward and up, but about 2c down and toward the other eye; eye 2 gets the
      // mirror image.
      const std::int32_t left = face->eye1X + Q16Whole((c + 1) * (uy - ux));
      const std::int32_t top = face->eye1Y + Q16Whole(-(c + 1) * (ux + uy));
      RefineEye(image, left, top, c, false, window, &face->eye1X, &face->eye1Y);
    }
    // Taken again because eye 1 may have moved. If it landed on eye 2, the second eye stays where
    // it is.
    if (Direction(face->eye2X - face->eye1X, face->eye2Y - face->eye1Y, &ux, &uy)) {
      const std::int32_t left = face->eye2X + Q16Whole((c + 1) * uy - 2 * c * ux);
      const std::int32_t top = face->eye2Y + Q16Whole(-(c + 1) * ux - 2 * c * uy);
      RefineEye(image, left, top, c, true, window, &face->eye2X, &face->eye2Y);
    }
  }
  Beauty_Free(allocator, window.pixels);
  Beauty_Free(allocator, window.means);
  return status;
}

// The turned source square and how it is reduced to about one pixel per patch pixel.
struct FaceSquare {
  std::int64_t s, c; // Q10 sine and cosine of the eye line
  std::int64_t pn;   // patch pitch in source pixels, 2^sh scaled
  std::int64_t e;    // eye distance, 2^sh scaled
  int sh;
  std::int64_t mx, my; // eye midpoint, Q10
  std::int32_t f;      // reduction factor
  std::int32_t t;      // reduced side
  std::int32_t x0, y0; // top-left of the source square
};

// Fills the geometry that reduction and sampling share. Level eyes 100 pixels apart give c = 1023,
// p = 2648, k = 16, sh = 9 and pn = 1324, or 2.59 source pixels per patch pixel, then f = 2 and t
// = 149.
bool PlaceSquare(const AgeGenderFace &face, FaceSquare *q) {
  const std::int32_t x1 = face.eye1X, y1 = face.eye1Y, x2 = face.eye2X, y2 = face.eye2Y;
  // Image rows grow downward but the angle wants y pointing up, hence y1 - y2. Adding three
  // quarters of a turn makes the cosine a sine.
  const std::int32_t theta = AgeGender_VectorAngle(x2 - x1, y1 - y2);
  const std::int64_t s16 = AgeGender_CosineQ16(theta + 3 * AgeGenderAngleTurn / 4);
  const std::int64_t c16 = AgeGender_CosineQ16(theta);
  q->s = (s16 >> 6) + (s16 < 0 ? 1 : 0);
  q->c = (c16 >> 6) + (c16 < 0 ? 1 : 0);
  const std::int64_t p = std::llabs(q->s * (y2 - y1) + q->c * (x1 - x2)) * 1024 / EyeDistanceQ10;
  if (p == 0)
    return false;
  // k is the smallest value from 16 up with p at most 2^k, so pn ends at 32768 or less. Shifting
  // away k - 15 of p's 10 fraction bits leaves 25 - k of them.
  int k = 16;
  while (p > (std::int64_t{1} << k))
    ++k;
  q->sh = 25 - k;
  q->pn = p >> (k - 15);
  q->e = ((EyeDistanceQ10 >> (k - 15)) * q->pn) >> q->sh;
  q->mx = static_cast<std::int64_t>(x1 + x2) << 9;
  q->my = static_cast<std::int64_t>(y1 + y2) << 9;
  const std::int64_t cx = q->mx + RoundShift(q->s * (q->e * CentreTenths / 10), q->sh);
  const std::int64_t cy = q->my + RoundShift(q->c * (q->e * CentreTenths / 10), q->sh);
  // The upright square around a turned patch is |s| + |c| times its side; the sum is rounded up,
  // to 295 for the eyes 100 apart.
  const std::int64_t side0 =
      ((std::llabs(q->s) + std::llabs(q->c)) * q->pn * SquareSamples + (std::int64_t{1} << (35 - k)) - 1) >>
      (35 - k);
  const std::int64_t a = RoundShift(std::max(std::llabs(q->s), std::llabs(q->c)) * q->pn, 10);
  std::int64_t f = ((std::int64_t{1} << q->sh) + a / 2 - 1) >> q->sh;
  if (f < 1)
    f = 1;
  if (f > 1 && (std::int64_t{1} << q->sh) > a / f)
    --f;
  if (f > 255)
    return false;
  q->f = static_cast<std::int32_t>(f);
  // The added 2 covers what the division drops and keeps t at 2 or more, which the neighbour reads
  // in SmoothSquare rely on.
  q->t = static_cast<std::int32_t>(side0 / f + 2);
  const std::int64_t side = static_cast<std::int64_t>(q->t) * f;
  q->x0 = static_cast<std::int32_t>(RoundShift(cx, 10) - side / 2);
  q->y0 = static_cast<std::int32_t>(RoundShift(cy, 10) - side / 2);
  return true;
}

// Box-reduces the f-times larger source square into t x t, reading outside the image as 0.
void ReduceSquare(const BeautyImage &image, const FaceSquare &q, std::uint8_t *out) {
  const std::int64_t w = image.width, h = image.height, area = static_cast<std::int64_t>(q.f) * q.f;
  // Divides by multiplying: for f = 3, b is 12 and scale 4096 / 9 = 455, so nine pixels of 200
  // give 1800 * 455 >> 12 = 199, one under the true mean because both steps round down.
  int b = 0;
  while ((std::int64_t{1} << b) < 256 * area)
    ++b;
  const std::int64_t scale = (std::int64_t{1} << b) / area;
  for (std::int32_t ry = 0; ry < q.t; ++ry)
    for (std::int32_t rx = 0; rx < q.t; ++rx) {
      std::int64_t sum = 0;
      for (std::int32_t dy = 0; dy < q.f; ++dy) {
        const std::int64_t y = static_cast<std::int64_t>(q.y0) + ry * q.f + dy;
        // Skipped pixels still count in the divisor, so blocks across the image edge darken
        // instead of averaging just the part inside.
        if (y < 0 || y >= h)
          continue;
        const std::uint8_t *row = image.planes[0].data + y * image.planes[0].stride;
        for (std::int32_t dx = 0; dx < q.f; ++dx) {
          const std::int64_t x = static_cast<std::int64_t>(q.x0) + rx * q.f + dx;
          if (x >= 0 && x < w)
            sum += row[x];
        }
      }
      std::int64_t value = sum;
      if (q.f == 2)
        value = sum >> 2;
      else if (q.f == 4)
        value = sum >> 4;
      else if (q.f > 1)
        value = (sum * scale) >> b;
      out[ry * q.t + rx] = static_cast<std::uint8_t>(value);
    }
}

// [1 6 1] / 8 along rows, then columns, from the unfiltered values; ends (3 end + neighbour) / 4.
void SmoothSquare(std::uint8_t *square, std::int32_t t, std::uint8_t *line) {
  for (int pass = 0; pass < 2; ++pass)
    for (std::int32_t i = 0; i < t; ++i) {
      const std::int32_t step = pass == 0 ? 1 : t;
      std::uint8_t *start = pass == 0 ? square + i * t : square + i;
      // The copy keeps the unfiltered values; without it each pixel would take in its already
      // smoothed neighbour.
      for (std::int32_t j = 0; j < t; ++j)
        line[j] = start[j * step];
      for (std::int32_t j = 0; j < t; ++j) {
        std::int32_t v;
        if (j == 0)
          v = (3 * line[0] + line[1]) >> 2;
        else if (j == t - 1)
          v = (3 * line[t - 1] + line[t - 2]) >> 2;
        else
          v = (line[j - 1] + 6 * line[j] + line[j + 1]) >> 3;
        start[j * step] = static_cast<std::uint8_t>(v);
      }
    }
}

void SamplePatch(const std::uint8_t *square, const FaceSquare &q, std::uint8_t *patch) {
  const std::int64_t hs = RoundShift(q.s * q.pn, q.sh) / q.f;
  const std::int64_t hc = RoundShift(q.c * q.pn, q.sh) / q.f;
  const std::int64_t above = q.e * AboveHundredths / 100, before = q.e * BeforeHundredths / 100;
  // g6 and g7 lead from the patch's top-left corner to the eye midpoint, 1.15 eye distances down
  // the face and 1.45 along the eye line, so subtracting them gives the starting corner.
  const std::int64_t g6 = q.s * above + q.c * before;
  const std::int64_t g7 = q.c * above - q.s * before;
  const std::int64_t u0 = (q.mx - RoundShift(g6, q.sh) - static_cast<std::int64_t>(q.x0) * 1024) / q.f;
  const std::int64_t v0 = (q.my - RoundShift(g7, q.sh) - static_cast<std::int64_t>(q.y0) * 1024) / q.f;
  for (std::int32_t j = 0; j < AgeGenderPatchSide; ++j) {
    std::int64_t u = u0 + j * hs, v = v0 + j * hc;
    for (std::int32_t i = 0; i < AgeGenderPatchSide; ++i, u += hc, v -= hs) {
      const std::int64_t iu = RoundShift(u, 10), iv = RoundShift(v, 10);
      std::int64_t value = 0;
      // The blend also reads the next column and row, so the last ones cannot serve as its
      // top-left pixel. Positions beyond give 0.
      if (iu >= 0 && iv >= 0 && iu <= q.t - 2 && iv <= q.t - 2) {
        const std::int64_t fu = u & 1023, fv = v & 1023;
        const std::uint8_t *p = square + iv * q.t + iu;
        const std::int64_t top = p[0] * 1024 + fu * (p[1] - p[0]);
        const std::int64_t bottom = p[q.t] * 1024 + fu * (p[q.t + 1] - p[q.t]);
        const std::int64_t blended = (((bottom - top) * fv) >> 10) + top;
        // Halves round up: 100.5 is 102912 in Q10, which becomes 201 and then 101.
        value = ((blended >> 9) + 1) >> 1;
      }
      patch[j * AgeGenderPatchSide + i] =
          static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
  }
}

} // namespace

// Folds the angle into the quarter turn the table covers, changing the sign in the second quarter:
// 135 degrees is 17280, folds to 5760 with negate set, and entry 180 gives -46340.
std::int32_t AgeGender_CosineQ16(std::int32_t angle) {
  std::int64_t a = angle % AgeGenderAngleTurn;
  if (a < 0)
    a += AgeGenderAngleTurn;
  if (a > AgeGenderAngleTurn / 2)
    a = AgeGenderAngleTurn - a;
  bool negate = false;
  if (a > AgeGenderAngleTurn / 4) {
    a = AgeGenderAngleTurn / 2 - a;
    negate = true;
  }
  const std::int32_t *table = CosineTable();
  const std::int64_t i = a >> 5;
  const std::int64_t value = table[i] + (((a - 32 * i) * (table[i + 1] - table[i])) >> 5);
  return static_cast<std::int32_t>(negate ? -value : value);
}

// Turns the vector toward the x axis and adds up the turns. (0, 10) collects 5760 for the eighth
// turn, the steps 3400, 1797 and 456, then 105 from the division and the fixed 5: 11523, where 90
// degrees is 11520. A vector along positive x gives 5.
std::int32_t AgeGender_VectorAngle(std::int32_t x, std::int32_t y) {
  if (x == 0 && y == 0)
    return 0;
  std::int64_t X = x, Y = y, angle = 0;
  if (Y < 0) {
    X = -X;
    Y = -Y;
    angle = AgeGenderAngleTurn / 2;
  }
  if (X < 0) {
    const std::int64_t t = X;
    X = Y;
    Y = -t;
    angle += AgeGenderAngleTurn / 4;
  }
  if (Y > X) {
    const std::int64_t t = X;
    X = t + Y;
    Y = Y - t;
    angle += AgeGenderAngleTurn / 8;
  }
  while (X > 1024 || Y > 1024) {
    X >>= 1;
    Y >>= 1;
  }
  const std::int32_t steps[5] = {3400, 1797, 912, 456, 229};
  for (int k = 1; k <= 5; ++k) {
    // Turns only when the vector lies above the step's angle, so Y stays positive. The result is
    // 2^k too long, which is harmless because only the ratio of Y to X matters.
    if ((Y << k) > X) {
      const std::int64_t nx = Y + (X << k), ny = (Y << k) - X;
      X = nx;
      Y = ny;
      angle += steps[k - 1];
    }
  }
  if (X > 0)
    angle += static_cast<std::int64_t>(static_cast<std::uint32_t>(Y * 7331) / static_cast<std::uint32_t>(X));
  angle += 5;
  return static_cast<std::int32_t>(angle % AgeGenderAngleTurn);
}

// Kernel 6 gives a 7 x 7 window with its middle 3 x 3 left out, so 40 pixels form the mean; with a
// mean of 40, 106 is replaced and 105 stays. Replaced pixels feed the windows that follow, so the
// scan order affects the result.
void AgeGender_ClampGlare(std::uint8_t *image, std::int32_t kernel, std::int32_t width, std::int32_t height) {
  const std::int32_t h1 = (kernel + 1) / 2, h2 = kernel / 2, q = -((kernel + 1) / 4), q2 = kernel / 4;
  for (std::int32_t y = h1; y < height - h2; ++y)
    for (std::int32_t x = h1; x < width - h2; ++x) {
      std::int32_t sum = 0, count = 0;
      for (std::int32_t dy = -h1; dy <= h2; ++dy)
        for (std::int32_t dx = -h1; dx <= h2; ++dx) {
          if (dy >= q && dy <= q2 && dx >= q && dx <= q2)
            continue;
          sum += image[(y + dy) * width + x + dx];
          ++count;
        }
      if (count == 0)
        continue;
      const std::int32_t mean = sum / count;
      std::uint8_t &pixel = image[y * width + x];
      if (pixel - mean > GlareLimit)
        pixel = static_cast<std::uint8_t>(mean);
    }
}

void AgeGender_RingMean(const std::uint8_t *source, std::uint8_t *destination, std::int32_t kernel,
                        std::int32_t width, std::int32_t height) {
  const std::int32_t r = kernel / 2, cells = (2 * r + 1) * (2 * r + 1) - 1;
  for (std::int32_t i = 0; i < width * height; ++i)
    destination[i] = 255;
  for (std::int32_t y = r; y < height - r; ++y)
    for (std::int32_t x = r; x < width - r; ++x) {
      std::int32_t sum = 0;
      for (std::int32_t dy = -r; dy <= r; ++dy)
        for (std::int32_t dx = -r; dx <= r; ++dx)
          if (dx != 0 || dy != 0 || r == 0)
            sum += source[(y + dy) * width + x + dx];
      // With r = 0 the window is the pixel alone and cells is 0, so the value is copied and not
      // divided.
      destination[y * width + x] = static_cast<std::uint8_t>(r == 0 ? sum : sum / cells);
    }
}

// The eye points in face may move even when no patch is built; patch is written only on the path
// that sets built.
FaceEngineStatus AgeGender_NormaliseFace(FaceAllocator *allocator, const BeautyImage *image,
                                         AgeGenderFace *face, std::uint8_t *patch, bool *built) {
  *built = false;
  const FaceEngineStatus refined = RefineEyes(allocator, *image, face);
  if (refined != FaceStatus_Ok)
    return refined;
  // Tested after the refinement, so the moved points decide.
  if (face->eye1X == 0 || face->eye1Y == 0 || face->eye2X == 0 || face->eye2Y == 0)
    return FaceStatus_Ok;
  FaceSquare square{};
  if (!PlaceSquare(*face, &square))
    return FaceStatus_Ok;
  // The extra t bytes behind the square are the line buffer for SmoothSquare.
  const std::uint32_t bytes = Beauty_AllocSize(static_cast<std::uint64_t>(square.t) * square.t + square.t, 1);
  auto *reduced = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, bytes));
  if (!reduced)
    return FaceStatus_OutOfMemory;
  ReduceSquare(*image, square, reduced);
  SmoothSquare(reduced, square.t, reduced + static_cast<std::ptrdiff_t>(square.t) * square.t);
  SamplePatch(reduced, square, patch);
  Beauty_Free(allocator, reduced);
  *built = true;
  return FaceStatus_Ok;
}
