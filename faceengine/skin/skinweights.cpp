/*
 * Decides, for each processing point of a crop, how strongly its luma is pulled and towards which
 * local mean. Luma sampled from the bound image goes into running sums kept in a ring of 64 rows,
 * so the mean and variance of a box cost a few lookups whatever its size. A flat neighbourhood
 * gets the full weight and a busy one less, and where the weight drops, statistics along an edge
 * may replace those across it. The skin mask, the pixel's colour and the eye boxes then lower the
 * weight. Points too near the crop's border are filled last, outward from computed neighbours.
 */
#include "faceengine/skin/skinweights.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/mathtables.h"
#include "faceengine/skin/facecolourmodel.h"

namespace {

// A format listed here must keep its luma in plane 0 at a fixed byte of each pixel: the sampler
// reads offset 1 for CbYCrY and offset 0 for the others.
bool hasWeightRule(BeautyPixelFormat f) {
  switch (f) {
  case BeautyFormat_Packed3:
  case BeautyFormat_Planar444:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
    return true;
  default:
    return false;
  }
}

// Running two-dimensional sums of the sampled luma and of its squares over the crop rows read so far;
// crop row k lives in ring row k mod 64, column c holds the sum over columns 0..c.
struct IntegralRing {
  std::uint32_t *sum = nullptr;
  std::uint32_t *square = nullptr;
  std::uint32_t width = 0;
  // A negative index stands for the empty sum before the first row or column. Rows more than 63
  // behind the newest are overwritten, so only recent ones may be asked for.
  std::uint32_t at(const std::uint32_t *t, std::int32_t row, std::int32_t column) const {
    return row < 0 || column < 0 ? 0 : t[std::size_t(row & 63) * width + std::size_t(column)];
  }
  // Sum over rows (a0, a1] and columns (b0, b1].
  std::uint32_t box(const std::uint32_t *t, std::int32_t a0, std::int32_t a1, std::int32_t b0,
                    std::int32_t b1) const {
    // The running totals can pass 32 bits: just over 66,000 samples of 255 squared are enough.
    // Unsigned wrap-around cancels in these differences as long as the box's own sum fits, and a
    // 16 x 16 box reaches at most 16,646,400.
    return at(t, a1, b1) - at(t, a0, b1) - at(t, a1, b0) + at(t, a0, b0);
  }
};

// Sum of the luma samples (s) and of their squares (q) over the same box; together they give its
// mean and variance.
struct Box {
  std::uint32_t s, q;
};

} // namespace

// Takes a variance and approximates its square root: 400 gives 7 + 12 = 19, 2500 gives 24 + 25 =
// 49 and 10000 gives 48 + 49 = 97.
std::uint32_t Beauty_SkinDeviationRoot(std::uint32_t v) {
  if (v < 256)
    return (std::uint32_t(Beauty_RootTable[v]) + 8) >> 4;
  if (v < 1024)
    return ((5 * v) >> 8) + 12;
  if (v < 6000)
    return ((5 * v) >> 9) + 25;
  return ((5 * v) >> 10) + 49;
}

FaceEngineStatus Beauty_SkinWeightAndTarget(BeautyLibrary *library, BeautyImage *weightMask,
                                            const BeautyRect *cropRect, const BeautyFaceWork *record,
                                            bool large) {
  const BeautyImage &bound = library->bound.region.image;
  if (!hasWeightRule(bound.format))
    return FaceStatus_BadArgument;
  BeautySkinState &skin = library->skin;
  const std::int32_t x0 = std::max(cropRect->x, 0) & ~1, y0 = std::max(cropRect->y, 0);
  const std::int32_t w = std::min(cropRect->width, std::int32_t(bound.width) - x0) & ~1;
  const std::int32_t h = std::min(cropRect->height, std::int32_t(bound.height) - y0);
  // An empty crop counts as success and leaves both output images untouched.
  if (w <= 0 || h <= 0)
    return FaceStatus_Ok;
  const std::uint64_t rx = skin.processToImageX, ry = skin.processToImageY;
  const std::int32_t bpp = Beauty_BytesPerPixel(bound.format);
  const std::int32_t lumaOffset = bound.format == BeautyFormat_CbYCrY ? 1 : 0;
  const std::uint64_t c0 = ((std::uint64_t(x0) * rx + 512) >> 10) & ~std::uint64_t(1);
  const std::uint64_t r0 = (std::uint64_t(y0) * ry) >> 10;
  // The scales are image pixels per processing point times 1024. At 2560, column 3 of a crop
  // starting at 0 reads image column 7680 >> 10 = 7; the clamps keep rounding from running past
  // the last row or column.
  auto sampleLuma = [&](std::int32_t r, std::int32_t c) -> std::uint32_t {
    const std::uint64_t row = std::min<std::uint64_t>(r0 + ((std::uint64_t(r) * ry) >> 10), bound.height - 1);
    const std::uint64_t col = std::min<std::uint64_t>(c0 + ((std::uint64_t(c) * rx) >> 10), bound.width - 1);
    return bound.planes[0].data[row * std::uint64_t(bound.planes[0].stride) + col * std::uint64_t(bpp) +
                                std::uint64_t(lumaOffset)];
  };

  IntegralRing ring;
  ring.width = std::uint32_t(w);
  const std::uint32_t bytes = Beauty_AllocSize(std::uint64_t(64) * std::uint64_t(w), sizeof(std::uint32_t));
  ring.sum = static_cast<std::uint32_t *>(Beauty_Alloc(library->allocator, bytes));
  ring.square = ring.sum ? static_cast<std::uint32_t *>(Beauty_Alloc(library->allocator, bytes)) : nullptr;
  if (!ring.square) {
    Beauty_Free(library->allocator, ring.sum);
    return FaceStatus_OutOfMemory;
  }
  std::int32_t filled = 0;
  // Rows must be filled in order, because each adds its own left-to-right sum to the row above it,
  // read back from the ring.
  auto fillRow = [&](std::int32_t k) {
    std::uint32_t *s = ring.sum + std::size_t(k & 63) * std::size_t(w);
    std::uint32_t *q = ring.square + std::size_t(k & 63) * std::size_t(w);
    const std::uint32_t *sa = k > 0 ? ring.sum + std::size_t((k - 1) & 63) * std::size_t(w) : nullptr;
    const std::uint32_t *qa = k > 0 ? ring.square + std::size_t((k - 1) & 63) * std::size_t(w) : nullptr;
    std::uint32_t rs = 0, rq = 0;
    for (std::int32_t c = 0; c < w; ++c) {
      const std::uint32_t v = sampleLuma(k, c);
      rs += v;
      rq += v * v;
      s[c] = rs + (sa ? sa[c] : 0);
      q[c] = rq + (qa ? qa[c] : 0);
    }
  };

  const BeautyImage &mask = skin.skinMask;
  const std::uint64_t mw = std::uint64_t(mask.width) * 1024 / std::max<std::uint32_t>(skin.processWidth, 1);
  const std::uint64_t mh = std::uint64_t(mask.height) * 1024 / std::max<std::uint32_t>(skin.processHeight, 1);
  auto maskAt = [&](std::int32_t px, std::int32_t py, bool rounded) -> std::uint8_t {
    const std::uint64_t add = rounded ? 512 : 0;
    const std::uint64_t mx = std::min<std::uint64_t>((std::uint64_t(px) * mw + add) >> 10, mask.width - 1);
    const std::uint64_t my = std::min<std::uint64_t>((std::uint64_t(py) * mh + add) >> 10, mask.height - 1);
    // Rows are addressed by the mask's width, not its stride, so the mask has to be packed without
    // padding.
    return mask.planes[0].data[my * mask.width + mx];
  };

  const std::int32_t strength = skin.strength;
  // Strength / 128, rounded: the deviation up to which a point gets the full 128. With strength
  // 1280 it is 10, so deviation 10 gives 128, 11 gives 116 and 20 gives 64. For a strength of zero
  // or more, a zero deviation takes the full weight and never becomes a divisor.
  const std::int32_t t0 = ((strength >> 6) + 1) >> 1;
  const std::int32_t type = library->config.smoothType;
  const bool eyes = record && (record->face.eyeBox1.width != 0 || record->face.eyeBox2.width != 0);
  const BeautyRect *boxes[3] = {record ? &record->face.eyeBox1 : nullptr,
                                record ? &record->face.eyeBox2 : nullptr,
                                record ? &record->face.thirdBox : nullptr};
  std::uint8_t *weights = weightMask->planes[0].data;
  const std::size_t ws = std::size_t(weightMask->planes[0].stride);
  std::uint8_t *targets = skin.targetImage.planes[0].data;
  const std::size_t ts = std::size_t(skin.targetImage.planes[0].stride);
  const std::int32_t e = large ? 8 : 4, f = e / 2;
  const std::uint32_t records = std::uint32_t(std::max(library->workCount, 1));
  const std::uint32_t progressRows = std::max<std::uint32_t>(std::uint32_t((std::uint64_t(h) * ry) >> 10), 1);

  for (std::int32_t r = 0; r < h; ++r) {
    // The boxes around row r need ring rows r - 8 to r + 8, which is 17 of the 64.
    while (filled < h && filled <= r + 8)
      fillRow(filled++);
    // Only points whose 16 x 16 box fits in the crop are computed, even when the smaller boxes are
    // used; the border copies below rely on these same limits.
    for (std::int32_t c = 9; r > 8 && r < h - 8 && c <= w - 9; ++c) {
      auto sq = [&](std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1) {
        return Box{ring.box(ring.sum, a0, a1, b0, b1), ring.box(ring.square, a0, a1, b0, b1)};
      };
      std::uint32_t target, sigma;
      if (large) {
        const Box b = sq(r - 8, r + 8, c - 8, c + 8);
        target = b.s >> 8;
        // The variance is (q - s * s / 256) / 256, with s split into 16a + b so that s * s / 256
        // becomes a * a + a * b / 8. For s = 1000, a = 62 and b = 8 give 3844 + 62 = 3906. The
        // smaller boxes split by 8, 4 and 2 bits' worth in the same way.
        sigma =
            Beauty_SkinDeviationRoot((b.q - (((b.s & 15) * (b.s >> 4)) >> 3) - (b.s >> 4) * (b.s >> 4)) >> 8);
      } else {
        const Box b = sq(r - 4, r + 4, c - 4, c + 4);
        target = b.s >> 6;
        const std::uint32_t v = (b.q - (((b.s & 7) * (b.s >> 3)) >> 2) - (b.s >> 3) * (b.s >> 3)) >> 6;
        // Where the 8 x 8 box varies more than this, the inner 4 x 4 box is averaged in, so the
        // nearest samples count for more in both target and deviation.
        if (v <= 1024) {
          sigma = Beauty_SkinDeviationRoot(v);
        } else {
          const Box b4 = sq(r - 2, r + 2, c - 2, c + 2);
          const std::uint32_t dev4 =
              (b4.q - (((b4.s & 3) * (b4.s >> 2)) >> 1) - (b4.s >> 2) * (b4.s >> 2)) >> 4;
          target = (target + (b4.s >> 4)) / 2;
          sigma = Beauty_SkinDeviationRoot((v + dev4) / 2);
        }
      }
      const std::int32_t px = x0 + c, py = y0 + r;
      const std::uint8_t mv = maskAt(px, py, true);
      std::int32_t weight = 0;
      if (mv != 0) {
        BeautySkinSample pixel{};
        const std::uint64_t bx =
            std::min<std::uint64_t>((std::uint64_t(px) * rx + 512) >> 10, bound.width - 1);
        const std::uint64_t by =
            std::min<std::uint64_t>((std::uint64_t(py) * ry + 512) >> 10, bound.height - 1);
        Beauty_SampleWorkingPixel(&bound, std::uint32_t(bx), std::uint32_t(by), &pixel);
        const std::int32_t cb = pixel.cb, cr = pixel.cr;
        // Doubtful skin: a mask value of 1, a chroma beyond either boundary line or the fixed
        // limits, or a luma under 40. Such a point is still smoothed, at half weight.
        const bool weak = mv == 1 || skin.boundary1 >= cr * 65536 + cb * 10656 - 9752818 ||
                          cb * 82831 + skin.boundary2 >= cr * 65536 || (cb >= 104 && cb <= 152 && cr > 168) ||
                          cb < 90 || pixel.y < 40;
        if (std::int32_t(sigma) <= t0) {
          weight = 128;
        } else {
          weight = strength / std::int32_t(sigma);
          if (weight >= 1 && weight <= 82) {
            const std::int32_t shift = large ? 6 : 4;
            // Two boxes of equal size on opposite sides of the point: above and below, left and
            // right, and the two diagonals. Each holds 64 samples when large and 16 otherwise,
            // which is what the shift divides by.
            const Box pairs[4][2] = {
                {sq(r - e, r, c - f, c + f), sq(r, r + e, c - f, c + f)},
                {sq(r - f, r + f, c - e, c), sq(r - f, r + f, c, c + e)},
                {sq(r - e, r, c - e, c), sq(r, r + e, c, c + e)},
                {sq(r, r + e, c - e, c), sq(r - e, r, c, c + e)},
            };
            auto difference = [&](int k) {
              return std::uint32_t(std::abs(std::int64_t(pairs[k][0].s) - std::int64_t(pairs[k][1].s))) >>
                     shift;
            };
            int chosen = 0;
            // The pair whose means differ least lies along an edge rather than across it. On a tie
            // left and right beats above and below, while a diagonal has to be strictly better.
            if (difference(1) <= difference(chosen))
              chosen = 1;
            if (difference(2) < difference(chosen))
              chosen = 2;
            if (difference(3) < difference(chosen))
              chosen = 3;
            std::uint32_t m[2], dev[2];
            for (int k = 0; k < 2; ++k) {
              const Box &b = pairs[chosen][k];
              m[k] = b.s >> shift;
              dev[k] = large ? (b.q - (b.s >> 3) * (b.s >> 3) - (((b.s & 7) * (b.s >> 3)) >> 2)) >> 6
                             : (b.q - (b.s >> 2) * (b.s >> 2) - (((b.s & 3) * (b.s >> 2)) >> 1)) >> 4;
            }
            const std::int64_t dm = std::int64_t(m[0]) - std::int64_t(m[1]);
            // Variance of both boxes taken together: the mean of their variances plus the square
            // of half the distance between their means. Variances 100 and 140 with means 90 and
            // 110 give 120 + 400 / 4 = 220.
            const std::uint32_t sigma2 =
                Beauty_SkinDeviationRoot(std::uint32_t((dev[0] + dev[1]) / 2 + std::uint64_t(dm * dm) / 4));
            // The pair is used only if it is calmer than the full box; otherwise the earlier
            // target and weight stand.
            if (sigma2 < sigma) {
              target = (m[0] + m[1]) / 2;
              weight = std::int32_t(sigma2) > t0 ? strength / std::int32_t(sigma2) : 128;
            }
          }
        }
        // The reductions exclude each other, so a doubtful point is not lowered again for the
        // type. A weight of 100 becomes 50 when doubtful, 88 for type 1 and 75 for type 3.
        if (weak)
          weight /= 2;
        else if (type == 1)
          weight -= weight / 8;
        else if (type == 3)
          weight -= weight / 4;
        // The third box counts only when an eye box is present. The cut is an eighth, capped at 13
        // inside a box and 6 in the margin around it: 128 drops to 115 or 122, while 40 drops to
        // 35 in both.
        if (eyes) {
          bool near = false, inside = false;
          for (const BeautyRect *b : boxes) {
            if (b->width == 0)
              continue;
            near = near || (px >= b->x - 3 && px < b->x + b->width + 6 && py >= b->y - 3 &&
                            py < b->y + b->height + 6);
            inside = inside || (px >= b->x && px < b->x + b->width && py >= b->y && py < b->y + b->height);
          }
          if (near)
            weight -= std::min(weight / 8, inside ? 13 : 6);
        }
      }
      weights[std::size_t(r) * ws + std::size_t(c)] = std::uint8_t(weight);
      targets[std::size_t(r) * ts + std::size_t(c)] = std::uint8_t(target);
    }
    // A non-zero answer cancels the work; rows already written stay in the outputs, and the ring
    // has to be released on this way out too.
    if (library->progress &&
        library->progress(library->progressContext, 1,
                          std::int32_t(std::uint32_t(r) * 90 / (progressRows * records))) != 0) {
      Beauty_Free(library->allocator, ring.square);
      Beauty_Free(library->allocator, ring.sum);
      return FaceStatus_Cancelled;
    }
  }
  Beauty_Free(library->allocator, ring.square);
  Beauty_Free(library->allocator, ring.sum);

  // Borders copy their filled neighbour, a little weaker, where the mask is skin.
  auto copyFrom = [&](std::int32_t r, std::int32_t c, std::int32_t nr, std::int32_t nc, bool atPoint) {
    if (nr < 0 || nr >= h || nc < 0 || nc >= w)
      return;
    const std::uint8_t n = weights[std::size_t(nr) * ws + std::size_t(nc)];
    const std::uint8_t mv = atPoint ? maskAt(x0 + c, y0 + r, false) : maskAt(x0 + nc, y0 + nr, false);
    // Each step outward loses a sixteenth, so 128 fades to 120, 113, 106. A zero from a non-skin
    // point carries on to the points beyond it, while the target is copied unchanged.
    weights[std::size_t(r) * ws + std::size_t(c)] = mv ? std::uint8_t(n - n / 16) : 0;
    targets[std::size_t(r) * ts + std::size_t(c)] = targets[std::size_t(nr) * ts + std::size_t(nc)];
  };
  // Copies run away from the computed area, as each one reads the point filled just before it.
  // Rows come first, so that the side columns below find the top and bottom rows filled and can
  // complete the corners.
  for (std::int32_t r = std::max(h - 8, 0); r < h; ++r)
    for (std::int32_t c = 9; c <= w - 9; ++c)
      copyFrom(r, c, r - 1, c, false);
  for (std::int32_t r = std::min(8, h - 1); r >= 0; --r)
    for (std::int32_t c = 9; c <= w - 9; ++c)
      copyFrom(r, c, r + 1, c, true);
  for (std::int32_t r = 0; r < h; ++r) {
    for (std::int32_t c = std::max(w - 8, 0); c < w; ++c)
      copyFrom(r, c, r, c - 1, false);
    for (std::int32_t c = std::min(8, w - 1); c >= 0; --c)
      copyFrom(r, c, r, c + 1, true);
  }
  return FaceStatus_Ok;
}
