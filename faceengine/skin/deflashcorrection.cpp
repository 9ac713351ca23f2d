/*
 * Corrects shiny skin in the photo in place through a quarter-scale strength mask. The entry point
 * copies the work records flagged for shine, grows their boxes, merges boxes that meet and treats
 * the survivors one after another. For a survivor, quarter-scale copies of the three planes are
 * blurred, luma and Cr are bent by a curve chosen from the face's threshold, and a loop suited to
 * the pixel layout blends the result into the photo. These loops share a bilinear reader that
 * spreads one quarter pixel over 4 x 4 samples. The blurred planes must be finished before the
 * first write to the photo.
 */
#include <algorithm>

#include "faceengine/kit/beautypixelformat.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/deflash.h"
#include "faceengine/skin/deflashcurves.h"
#include "faceengine/skin/facecolourmodel.h"

namespace {

// Bilinear values over 4 x 4-sample cells whose corners lie step apart in a grey image; the last
// column and row of cells repeat their own corners.
struct CellGrid {
  const BeautyImage *image;
  // x0 and y0 are the first corner in image pixels and stepX and stepY the distance between
  // corners. A step of 2 lets half-resolution chroma read the quarter-scale mask, since 4 chroma
  // samples span two mask pixels.
  std::int32_t x0, y0, stepX, stepY, cellsX, cellsY;

  // Clamping repeats the border pixel for corners outside the image. Rows are found by width and
  // not by stride, so the grey image must have no row padding.
  std::int32_t px(std::int32_t x, std::int32_t y) const {
    x = std::clamp<std::int32_t>(x, 0, static_cast<std::int32_t>(image->width) - 1);
    y = std::clamp<std::int32_t>(y, 0, static_cast<std::int32_t>(image->height) - 1);
    return image->planes[0].data[static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)];
  }
  // The upper bits of sx and sy pick the cell, the lower two the position inside it, and the four
  // weights add up to 16. With 0 at the left corners and 200 at the right ones, p = 1 and q = 0
  // give (4 * 200) >> 4 = 50.
  std::int32_t at(std::int32_t sx, std::int32_t sy) const {
    const std::int32_t i = sx >> 2, j = sy >> 2, p = sx & 3, q = sy & 3;
    const std::int32_t xa = x0 + stepX * i, xb = i + 1 < cellsX ? xa + stepX : xa;
    const std::int32_t ya = y0 + stepY * j, yb = j + 1 < cellsY ? ya + stepY : ya;
    return ((4 - p) * (4 - q) * px(xa, ya) + p * (4 - q) * px(xb, ya) + (4 - p) * q * px(xa, yb) +
            p * q * px(xb, yb)) >>
           4;
  }
};

// Pixels already at or below the low-pass value are left alone, so the correction cannot brighten.
// The weights add up to 255 while the shift divides by 256, which rounds downwards: y = 200, b =
// 100 and m = 128 give 38200 >> 8 = 149.
inline void correctLuma(std::uint8_t &y, std::int32_t m, std::int32_t b) {
  if (m <= 0 || b >= y)
    return;
  const std::int32_t v = ((255 - m) * y + b * m) >> 8;
  if (v < y)
    y = static_cast<std::uint8_t>(v);
}

// Weights of 256 in all, rounded: a chroma already at its target stays there.
inline void correctChroma(std::uint8_t &v, std::int32_t m, std::int32_t b, std::int32_t mean) {
  if (m <= 0)
    return;
  // The target lies halfway between the local low-pass value and the face's mean. For v = 120, b =
  // 130, mean = 141 and m = 128 the target is 135 and the result 32768 >> 8 = 128.
  v = static_cast<std::uint8_t>(((256 - m) * v + m * ((b + mean) >> 1) + 128) >> 8);
}

struct Box {
  // Quarter-scale box of non-zero strength and the low-pass image's quarter origin.
  BeautyRect q;
  // Subtracting origin from q turns a mask position into a low-pass position; both are in quarter
  // pixels.
  BeautyPoint origin;
};

// One run of cells over samples pitch bytes apart (offset into each), hs x vs quarter pixels apart.
void correctRun(std::uint8_t *data, std::int32_t stride, std::int32_t pitch, std::int32_t offset,
                std::int32_t planeW, std::int32_t planeH, std::int32_t hs, std::int32_t vs, const Box &box,
                const BeautyImage *strength, const BeautyImage *lowPass, bool luma, std::int32_t mean) {
  // At least one cell is kept, because a box one quarter pixel wide would give 1 / 2 = 0 chroma
  // cells and no correction.
  const std::int32_t cellsX = std::max(1, box.q.width / hs), cellsY = std::max(1, box.q.height / vs);
  const CellGrid m = {strength, box.q.x, box.q.y, hs, vs, cellsX, cellsY};
  // The low-pass planes are already reduced by the chroma subsampling, so their corners lie one
  // pixel apart while those of the mask lie hs and vs apart. With q.x = 12, origin.x = 8 and hs =
  // 2, reading starts at column 2 of the low-pass plane.
  const CellGrid b = {lowPass, (box.q.x - box.origin.x) / hs, (box.q.y - box.origin.y) / vs, 1, 1, cellsX,
                      cellsY};
  // Start of the box in samples of this plane: q.x = 11 is luma column 44, or chroma column 22
  // when hs is 2.
  const std::int32_t sx0 = 4 * box.q.x / hs, sy0 = 4 * box.q.y / vs;
  // The cells at the right and bottom may reach past the plane when its size is not a multiple of
  // 4, so both loops also stop at its edge.
  for (std::int32_t sy = 0; sy < 4 * cellsY && sy0 + sy < planeH; ++sy) {
    std::uint8_t *row = data + static_cast<std::size_t>(sy0 + sy) * static_cast<std::size_t>(stride);
    for (std::int32_t sx = 0; sx < 4 * cellsX && sx0 + sx < planeW; ++sx) {
      const std::int32_t w = m.at(sx, sy);
      if (w <= 0)
        continue;
      std::uint8_t &v = row[(sx0 + sx) * pitch + offset];
      if (luma)
        correctLuma(v, w, b.at(sx, sy));
      else
        correctChroma(v, w, b.at(sx, sy), mean);
    }
  }
}

// Packed 4:2:2: a pair is corrected when its first pixel has strength; that strength also moves its chroma.
void correctPacked(BeautyImage *photo, const Box &box, const BeautyImage *strength,
                   const BeautyImage *const low[3], const std::int32_t mean[3]) {
  const std::int32_t cellsX = std::max(1, box.q.width), cellsY = std::max(1, box.q.height);
  const CellGrid m = {strength, box.q.x, box.q.y, 1, 1, cellsX, cellsY};
  const CellGrid by = {low[0], box.q.x - box.origin.x, box.q.y - box.origin.y, 1, 1, cellsX, cellsY};
  // One chroma cell covers 4 pairs, which is 8 pixels or two quarter pixels, hence half as many
  // cells across. Vertically 4:2:2 keeps full resolution and uses cellsY.
  const std::int32_t chromaCells = std::max(1, box.q.width / 2);
  const CellGrid bcb = {low[1], (box.q.x - box.origin.x) / 2, box.q.y - box.origin.y, 1, 1, chromaCells,
                        cellsY};
  const CellGrid bcr = {low[2], (box.q.x - box.origin.x) / 2, box.q.y - box.origin.y, 1, 1, chromaCells,
                        cellsY};
  const BeautyPixelFormat f = photo->format;
  const std::int32_t oy0 = Beauty_PackedComponentOffset(0, 0, f), ocb = Beauty_PackedComponentOffset(1, 0, f);
  const std::int32_t ocr = Beauty_PackedComponentOffset(2, 0, f), oy1 = Beauty_PackedComponentOffset(3, 0, f);
  const std::int32_t x0 = 4 * box.q.x, y0 = 4 * box.q.y;
  const std::int32_t W = static_cast<std::int32_t>(photo->width),
                     H = static_cast<std::int32_t>(photo->height);
  for (std::int32_t sy = 0; sy < 4 * cellsY && y0 + sy < H; ++sy) {
    std::uint8_t *row = photo->planes[0].data + static_cast<std::size_t>(y0 + sy) * photo->planes[0].stride;
    // The loop steps by whole pairs and needs both pixels inside the photo, so the last column of
    // an odd width stays unchanged.
    for (std::int32_t sx = 0; sx + 1 < 4 * cellsX && x0 + sx + 1 < W; sx += 2) {
      const std::int32_t w0 = m.at(sx, sy);
      if (w0 <= 0)
        continue;
      // x0 is a multiple of 4 and sx is even, so g points at the first byte of a 4-byte group and
      // the offsets for column 0 hold.
      std::uint8_t *g = row + (x0 + sx) * 2;
      correctLuma(g[oy0], w0, by.at(sx, sy));
      // The second luma uses its own strength, which may be 0 and then leaves it unchanged.
      correctLuma(g[oy1], m.at(sx + 1, sy), by.at(sx + 1, sy));
      correctChroma(g[ocb], w0, bcb.at(sx / 2, sy), mean[1]);
      correctChroma(g[ocr], w0, bcr.at(sx / 2, sy), mean[2]);
    }
  }
}


// Owns the three quarter-scale planes of one face, so the early returns of correctFace release
// them too. Copying is deleted because two owners would free the same planes.
struct LowPass {
  explicit LowPass(FaceAllocator *a) : allocator(a) {}
  ~LowPass() {
    for (BeautyImage &g : planes)
      Beauty_ImageFree(allocator, &g);
  }
  LowPass(const LowPass &) = delete;
  LowPass &operator=(const LowPass &) = delete;
  FaceAllocator *allocator;
  // Zeroed at the start, since the destructor frees all three even when a failed allocation left
  // later ones untouched.
  BeautyImage planes[3]{};
};

// Treats one record whose face.rect is already the grown and merged box in analysis pixels. hc and
// vc are the horizontal and vertical chroma subsampling. It returns Ok without touching the photo
// when the box holds no strength.
FaceEngineStatus correctFace(BeautyLibrary *library, const BeautyFaceWork &face, const BeautyImage *strength,
                             std::int32_t hc, std::int32_t vc) {
  BeautyImage *photo = &library->bound.region.image;
  const BeautyBoundState &b = library->bound;
  const std::int32_t W = static_cast<std::int32_t>(b.workWidth);
  BeautyRect R;
  // The scale factors have 10 fraction bits: a photo 3000 wide over an analysis width of 640 gives
  // 4800, which is 4.6875.
  Beauty_ScaleRect(
      &face.face.rect, &R,
      static_cast<std::int32_t>((static_cast<std::int64_t>(photo->width) << 10) / b.workWidth),
      static_cast<std::int32_t>((static_cast<std::int64_t>(photo->height) << 10) / b.workHeight));
  // Rounding in the scale may push the box past the photo, so it is cut back before any plane is
  // read.
  R.width = std::min(R.width, static_cast<std::int32_t>(photo->width) - R.x);
  R.height = std::min(R.height, static_cast<std::int32_t>(photo->height) - R.y);
  const std::int32_t x4 = R.x >> 2, y4 = R.y >> 2, w4 = R.width >> 2, h4 = R.height >> 2;
  const std::int32_t qw = static_cast<std::int32_t>(strength->width),
                     qh = static_cast<std::int32_t>(strength->height);
  // Shrinks the work to the bounding box of non-zero strength. The start values are inverted, so
  // bx1 stays -1 when no mask pixel is set.
  std::int32_t bx0 = qw, by0 = qh, bx1 = -1, by1 = -1;
  for (std::int32_t y = y4; y < std::min(y4 + h4, qh); ++y)
    for (std::int32_t x = x4; x < std::min(x4 + w4, qw); ++x)
      if (strength->planes[0].data[static_cast<std::size_t>(y) * qw + x]) {
        bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
      }
  // A box narrower than hc or lower than vc quarter pixels would make w4 / hc or h4 / vc zero and
  // leave no chroma low-pass plane to read.
  if (bx1 < 0 || w4 < hc || h4 < vc)
    return FaceStatus_Ok;
  LowPass low(library->allocator);
  FaceEngineStatus status = Beauty_ImageAllocGray(
      library->allocator, &low.planes[0], static_cast<std::uint32_t>(w4), static_cast<std::uint32_t>(h4));
  for (int p = 1; p < 3 && status == FaceStatus_Ok; ++p)
    status = Beauty_ImageAllocGray(library->allocator, &low.planes[p], static_cast<std::uint32_t>(w4 / hc),
                                   static_cast<std::uint32_t>(h4 / vc));
  if (status != FaceStatus_Ok)
    return status;
  // Converts the radius from analysis pixels to quarter pixels: 12 with qw = 750 and W = 640 gives
  // 14. Chroma takes half of it, 7, and neither goes below 3.
  const std::int32_t r = face.shineRadius * qw / W;
  // Luma and Cr switch curves at different thresholds. A threshold of 190 takes the mild luma and
  // the mild Cr curve, 210 the mild luma and the strong Cr curve, and above 224 both planes keep
  // their blurred values.
  const std::uint8_t *lumaCurve = face.shineThreshold <= 183   ? Beauty_ShineStrongLuma
                                  : face.shineThreshold <= 224 ? Beauty_ShineMildLuma
                                                               : nullptr;
  const std::uint8_t *crCurve = face.shineThreshold <= 199   ? Beauty_ShineMildCr
                                : face.shineThreshold <= 224 ? Beauty_ShineStrongCr
                                                             : nullptr;
  // All three planes are read and blurred before the switch below writes to the photo; otherwise a
  // blur would pick up pixels already corrected. The curve comes after the blur, so it bends the
  // local average and not single pixels.
  for (int p = 0; p < 3; ++p) {
    Beauty_ExtractPlaneRegion(photo, p, &R, &low.planes[p]);
    if ((status = Beauty_BoxFilterRepeat(library->allocator, &low.planes[p],
                                         p == 0 ? std::max(3, r) : std::max(3, r / 2), 1)) != FaceStatus_Ok)
      return status;
    // Cb has no curve and is used as blurred.
    const std::uint8_t *curve = p == 0 ? lumaCurve : p == 2 ? crCurve : nullptr;
    if (curve) {
      std::uint8_t *d = low.planes[p].planes[0].data;
      for (std::size_t k = 0; k < static_cast<std::size_t>(low.planes[p].width) * low.planes[p].height; ++k)
        d[k] = curve[d[k]];
    }
  }
  const Box box = {{bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1}, {x4, y4}};
  switch (photo->format) {
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY: {
    const BeautyImage *planes[3] = {&low.planes[0], &low.planes[1], &low.planes[2]};
    correctPacked(photo, box, strength, planes, face.skinMean);
    return FaceStatus_Ok;
  }
  case BeautyFormat_SemiPlanar420: {
    if ((status = Beauty_DeflashCorrectPlane(0, photo, &low.planes[0], strength, &box.q, box.origin, 0)) !=
        FaceStatus_Ok)
      return status;
    const BeautyPlane &c = photo->planes[1];
    const std::int32_t cw = static_cast<std::int32_t>((photo->width + 1) / 2);
    const std::int32_t ch = static_cast<std::int32_t>((photo->height + 1) / 2);
    const std::int32_t ob = Beauty_PackedComponentOffset(1, 0, photo->format);
    const std::int32_t orr = Beauty_PackedComponentOffset(2, 0, photo->format);
    // Both chroma components share one plane, so the run is called twice with a pitch of 2 bytes
    // and the component's own offset. Beauty_DeflashCorrectPlane takes the semi-planar layout for
    // luma only.
    correctRun(c.data, c.stride, 2, ob, cw, ch, 2, 2, box, strength, &low.planes[1], false, face.skinMean[1]);
    correctRun(c.data, c.stride, 2, orr, cw, ch, 2, 2, box, strength, &low.planes[2], false,
               face.skinMean[2]);
    return FaceStatus_Ok;
  }
  default:
    for (int p = 0; p < 3 && status == FaceStatus_Ok; ++p)
      status = Beauty_DeflashCorrectPlane(p, photo, &low.planes[p], strength, &box.q, box.origin,
                                          p == 0 ? 0 : face.skinMean[p]);
    return status;
  }
}

// Edges that merely touch count as overlapping, so neighbouring boxes are merged as well.
bool overlaps(const BeautyRect &a, const BeautyRect &b) {
  return std::max(a.x, b.x) <= std::min(a.x + a.width, b.x + b.width) &&
         std::max(a.y, b.y) <= std::min(a.y + a.height, b.y + b.height);
}

} // namespace

FaceEngineStatus Beauty_DeflashCorrectPlane(int plane, BeautyImage *photo, const BeautyImage *lowPass,
                                            const BeautyImage *strength, const BeautyRect *box,
                                            BeautyPoint origin, std::int32_t skinMean) {
  const BeautyPixelFormat f = photo->format;
  const bool planar =
      f == BeautyFormat_Planar444 || f == BeautyFormat_Planar422 || f == BeautyFormat_Planar420;
  if (plane < 0 || plane > 2 || !(planar || (f == BeautyFormat_SemiPlanar420 && plane == 0)))
    return FaceStatus_Unsupported;
  if (box->width <= 0 || box->height <= 0 || box->x < 0 || box->y < 0 ||
      4 * (static_cast<std::int64_t>(box->x) + box->width) >
          4 * static_cast<std::int64_t>(photo->width) + 12 ||
      4 * (static_cast<std::int64_t>(box->y) + box->height) >
          4 * static_cast<std::int64_t>(photo->height) + 12)
    return FaceStatus_BadArgument;
  // Luma and 4:4:4 chroma have full resolution. Chroma is halved across for 4:2:2 and 4:2:0, and
  // downwards for 4:2:0 only.
  const std::int32_t hs = plane == 0 || f == BeautyFormat_Planar444 ? 1 : 2;
  const std::int32_t vs = plane == 0 || f != BeautyFormat_Planar420 ? 1 : 2;
  // Plane sizes round up, so the last chroma sample of an odd-sized photo is still reached.
  const std::int32_t pw = static_cast<std::int32_t>((photo->width + hs - 1) / hs);
  const std::int32_t ph = static_cast<std::int32_t>((photo->height + vs - 1) / vs);
  const Box b = {*box, origin};
  correctRun(photo->planes[plane].data, photo->planes[plane].stride, 1, 0, pw, ph, hs, vs, b, strength,
             lowPass, plane == 0, skinMean);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_DeflashCorrect(BeautyLibrary *library, const BeautyImage *strength) {
  std::int32_t hc, vc;
  BeautyImage *photo = &library->bound.region.image;
  if (!Beauty_ChromaSubsampling(photo->format, &hc, &vc))
    return FaceStatus_BadArgument;
  const std::int32_t count = library->workCount;
  if (count <= 0)
    return FaceStatus_Ok;
  // One copy for every work record that may carry the shine flag.
  BeautyFaceWork *copies = static_cast<BeautyFaceWork *>(Beauty_Alloc(
      library->allocator, Beauty_AllocSize(static_cast<std::uint64_t>(count), sizeof(BeautyFaceWork))));
  if (!copies)
    return FaceStatus_OutOfMemory;
  const std::int32_t W = static_cast<std::int32_t>(library->bound.workWidth);
  const std::int32_t H = static_cast<std::int32_t>(library->bound.workHeight);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const BeautyFaceWork &r = library->work[i];
    if (r.shineState != 1)
      continue;
    // Boxes are grown and flags cleared in these copies, so the library's own work records stay as
    // they were.
    BeautyFaceWork &c = copies[n++];
    c = r;
    BeautyRect region;
    Beauty_ShineRegionFromFace(&r, &region, W, H);
    // The margin is a quarter of the face width on each side, which gives the blur surroundings
    // beyond the shine region. Clearing the lowest bit keeps the box even.
    const std::int32_t d = r.face.rect.width / 4;
    const std::int32_t x = std::max(0, region.x - d), y = std::max(0, region.y - d);
    c.face.rect = {x & ~1, y & ~1, std::min(region.width + 2 * d, W - x) & ~1,
                   std::min(region.height + 2 * d, H - y) & ~1};
  }
  // The search restarts after each merge, because the united box may now meet one that was checked
  // before. It ends because every merge clears one flag.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::int32_t i = 0; i < n && !merged; ++i)
      for (std::int32_t j = i + 1; j < n && !merged; ++j) {
        BeautyFaceWork &a = copies[i], &b = copies[j];
        if (a.shineState != 1 || b.shineState != 1 || !overlaps(a.face.rect, b.face.rect))
          continue;
        const BeautyRect &p = a.face.rect, &q = b.face.rect;
        const std::int32_t x0 = std::min(p.x, q.x), y0 = std::min(p.y, q.y);
        // Boxes {100, 100, 200, 200} and {280, 120, 100, 100} unite to {100, 100, 280, 200}.
        const BeautyRect u = {x0, y0, std::max(p.x + p.width, q.x + q.width) - x0,
                              std::max(p.y + p.height, q.y + q.height) - y0};
        // The larger face lends its skin mean, threshold and radius to the united box; a tie goes
        // to b. The choice must precede the write to keep.face.rect, since p and q refer to the
        // live boxes.
        BeautyFaceWork &keep =
            static_cast<std::int64_t>(p.width) * p.height > static_cast<std::int64_t>(q.width) * q.height ? a
                                                                                                          : b;
        BeautyFaceWork &drop = &keep == &a ? b : a;
        keep.face.rect = u;
        drop.shineState = 0;
        merged = true;
      }
  }
  FaceEngineStatus status = FaceStatus_Ok;
  // The first failure stops the loop, and faces corrected before it stay corrected. The copies are
  // freed either way.
  for (std::int32_t i = 0; i < n && status == FaceStatus_Ok; ++i)
    if (copies[i].shineState == 1)
      status = correctFace(library, copies[i], strength, hc, vc);
  Beauty_Free(library->allocator, copies);
  return status;
}
