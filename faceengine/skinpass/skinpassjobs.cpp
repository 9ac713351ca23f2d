/*
 * Applies a mask-weighted tone correction and a colour gain to YCbCr images in place, one strip of
 * rows per job, and works out the mask size, face region and strip bounds that go with it. For
 * each row a job expands the low-resolution mask to one value per pixel, then takes each pixel
 * through RGB and back. Pixels sharing a chroma sample are all corrected from its incoming value,
 * and one of them writes the new one. Strip bounds must therefore not split a chroma block.
 */
#include "faceengine/skinpass/skinpassjobs.h"

#include <algorithm>

#include "faceengine/kit/fixedpoint.h"

namespace {

inline int clamp255(std::int64_t v) {
  return int(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The sum carries 16 fraction bits; callers shift it back before clamping.
inline std::int64_t lumaSum(std::int64_t r, std::int64_t g, std::int64_t b) {
  return 19654 * r + 38470 * g + 7471 * b;
}

struct PixelOut {
  std::uint8_t y, cb, cr;
};

// One pixel through tone and, when it writes chroma, colour.
PixelOut correctPixel(const SkinPassJob &job, int y, int cb, int cr, int m, bool withChroma) {
  const std::int64_t luma = 65536 * std::int64_t(y);
  int c[3] = {
      clamp255(Beauty_RoundShift(luma + 91881 * std::int64_t(cr - 128), 16)),
      clamp255(Beauty_RoundShift(luma - 22554 * std::int64_t(cb - 128) - 46802 * std::int64_t(cr - 128), 16)),
      clamp255(Beauty_RoundShift(luma + 116130 * std::int64_t(cb - 128), 16))};
  const int a = job.tone;
  for (int &v : c) {
    // base holds the curve scaled by 256 and diff its change per mask step, so the mask chooses a
    // point between two curves.
    const int lut = (m * job.diff[v] + job.base[v]) >> 8;
    // tone is a blend weight where 0 keeps v and 256 takes lut: v = 100, lut = 120, a = 128 gives
    // 110. With weights and lut values in range, v stays a byte, which the index s below depends
    // on.
    v = (256 * v + a * (lut - v)) >> 8;
  }
  const int yt = clamp255(Beauty_RoundShift(lumaSum(c[0], c[1], c[2]), 16));
  // Callers may use just y from this result; the two zeros are not chroma.
  if (!withChroma)
    return {std::uint8_t(yt), 0, 0};
  // s runs from 0 to 765, so each gain table needs 766 entries.
  const int s = c[0] + c[1] + c[2];
  const std::int32_t *gains[3] = {job.gainR, job.gainG, job.gainB};
  const int k = job.colour;
  std::int64_t d[3];
  for (int i = 0; i < 3; ++i)
    d[i] =
        (256 * std::int64_t(c[i]) + k * (Beauty_RoundShift(std::int64_t(c[i]) * gains[i][s], 10) - c[i])) >>
        8;
  const int yc = clamp255(Beauty_RoundShift(lumaSum(d[0], d[1], d[2]), 16));
  int outY = 0;
  if (yc != 0) {
    // Scales the gained colour back to the luma the tone step produced, so the gains change hue
    // and not brightness: yt = 120 and yc = 100 give f = 1228, about 1.2. A yc of 0 skips the
    // division and leaves outY at 0.
    const std::int64_t f = std::int64_t(yt) * 1024 / yc;
    for (std::int64_t &v : d)
      v = Beauty_RoundShift(v * f, 10);
    outY = clamp255(Beauty_RoundShift(lumaSum(d[0], d[1], d[2]), 16));
  }
  // The weights in each chroma row cancel (11059 + 21709 = 32768), so equal components give
  // exactly 128.
  const int outCb = clamp255(Beauty_RoundShift(32768 * d[2] - 11059 * d[0] - 21709 * d[1], 16) + 128);
  const int outCr = clamp255(Beauty_RoundShift(32768 * d[0] - 27439 * d[1] - 5329 * d[2], 16) + 128);
  return {std::uint8_t(outY), std::uint8_t(outCb), std::uint8_t(outCr)};
}

// Mask values of one image row: blocks of b pixels interpolated between mask samples, the
// samples past the mask's last column or row repeating it.
class MaskRows {
public:
  explicit MaskRows(const SkinPassJob &job) : job_(job) {
    const BeautyImage &mask = *job.mask;
    const std::uint32_t w = job.image->width;
    // The image-to-mask ratio in 1/1024 steps. Below 1.5 the shift stays 0 and samples are used
    // one to one; otherwise the block is the smallest power of two not below the rounded ratio. A
    // 4000-wide image with a 1000-wide mask gives 4096, wanted 4, shift 2. The mask width must not
    // be 0.
    const std::uint64_t r = std::uint64_t(w) * 1024 / mask.width;
    if (r >= 1536) {
      const std::uint64_t wanted = std::max<std::uint64_t>(2, (r + 512) / 1024);
      while ((std::uint64_t(1) << shift_) < wanted)
        ++shift_;
    }
  }

  // Writes one byte per image pixel, so out must hold the image's width.
  void fill(std::int32_t row, std::uint8_t *out) const {
    const BeautyImage &mask = *job_.mask;
    const std::int32_t mw = std::int32_t(mask.width), mh = std::int32_t(mask.height);
    const std::int32_t w = std::int32_t(job_.image->width);
    auto at = [&](std::int32_t x, std::int32_t y) -> int {
      x = std::min(x, mw - 1);
      y = std::min(y, mh - 1);
      return mask.planes[0].data[std::int64_t(y) * mask.planes[0].stride + x];
    };
    if (shift_ == 0) {
      const std::int32_t first = job_.firstRow;
      // The strip's first row is scaled into the mask and later rows step one for one; with equal
      // heights this is simply the image row.
      const std::int32_t my =
          std::int32_t(std::int64_t(first) * mh / std::int32_t(job_.image->height)) + (row - first);
      for (std::int32_t x = 0; x < w; ++x)
        out[x] = std::uint8_t(at(x, my));
      return;
    }
    const std::int32_t b = 1 << shift_;
    const std::int32_t by = row >> shift_, dy = row & (b - 1);
    for (std::int32_t bx = 0; bx * b < w; ++bx) {
      const int m00 = at(bx, by);
      const int m10 = bx + 1 < mw ? at(bx + 1, by) : m00;
      const int m01 = by + 1 < mh ? at(bx, by + 1) : m00;
      // When a neighbour is missing, the corner repeats the one that exists, so the value stays
      // flat in that direction.
      const int m11 = bx + 1 < mw && by + 1 < mh ? at(bx + 1, by + 1) : (bx + 1 < mw ? m10 : m01);
      const std::int32_t end = std::min(w - bx * b, b);
      // Bilinear weights add up to b * b, which the shift divides out. With b = 4, dx = 2, dy = 0,
      // m00 = 0 and m10 = 200 the sum is 1600, and 1600 >> 4 = 100.
      for (std::int32_t dx = 0; dx < end; ++dx)
        out[bx * b + dx] = std::uint8_t(
            (b * b * m00 + dx * b * (m10 - m00) + dy * b * (m01 - m00) + dx * dy * (m11 - m01 - m10 + m00)) >>
            (2 * shift_));
    }
  }

private:
  const SkinPassJob &job_;
  int shift_ = 0;
};

// Samples of one row: luma, and where its chroma lies.
struct RowView {
  std::uint8_t *luma;
  std::uint8_t *cb;
  std::uint8_t *cr;
  // Bytes from one chroma sample to the next.
  int chromaStep;
  // Pixels per chroma sample across.
  int chromaAcross;
};

void planarRow(const SkinPassJob &job, const RowView &v, const std::uint8_t *mask, bool writeChroma) {
  const std::int32_t w = std::int32_t(job.image->width);
  const int across = v.chromaAcross;
  for (std::int32_t x = 0; x < w; x += across) {
    std::uint8_t *cb = v.cb + std::int64_t(x / across) * v.chromaStep;
    std::uint8_t *cr = v.cr + std::int64_t(x / across) * v.chromaStep;
    // Read before any write, because both pixels of a pair must start from the same incoming
    // chroma.
    const int inCb = *cb, inCr = *cr;
    // The second of a pair takes the pair's incoming chroma; a lone last pixel writes it.
    if (across == 2 && x + 1 < w)
      v.luma[x + 1] = correctPixel(job, v.luma[x + 1], inCb, inCr, mask[x + 1], false).y;
    const PixelOut p = correctPixel(job, v.luma[x], inCb, inCr, mask[x], writeChroma);
    v.luma[x] = p.y;
    // On a 4:2:0 row that does not write, the chroma stays as it came for the next row of the
    // block.
    if (writeChroma) {
      *cb = p.cb;
      *cr = p.cr;
    }
  }
}

} // namespace

void Beauty_SkinPassJobPlanar(void *argument) {
  SkinPassJob &job = *static_cast<SkinPassJob *>(argument);
  BeautyImage &im = *job.image;
  const BeautyPixelFormat format = im.format;
  if (format != BeautyFormat_Planar444 && format != BeautyFormat_Planar422 &&
      format != BeautyFormat_SemiPlanar420 && format != BeautyFormat_Planar420) {
    job.result = FaceStatus_UnsupportedFormat;
    return;
  }
  const bool sub420 = Beauty_FormatFamily(format) == 3;
  MaskRows masks(job);
  std::uint8_t *maskRow = job.maskRow;
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    // Rows 2n and 2n + 1 share a chroma row that the odd one overwrites, so both must be in the
    // same strip, even row first.
    const std::int32_t cy = sub420 ? y / 2 : y;
    RowView v = {};
    v.luma = im.planes[0].data + std::int64_t(im.planes[0].stride) * y;
    if (format == BeautyFormat_SemiPlanar420) {
      v.cb = im.planes[1].data + std::int64_t(im.planes[1].stride) * cy;
      v.cr = v.cb + 1;
      v.chromaStep = 2;
    } else {
      v.cb = im.planes[1].data + std::int64_t(im.planes[1].stride) * cy;
      v.cr = im.planes[2].data + std::int64_t(im.planes[2].stride) * cy;
      v.chromaStep = 1;
    }
    v.chromaAcross = format == BeautyFormat_Planar444 ? 1 : 2;
    // 4:2:0: the odd row of a block writes its chroma, or the even row when it is the image's last.
    const bool writeChroma = !sub420 || (y & 1) || y + 1 == std::int32_t(im.height);
    masks.fill(y, maskRow);
    planarRow(job, v, maskRow, writeChroma);
  }
  job.result = FaceStatus_Ok;
}

void Beauty_SkinPassJobPacked(void *argument) {
  SkinPassJob &job = *static_cast<SkinPassJob *>(argument);
  BeautyImage &im = *job.image;
  if (im.format != BeautyFormat_YCbYCr && im.format != BeautyFormat_CbYCrY) {
    job.result = FaceStatus_UnsupportedFormat;
    return;
  }
  const bool lumaFirst = im.format == BeautyFormat_YCbYCr;
  const int y0 = lumaFirst ? 0 : 1, y1 = lumaFirst ? 2 : 3, cbAt = lumaFirst ? 1 : 0,
            crAt = lumaFirst ? 3 : 2;
  MaskRows masks(job);
  std::uint8_t *maskRow = job.maskRow;
  const std::int32_t w = std::int32_t(im.width);
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    std::uint8_t *row = im.planes[0].data + std::int64_t(im.planes[0].stride) * y;
    masks.fill(y, maskRow);
    for (std::int32_t x = 0; x < w; x += 2) {
      // x is even, so 2 * x is the start of a four-byte pair. A lone last pixel still reads and
      // writes both chroma bytes, so the row must hold the full pair.
      std::uint8_t *pair = row + 2 * std::int64_t(x);
      const int cb = pair[cbAt], cr = pair[crAt];
      if (x + 1 < w)
        pair[y1] = correctPixel(job, pair[y1], cb, cr, maskRow[x + 1], false).y;
      const PixelOut p = correctPixel(job, pair[y0], cb, cr, maskRow[x], true);
      pair[y0] = p.y;
      pair[cbAt] = p.cb;
      pair[crAt] = p.cr;
    }
  }
  job.result = FaceStatus_Ok;
}

void Beauty_SkinMaskGeometry(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format,
                             std::uint32_t *scale, std::uint32_t *maskWidth, std::uint32_t *maskHeight) {
  const std::uint64_t longest = std::max(width, height);
  const std::uint64_t k0 = ((longest * 1024 / 640) + 512) / 1024;
  std::uint32_t s = 1;
  if (k0 > 1) {
    std::uint64_t p = 1;
    while (p * 2 <= k0)
      p *= 2;
    // Takes the nearer power of two, the lower on a tie: a longest side of 4000 gives k0 = 6,
    // midway between 4 and 8, so s = 4.
    s = std::uint32_t(k0 - p <= 2 * p - k0 ? p : 2 * p);
  }
  // Division truncates, then odd sizes go up by one where chroma is shared.
  std::uint32_t wm = width / s, hm = height / s;
  const unsigned family = Beauty_FormatFamily(format);
  if (family == 2 || family == 3)
    wm += wm & 1;
  if (family == 3)
    hm += hm & 1;
  *scale = s;
  *maskWidth = std::max<std::uint32_t>(wm, 1);
  *maskHeight = std::max<std::uint32_t>(hm, 1);
}

BeautyRect Beauty_SkinMaskRegion(const BeautyRect &face, std::uint32_t scale, std::uint32_t maskWidth,
                                 std::uint32_t maskHeight, BeautyPixelFormat format, std::int32_t *blur) {
  const std::int32_t s = std::int32_t(scale);
  const std::int32_t rx = face.x / s, ry = face.y / s, rw = face.width / s, rh = face.height / s;
  const std::int32_t e = std::max(rw, rh);
  // Grows the face by about an eighth of its longer side all round. A 400 x 320 face at (800, 600)
  // with scale 4 becomes 100 x 80 at (200, 150), then 125 x 105 at (188, 138), with blur 25.
  BeautyRect r = {rx - e / 8, ry - e / 8, rw + e / 4, rh + e / 4};
  const unsigned family = Beauty_FormatFamily(format);
  if (family == 2 || family == 3) {
    r.x &= ~1;
    r.width += r.width & 1;
  }
  if (family == 3) {
    r.y &= ~1;
    r.height += r.height & 1;
  }
  const std::int32_t mw = std::int32_t(maskWidth), mh = std::int32_t(maskHeight);
  // The origin is settled first because the size limits depend on it.
  r.x = std::clamp(r.x, 0, mw - 1);
  r.y = std::clamp(r.y, 0, mh - 1);
  r.width = std::clamp(r.width, 0, mw - r.x);
  r.height = std::clamp(r.height, 0, mh - r.y);
  *blur = e / 4;
  return r;
}

std::int32_t Beauty_SkinPassStrips(std::uint32_t width, std::uint32_t height, std::uint32_t maskWidth,
                                   BeautyPixelFormat format, std::int32_t *rows, std::int32_t capacity) {
  if (width == 0 || height == 0 || maskWidth == 0)
    return 0;
  const std::int64_t h = height;
  const std::int64_t k = std::max<std::int64_t>(1, ((std::int64_t(width) * 1024 / maskWidth) + 512) / 1024);
  // The smallest multiple of k that is at least 100: k = 3 gives 102, k = 4 gives 100.
  std::int64_t q = k * ((k + 99) / k);
  // Lengthens the strips while the remainder would be tiny or zero. For h = 1003 and k = 4, q =
  // 100 leaves 3 rows, so q becomes 104 and leaves 67. The limit of h / 4 ends the search.
  while (h % q <= 2 * k && q <= h / 4)
    q += k;
  const std::int64_t n = h / q;
  int t = Beauty_HighestSetBit(std::uint32_t(k));
  // At least one bit is cleared for 4:2:0, so inner boundaries are even and no chroma row is
  // shared by two strips.
  if (Beauty_FormatFamily(format) == 3)
    t = std::max(t, 1);
  auto boundary = [&](std::int64_t row) { return row >= h ? h : (row >> t) << t; };
  std::int32_t count = 0;
  auto add = [&](std::int64_t first, std::int64_t end) {
    if (end <= first)
      return;
    // Counting goes on without a buffer or beyond its capacity, so a call with null rows returns
    // the number of pairs needed.
    if (rows && count < capacity) {
      rows[2 * count] = std::int32_t(first);
      rows[2 * count + 1] = std::int32_t(end);
    }
    ++count;
  };
  for (std::int64_t i = 0; i < n; ++i)
    add(boundary(i * q), boundary((i + 1) * q));
  // The rest forms the last strip; an image shorter than q has n = 0 and becomes a single strip
  // here.
  if (n * q < h)
    add(boundary(n * q), h);
  return count;
}
