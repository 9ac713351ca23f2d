/*
 * Enlarges an eye in place by resampling a disc around it, in planar, semi-planar and packed 4:2:2
 * images. Beauty_EyeDiscMapsCompute works out, for one quadrant of the disc, where each pixel
 * takes its value from, and walkDisc mirrors that to the other three. The function for each format
 * copies the block under the disc and writes the visited pixels from samples of that copy.
 * Beauty_EnlargeEyeLuma hands its maps to the caller, who can reuse them for the chroma and must
 * free them.
 */
#include "faceengine/shape/eyeenlargement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/shape/eyesampling.h"

namespace {

// 64 bits are too few for the squares in Beauty_EyeDiscMapsCompute: with a disc radius of 1000 at
// level 1, co is 3999293000 and its square about 1.6e19, beyond the signed limit of 9.2e18.
__extension__ typedef __int128 Wide;

// The arc v = b - sqrt(c^2 - (u - a)^2) through (0, 0) and (1, 1) per group of five levels, Q12.
const std::int64_t kArc[51][3] = {
    {-2825871, 2829967, 3999293}, {-285478, 289575, 406651}, {-144728, 148824, 207585}, {-97849, 101945, 141312},
    {-74444, 78541, 108216},      {-60424, 64520, 88392},    {-51097, 55194, 75203},    {-44449, 48546, 65823},
    {-39481, 43577, 58819},       {-35631, 39727, 53371},    {-32563, 36659, 49029},    {-30060, 34157, 45507},
    {-27987, 32084, 42557},       {-26238, 30335, 40100},    {-24748, 28844, 38011},    {-23461, 27558, 36209},
    {-22343, 26440, 34611},       {-21360, 25457, 33219},    {-20492, 24588, 31990},    {-19718, 23814, 30925},
    {-19021, 23118, 29942},       {-18395, 22491, 29041},    {-17829, 21926, 28262},    {-17309, 21406, 27525},
    {-16834, 20931, 26870},       {-16400, 20496, 26255},    {-15994, 20091, 25682},    {-15618, 19714, 25149},
    {-15265, 19362, 24658},       {-14934, 19030, 24207},    {-14622, 18719, 23757},    {-14323, 18420, 23347},
    {-14041, 18137, 22938},       {-13770, 17867, 22569},    {-13508, 17605, 22200},    {-13254, 17351, 21832},
    {-13008, 17105, 21504},       {-12767, 16863, 21135},    {-12533, 16630, 20808},    {-12300, 16396, 20480},
    {-12070, 16167, 20193},       {-11841, 15938, 19866},    {-11616, 15712, 19538},    {-11390, 15487, 19210},
    {-11165, 15262, 18924},       {-10940, 15036, 18596},    {-10715, 14811, 18268},    {-10485, 14582, 17981},
    {-10260, 14356, 17654},       {-10031, 14127, 17326},    {-9797, 13894, 16998},
};

// F = round(1000 + 50 (49 t - 9 t^3)) with t = (level - 1) / 255, in exact integers; then F x 4096 / 100
// rounded.
constexpr std::int32_t radiusFactor(std::int32_t level) {
  const std::int64_t k = level - 1, d = 255LL * 255 * 255;
  // n reaches about 3.3e10 and so needs 64 bits. At level 255, k is 254 and n / d about 1995.66,
  // which rounds to make f 2996 and the result 122716.
  const std::int64_t n = 50 * (49 * k * 255 * 255 - 9 * k * k * k);
  const std::int64_t f = 1000 + (2 * n + d) / (2 * d);
  return static_cast<std::int32_t>((f * 4096 + 50) / 100);
}

constexpr std::array<std::int32_t, 255> makeRadiusTable() {
  std::array<std::int32_t, 255> t{};
  for (std::int32_t l = 1; l <= 255; ++l)
    t[static_cast<std::size_t>(l - 1)] = radiusFactor(l);
  return t;
}

constexpr std::array<std::int32_t, 255> kRadius = makeRadiusTable();
static_assert(kRadius[0] == 40960 && kRadius[254] == 122716, "the disc grows from 1.0 to 2.996 eye radii");

std::uint64_t isqrtWide(Wide v) {
  if (v <= 0)
    return 0;
  // The floating-point root can be off by rounding, so the loops step it to the exact floor.
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && Wide(r) * Wide(r) > v)
    --r;
  while (Wide(r + 1) * Wide(r + 1) <= v)
    ++r;
  return r;
}

// The disc of an eye inside an image: its centre and radius; false when it does not fit.
struct Disc {
  std::int32_t x, y, o;
};

bool discOf(const BeautyImage *image, const BeautyEyeDisc *eye, std::int32_t level, Disc *disc) {
  if (!image || !eye || eye->radius < 0 || level < 1 || level > 255)
    return false;
  Beauty_EyeDiscCentre(eye, &disc->x, &disc->y);
  disc->o = Beauty_EyeDiscRadius(eye->radius, level);
  // Widened so that large centres and radii cannot overflow the sums.
  const std::int64_t x = disc->x, y = disc->y, o = disc->o;
  return x - o >= 0 && y - o >= 0 && x + o < std::int64_t(image->width) && y + o < std::int64_t(image->height);
}

// Every written disc position with its source offset, in one fixed order: each row above the centre
// with its mirror row below, then the centre row. The centre, the poles and (o, 0) are not visited.
template <typename Visit>
void walkDisc(const BeautyEyeDiscMaps &m, Visit visit) {
  const std::int32_t o = m.o, stride = o + 1;
  // The order decides the result where chroma is halved: several positions then fall on one chroma
  // sample and the last visited stays. With the centre on row 100, rows 102 and 103 share chroma
  // row 51 in 4:2:0, and since ady falls, row 102 is written last.
  for (std::int32_t ady = o - 1; ady >= 1; --ady) {
    const std::int32_t k = static_cast<std::int32_t>(Beauty_IntSqrt64(std::uint64_t(o) * o - std::uint64_t(ady) * ady));
    for (std::int32_t dy : {-ady, ady})
      for (std::int32_t dx = -k; dx <= k; ++dx) {
        const std::int32_t i = ady * stride + std::abs(dx);
        // The maps hold negated distances from the centre, so left and upper positions take them
        // as they are, while right and lower ones flip the sign.
        visit(dx, dy, dx > 0 ? -m.mapX[i] : m.mapX[i], dy > 0 ? -m.mapY[i] : m.mapY[i]);
      }
  }
  for (std::int32_t dx = -o; dx < o; ++dx)
    if (dx != 0)
      visit(dx, 0, dx > 0 ? -m.mapX[dx] : m.mapX[-dx], 0);
}

// A copy of the square of rows x bytes at (byteX, row) of a plane.
std::uint8_t *copyBlock(FaceAllocator *allocator, const BeautyPlane &plane, std::int32_t byteX, std::int32_t row,
                        std::int32_t bytes, std::int32_t rows) {
  auto *block = static_cast<std::uint8_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::uint64_t(bytes), std::uint64_t(rows))));
  if (!block)
    return nullptr;
  for (std::int32_t r = 0; r < rows; ++r)
    std::memcpy(block + std::int64_t(r) * bytes, plane.data + std::int64_t(row + r) * plane.stride + byteX,
                std::size_t(bytes));
  return block;
}

std::uint8_t *at(const BeautyPlane &plane, std::int32_t x, std::int32_t y) {
  return plane.data + std::int64_t(y) * plane.stride + x;
}

bool planarFormat(BeautyPixelFormat f) {
  return f == BeautyFormat_Planar444 || f == BeautyFormat_Planar422 || f == BeautyFormat_Planar420;
}

} // namespace

std::int32_t Beauty_EyeEnlargeRadius(std::int32_t level) {
  return level >= 1 && level <= 255 ? kRadius[static_cast<std::size_t>(level - 1)] : 0;
}

std::int32_t Beauty_EyeDiscRadius(std::int32_t eyeRadius, std::int32_t level) {
  const std::uint32_t t = static_cast<std::uint32_t>(Beauty_EyeEnlargeRadius(level));
  const std::uint32_t r = static_cast<std::uint32_t>(std::max(eyeRadius, 0));
  // 40960 stands for one eye radius, so dividing by 20480 counts half pixels; the next steps round
  // to the nearest pixel, then raise odd radii to even. Radius 10 at level 255 gives 1227160 /
  // 20480 = 59, then 30, which stays; radius 7 at level 1 gives 14, then 7, then 8.
  return static_cast<std::int32_t>((((((std::uint64_t(r) * t) / 20480u) + 1) >> 1) + 1) & ~std::uint64_t(1));
}

// Both coordinates come out even: x becomes a multiple of 4 (102 gives 100, 103 gives 104), y is
// rounded down. As the disc radius is even too, so are the edges x - o and y - o, which the halved
// chroma blocks and the packed pixel pairs rely on.
void Beauty_EyeDiscCentre(const BeautyEyeDisc *eye, std::int32_t *x, std::int32_t *y) {
  *x = (eye->centreX + 1) & ~3;
  *y = eye->centreY & ~1;
}

FaceEngineStatus Beauty_EyeDiscMapsCompute(FaceAllocator *allocator, std::int32_t o, std::int32_t level,
                                           BeautyEyeDiscMaps *maps) {
  *maps = {o, nullptr, nullptr};
  const std::uint32_t bytes = Beauty_AllocSize(std::uint64_t(o + 1) * std::uint64_t(o + 1), sizeof(std::int32_t));
  maps->mapX = static_cast<std::int32_t *>(Beauty_Alloc(allocator, bytes));
  maps->mapY = static_cast<std::int32_t *>(Beauty_Alloc(allocator, bytes));
  if (!maps->mapX || !maps->mapY) {
    Beauty_EyeDiscMapsFree(allocator, maps);
    return FaceStatus_OutOfMemory;
  }
  std::memset(maps->mapX, 0, bytes);
  std::memset(maps->mapY, 0, bytes);
  // Levels 1 to 5 share row 0 and 251 to 255 row 50; the clamp keeps other levels inside the
  // table, as the level is not checked here.
  const std::int64_t *arc = kArc[std::clamp((level - 1) / 5, 0, 50)];
  const Wide ao = Wide(o) * arc[0], bo = Wide(o) * arc[1], co = Wide(o) * arc[2];
  for (std::int32_t ady = 0; ady < o; ++ady) {
    const std::int32_t k = static_cast<std::int32_t>(Beauty_IntSqrt64(std::uint64_t(o) * o - std::uint64_t(ady) * ady));
    // Starts at 1 on the axis because d is 0 at the centre and is divided by below.
    for (std::int32_t adx = ady == 0 ? 1 : 0; adx <= k; ++adx) {
      // Shifting by 24 under the root makes the distance Q12: adx 3 and ady 4 give 5 * 4096 =
      // 20480.
      const std::int64_t d = static_cast<std::int64_t>(
          Beauty_IntSqrt64((std::uint64_t(adx) * adx + std::uint64_t(ady) * ady) << 24));
      // The arc, scaled by o, turns the pixel's distance d into m, the distance from the centre at
      // which to sample. At level 255 a pixel halfway out samples at about 0.416 of the radius, so
      // the middle of the disc appears larger.
      const Wide e = Wide(d) - ao;
      const Wide X = Wide(isqrtWide(co * co - e * e));
      // Source radius less output radius, never outwards and never past the centre.
      const std::int64_t m = static_cast<std::int64_t>(std::clamp<Wide>(bo - X, 0, d));
      std::int32_t &ox = maps->mapX[ady * (o + 1) + adx], &oy = maps->mapY[ady * (o + 1) + adx];
      if (ady == 0) {
        ox = static_cast<std::int32_t>(-(adx * m * 4096) / d);
      } else if (adx == 0) {
        oy = static_cast<std::int32_t>(-(ady * m * 4096) / d);
      } else {
        const std::int64_t sc = std::min<std::int64_t>(m * 4096 / d, 4096);
        ox = static_cast<std::int32_t>(-adx * sc);
        oy = static_cast<std::int32_t>(-ady * sc);
      }
    }
  }
  return FaceStatus_Ok;
}

void Beauty_EyeDiscMapsFree(FaceAllocator *allocator, BeautyEyeDiscMaps *maps) {
  if (!maps)
    return;
  Beauty_Free(allocator, maps->mapX);
  Beauty_Free(allocator, maps->mapY);
  // Cleared so that a second call, which Beauty_EnlargeEyePlanar makes after a failed luma step,
  // does not get the old pointers.
  maps->mapX = maps->mapY = nullptr;
}

// On success the maps are the caller's to free, even when the disc radius is 0; a failed call
// leaves none of its own behind.
FaceEngineStatus Beauty_EnlargeEyeLuma(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                       std::int32_t level, BeautyEyeDiscMaps *maps) {
  if (!allocator || !image || !maps)
    return FaceStatus_BadArgument;
  if (!planarFormat(image->format) && image->format != BeautyFormat_SemiPlanar420)
    return FaceStatus_Unsupported;
  Disc disc;
  if (!discOf(image, eye, level, &disc))
    return FaceStatus_BadArgument;
  const FaceEngineStatus status = Beauty_EyeDiscMapsCompute(allocator, disc.o, level, maps);
  if (status != FaceStatus_Ok || disc.o == 0)
    return status;
  const std::int32_t o = disc.o, side = 2 * o + 1;
  // Samples must come from the picture as it was, since the disc is written in place and source
  // and target pixels overlap.
  std::uint8_t *block = copyBlock(allocator, image->planes[0], disc.x - o, disc.y - o, side, side);
  if (!block) {
    Beauty_EyeDiscMapsFree(allocator, maps);
    return FaceStatus_OutOfMemory;
  }
  const BeautyPlane &plane = image->planes[0];
  walkDisc(*maps, [&](std::int32_t dx, std::int32_t dy, std::int32_t ox, std::int32_t oy) {
    *at(plane, disc.x + dx, disc.y + dy) = Beauty_SampleEighth(block, side, o * 4096 + ox, o * 4096 + oy);
  });
  Beauty_Free(allocator, block);
  return FaceStatus_Ok;
}

// Passed maps must come from the same eye and level: walkDisc takes its range from them, while the
// block and centre are worked out here. Without maps it computes its own.
FaceEngineStatus Beauty_EnlargeEyeChromaPlane(std::int32_t plane, FaceAllocator *allocator, BeautyImage *image,
                                              const BeautyEyeDisc *eye, std::int32_t level,
                                              const BeautyEyeDiscMaps *maps) {
  if (!allocator || !image || (plane != 1 && plane != 2))
    return FaceStatus_BadArgument;
  if (!planarFormat(image->format))
    return FaceStatus_Unsupported;
  Disc disc;
  if (!discOf(image, eye, level, &disc))
    return FaceStatus_BadArgument;
  // Stays empty when the caller's maps are used, so the free at the end leaves those alone.
  BeautyEyeDiscMaps own{};
  if (!maps) {
    const FaceEngineStatus status = Beauty_EyeDiscMapsCompute(allocator, disc.o, level, &own);
    if (status != FaceStatus_Ok)
      return status;
    maps = &own;
  }
  const std::int32_t o = disc.o;
  // Chroma columns (and rows for 4:2:0) are halved: the block, the target and the sample position too.
  const bool halfX = image->format != BeautyFormat_Planar444, halfY = image->format == BeautyFormat_Planar420;
  // The even edges make the halves exact: a centre at 104 with o = 30 covers luma columns 74 to
  // 134 and chroma columns 37 to 67, which is o + 1 = 31.
  const std::int32_t bw = halfX ? o + 1 : 2 * o + 1, bh = halfY ? o + 1 : 2 * o + 1;
  const std::int32_t bx = halfX ? (disc.x - o) >> 1 : disc.x - o, by = halfY ? (disc.y - o) >> 1 : disc.y - o;
  const BeautyPlane &target = image->planes[plane];
  std::uint8_t *block = o == 0 ? nullptr : copyBlock(allocator, target, bx, by, bw, bh);
  FaceEngineStatus status = FaceStatus_Ok;
  if (o > 0 && !block) {
    status = FaceStatus_OutOfMemory;
  } else if (o > 0) {
    walkDisc(*maps, [&](std::int32_t dx, std::int32_t dy, std::int32_t ox, std::int32_t oy) {
      const std::int32_t x = disc.x + dx, y = disc.y + dy;
      const std::int32_t sx = o * 4096 + ox, sy = o * 4096 + oy;
      *at(target, halfX ? x >> 1 : x, halfY ? y >> 1 : y) =
          Beauty_SampleEighth(block, bw, halfX ? sx / 2 : sx, halfY ? sy / 2 : sy);
    });
  }
  Beauty_Free(allocator, block);
  Beauty_EyeDiscMapsFree(allocator, &own);
  return status;
}

FaceEngineStatus Beauty_EnlargeEyePlanar(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                         std::int32_t level) {
  if (!image || !planarFormat(image->format))
    return FaceStatus_Unsupported;
  BeautyEyeDiscMaps maps{};
  FaceEngineStatus status = Beauty_EnlargeEyeLuma(allocator, image, eye, level, &maps);
  if (status == FaceStatus_Ok && maps.o > 0)
    status = Beauty_EnlargeEyeChromaPlane(1, allocator, image, eye, level, &maps);
  if (status == FaceStatus_Ok && maps.o > 0)
    status = Beauty_EnlargeEyeChromaPlane(2, allocator, image, eye, level, &maps);
  Beauty_EyeDiscMapsFree(allocator, &maps);
  return status;
}

FaceEngineStatus Beauty_EnlargeEyeSemiPlanar(FaceAllocator *allocator, BeautyImage *image,
                                             const BeautyEyeDisc *eye, std::int32_t level) {
  if (!image || image->format != BeautyFormat_SemiPlanar420)
    return FaceStatus_Unsupported;
  Disc disc;
  // Unlike in the planar and packed calls, a disc of radius 0 is an error here.
  if (!discOf(image, eye, level, &disc) || disc.o == 0)
    return FaceStatus_BadArgument;
  BeautyEyeDiscMaps maps{};
  FaceEngineStatus status = Beauty_EnlargeEyeLuma(allocator, image, eye, level, &maps);
  if (status != FaceStatus_Ok)
    return status;
  // The block holds o + 1 chroma pairs of two bytes. A halved column times two is the column
  // again, so it starts at byte disc.x - o: 74, pair 37, for a centre at 104 with o = 30.
  const std::int32_t o = disc.o, bytes = 2 * (o + 1);
  const BeautyPlane &pairs = image->planes[1];
  std::uint8_t *block = copyBlock(allocator, pairs, disc.x - o, (disc.y - o) >> 1, bytes, o + 1);
  if (!block) {
    status = FaceStatus_OutOfMemory;
  } else {
    walkDisc(maps, [&](std::int32_t dx, std::int32_t dy, std::int32_t ox, std::int32_t oy) {
      Beauty_SampleEighthPair(block, bytes, o * 4096 + ox, o * 4096 + oy,
                              at(pairs, (disc.x + dx) & ~1, (disc.y + dy) >> 1));
    });
  }
  Beauty_Free(allocator, block);
  Beauty_EyeDiscMapsFree(allocator, &maps);
  return status;
}

FaceEngineStatus Beauty_EnlargeEyePacked(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                         std::int32_t level) {
  if (!allocator || !image || (image->format != BeautyFormat_YCbYCr && image->format != BeautyFormat_CbYCrY))
    return FaceStatus_BadArgument;
  Disc disc;
  if (!discOf(image, eye, level, &disc))
    return FaceStatus_BadArgument;
  if (disc.o == 0)
    return FaceStatus_Ok;
  BeautyEyeDiscMaps maps{};
  FaceEngineStatus status = Beauty_EyeDiscMapsCompute(allocator, disc.o, level, &maps);
  if (status != FaceStatus_Ok)
    return status;
  // One column more than the disc: its last column, disc.x + o, is even and opens a pair, which
  // the extra column completes.
  const std::int32_t o = disc.o, bytes = 2 * (2 * o + 2);
  const BeautyPlane &plane = image->planes[0];
  std::uint8_t *block = copyBlock(allocator, plane, 2 * (disc.x - o), disc.y - o, bytes, 2 * o + 1);
  const bool yuyv = image->format == BeautyFormat_YCbYCr;
  if (!block) {
    status = FaceStatus_OutOfMemory;
  } else {
    walkDisc(maps, [&](std::int32_t dx, std::int32_t dy, std::int32_t ox, std::int32_t oy) {
      const std::int32_t x = disc.x + dx, parity = x & 1;
      std::uint8_t out[2];
      (yuyv ? Beauty_SampleEighthYUYV : Beauty_SampleEighthUYVY)(block, bytes, o * 4096 + ox, o * 4096 + oy, parity,
                                                                 out);
      std::uint8_t *row = at(plane, 0, disc.y + dy);
      // Each pixel writes its luma and one of the pair's two chroma bytes, picked by parity. In
      // YCbYCr, pixel 4 writes bytes 8 and 9 and pixel 5 bytes 10 and 11; in CbYCrY, pixel 5
      // writes luma to 11 and chroma to 10.
      row[2 * x + (yuyv ? 0 : 1)] = out[0];
      row[4 * (x >> 1) + (yuyv ? 1 : 0) + 2 * parity] = out[1];
    });
  }
  Beauty_Free(allocator, block);
  Beauty_EyeDiscMapsFree(allocator, &maps);
  return status;
}

// Returns 1 and fills two discs and the width only when both eyes were found and the face width is
// positive; otherwise returns 0 and leaves the outputs as they were. The record must be the start
// of a BeautyFaceAnalysis, as it is read through a cast.
std::int32_t Beauty_CachedEyeDiscs(const BeautyFaceCacheRecord *record, BeautyEyeDisc *discs,
                                   std::int32_t *referenceWidth) {
  if (!record || !discs || !referenceWidth)
    return 0;
  const auto *entry = reinterpret_cast<const BeautyFaceAnalysis *>(record);
  if (entry->eyesFound != 1 || entry->eyes[0].found == 0 || entry->eyes[1].found == 0 || entry->eyeFaceWidth <= 0)
    return 0;
  for (int i = 0; i < 2; ++i)
    discs[i] = {entry->eyes[i].centreX, entry->eyes[i].centreY, entry->eyes[i].radius};
  *referenceWidth = entry->eyeFaceWidth;
  return 1;
}
