/*
 * Changes the skin tone of the bound photo in place. Beauty_ToneSkin makes a reduced copy of the
 * photo and an empty mask of an eighth of its size, has the skin colour estimated, builds three
 * curves from the result and smooths the mask. Depending on the scope, the mask is then either
 * softened away from the faces or limited to areas around them, and the curves are applied through
 * it. Buffers owns the scratch memory and also releases the library's mask and working image, so
 * these last for a single call.
 */
#include "faceengine/skin/skintoning.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/skintoneluts.h"
#include "faceengine/skin/tonecurves.h"

namespace {

// Luma strength in tenths by mean luma / 10: strong lightening, tan.
const std::int32_t kLighteningStrength[26] = {6,  6,  6,  6, 6, 6, 6, 6, 7, 8, 9, 10, 10,
                                              10, 10, 10, 9, 8, 8, 8, 8, 7, 7, 7, 6,  6};
// Below a mean luma of 100 tan works at six tenths, and from 130 at full strength.
const std::int32_t kTanStrength[26] = {6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  7,  8,  9,
                                       10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

// The strength s is in 4096ths: 2048 moves an entry halfway, so a curve value of 200 at i = 100
// gives 150. Between 0 and 4096 the result stays between the identity and the curve.
void blend(std::uint8_t *out, int curve, std::int32_t s) {
  for (std::int32_t i = 0; i < 256; ++i)
    out[i] = static_cast<std::uint8_t>((s * Beauty_ToneCurves[curve][i] + (4096 - s) * i) / 4096);
}

// Index into the percent angle tables of a roll rounded up to five degrees.
int rollIndex(std::int32_t roll) {
  // The remainder keeps its sign, so negative rolls get 360 added: 32 gives 7 (35 degrees) and -32
  // gives 66 (330 degrees). Rolls such as 359 or -1 give 72, so the tables need an entry for 360
  // degrees as well.
  roll %= 360;
  return roll >= 0 ? (roll + 4) / 5 : (roll + 364) / 5;
}

// Releases everything on each way out of Beauty_ToneSkin. The destructor goes through library,
// which must therefore be non-null and outlive this object.
struct Buffers {
  explicit Buffers(BeautyLibrary *l) : library(l) {}
  ~Buffers() {
    FaceAllocator *a = library->allocator;
    Beauty_ImageFree(a, &weight);
    Beauty_ImageFree(a, &library->skin.skinMask);
    Beauty_ImageFree(a, &library->skin.workingImage);
    Beauty_Free(a, curves);
    Beauty_Free(a, sums);
  }
  // A copy would release the same memory twice.
  Buffers(const Buffers &) = delete;
  Buffers &operator=(const Buffers &) = delete;
  BeautyLibrary *library;
  BeautyImage weight{};
  std::uint8_t *curves = nullptr;
  std::uint32_t *sums = nullptr;
};

// Scope 2: the mask kept where the weight is 0 (the faces) and replaced by its local mean elsewhere.
FaceEngineStatus softenAwayFromFaces(Buffers &b, std::int32_t fs) {
  BeautyLibrary *library = b.library;
  BeautyImage &mask = library->skin.skinMask;
  const std::int32_t mw = static_cast<std::int32_t>(mask.width), mh = static_cast<std::int32_t>(mask.height);
  const std::int32_t W = static_cast<std::int32_t>(library->bound.workWidth);
  const std::int32_t H = static_cast<std::int32_t>(library->bound.workHeight);
  const BeautyRect whole = {0, 0, mw, mh};
  Beauty_FillRect(&whole, &b.weight, 255);
  // Scale from working coordinates to mask cells in 1024ths, taken from the longer sides and used
  // for both axes: 800 x 600 with a 100 x 75 mask gives 128.
  const std::int32_t k =
      static_cast<std::int32_t>(static_cast<std::int64_t>(std::max(mw, mh)) * 1024 / std::max(W, H));
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    if (!r.active)
      continue;
    BeautyRect f;
    Beauty_ScaleRect(&r.face.rect, &f, k, k);
    // The hole covers the middle two thirds of the face's width and stops short of its lower edge:
    // a face of 30 x 40 cells gives a hole 20 wide and 37 high, starting 5 cells in.
    BeautyRect hole = {f.x + (f.width / 3) / 2, f.y, f.width - f.width / 3,
                       f.height - (f.width - f.width / 3) / 6};
    // A face at the photo's edge gives a rectangle partly outside the mask.
    Beauty_ClampRectToImage(&hole, mw, mh);
    Beauty_FillRect(&hole, &b.weight, 0);
  }
  const std::int32_t u = fs < 24 ? 3 : fs >> 3;
  // Blurring the 0 and 255 areas gives a ramp at the holes' edges, so the mask passes gradually
  // from its own values to the local means.
  FaceEngineStatus status = Beauty_BoxFilterRepeat(library->allocator, &b.weight, u, 2);
  if (status != FaceStatus_Ok)
    return status;
  // The table has one more row and column than the mask, so a window touching the top or left edge
  // needs no special case.
  b.sums = static_cast<std::uint32_t *>(
      Beauty_Alloc(library->allocator, Beauty_AllocSize(static_cast<std::uint64_t>(mw + 1) * (mh + 1), 4)));
  if (!b.sums)
    return FaceStatus_OutOfMemory;
  // The sums must be complete before the loop, which overwrites the mask while later windows still
  // need its former values.
  Beauty_IntegralImage(mw, mask.planes[0].data, &whole, b.sums);
  // The window is made odd so that it centres on its cell: u = 3 gives radius 1 and u = 4 gives
  // radius 2.
  const std::int32_t radius = (u | 1) / 2;
  for (std::int32_t y = 0; y < mh; ++y) {
    const std::int32_t ya = std::max(0, y - radius), yb = std::min(mh, y + radius + 1);
    const bool fullHeight = y - radius >= 0 && y + radius < mh;
    std::uint8_t *row = mask.planes[0].data + static_cast<std::size_t>(y) * mw;
    const std::uint8_t *weights = b.weight.planes[0].data + static_cast<std::size_t>(y) * mw;
    for (std::int32_t x = 0; x < mw; ++x) {
      const std::int32_t xa = std::max(0, x - radius), xb = std::min(mw, x + radius + 1);
      const auto at = [&](std::int32_t yy, std::int32_t xx) {
        return static_cast<std::uint64_t>(b.sums[static_cast<std::size_t>(yy) * (mw + 1) + xx]);
      };
      // The unsigned subtraction may wrap midway, but the last addition brings the sum back into
      // range.
      const std::uint64_t sum = at(yb, xb) - at(ya, xb) - at(yb, xa) + at(ya, xa);
      const std::uint64_t count = static_cast<std::uint64_t>(xb - xa) * (yb - ya);
      std::uint64_t mean;
      if (x - radius >= 0 && x + radius < mw) {
        // The reciprocal in 2^20ths replaces a division, and its result can be one lower: nine
        // cells of 100 give R = 116508 and a mean of 99. Windows cut at the left or right edge
        // divide exactly, so merging the branches would change output bytes.
        const std::uint64_t R = fullHeight ? ((1u << 21) / count + 1) >> 1 : (1u << 20) / count;
        mean = (sum * R) >> 20;
      } else {
        mean = sum / count;
      }
      const std::int32_t a = weights[x];
      // Multiplying by 257 and shifting by 16 stands in for a rounded division by 255. Weight 0
      // gives back the cell: for 40, (10200 + 127) * 257 >> 16 = 40.
      const std::int64_t v = (static_cast<std::int64_t>(mean) * a + row[x] * (255 - a) + 127) * 257;
      row[x] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, v >> 16));
    }
  }
  return FaceStatus_Ok;
}

// Scope 1: the mask limited to a smoothed area around every face. Sets the region to tone.
FaceEngineStatus limitToFaces(Buffers &b, std::int32_t fs, BeautyRect *region) {
  BeautyLibrary *library = b.library;
  BeautyImage &mask = library->skin.skinMask;
  const std::int32_t mw = static_cast<std::int32_t>(mask.width), mh = static_cast<std::int32_t>(mask.height);
  const std::int32_t W = static_cast<std::int32_t>(library->bound.workWidth);
  const std::int32_t H = static_cast<std::int32_t>(library->bound.workHeight);
  const BeautyRect whole = {0, 0, mw, mh};
  Beauty_FillRect(&whole, &b.weight, 0);
  const std::int32_t kx = static_cast<std::int32_t>((static_cast<std::int64_t>(mw) << 10) / W);
  const std::int32_t ky = static_cast<std::int32_t>((static_cast<std::int64_t>(mh) << 10) / H);
  bool filled = false;
  BeautyRect all = {0, 0, 0, 0};
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    if (!r.active)
      continue;
    BeautyRect f;
    Beauty_ScaleRect(&r.face.rect, &f, kx, ky);
    const int k = rollIndex(r.face.roll);
    const std::int32_t cs = Beauty_CosPercent[k], sn = Beauty_SinPercent[k];
    // The area grows along the face's tilt: a quarter of the height scaled by the cosine and a
    // quarter of the width by the sine. Absolute values keep this a growth at any roll.
    const std::int32_t A = std::abs((f.height / 4) * cs / 100), B = std::abs((f.width / 4) * sn / 100);
    const std::int32_t turn = r.face.reserved;
    const std::int32_t d = turn == 45 || turn == 90 ? 1 : turn == -45 || turn == -90 ? -1 : 0;
    // dy and dx enter both pairs of offsets with the same sign, so they move the area, whereas A,
    // B and extra push its sides apart. A 40 x 40 face with cs = 100, sn = 0 and turn 90 gives A =
    // 10, B = 0, dy = 0, dx = 5.
    const std::int32_t dy = ((f.height * d) / 8) * sn / 100, dx = ((f.width * d) / 8) * cs / 100;
    // On faces this small a quarter of the width is at most 2 cells, so a fixed margin is added.
    const std::int32_t extra = f.width <= 11 ? 3 : 0;
    BeautyRect area;
    Beauty_OffsetRectClamped(&area, &f, dy - A - extra, dx - B - extra, dy + A + extra, dx + B + extra, mw,
                             mh, library->bound.region.image.format);
    if (area.width <= 0 || area.height <= 0)
      continue;
    Beauty_FillRect(&area, &b.weight, 255);
    // The first area is taken as it is; joining it to the empty start rectangle would pull the
    // mask's origin into the region.
    if (!filled) {
      all = area;
    } else {
      const std::int32_t x1 = std::max(all.x + all.width, area.x + area.width);
      const std::int32_t y1 = std::max(all.y + all.height, area.y + area.height);
      all.x = std::min(all.x, area.x);
      all.y = std::min(all.y, area.y);
      all.width = x1 - all.x;
      all.height = y1 - all.y;
    }
    filled = true;
  }
  // With no area drawn the weight is 0 throughout and would wipe out the mask, so the mask itself
  // is smoothed and toned as a whole.
  if (!filled) {
    *region = whole;
    return Beauty_BoxFilterRepeat(library->allocator, &mask, fs > 23 ? fs >> 3 : 3, 1);
  }
  FaceEngineStatus status = Beauty_BoxFilterRepeat(library->allocator, &b.weight, fs >= 12 ? fs >> 2 : 3, 3);
  if (status != FaceStatus_Ok)
    return status;
  // Widens the region by three eighths of the face side, at least 3 cells, to take in the margin
  // where the blurred weight fades: fs = 40 adds 15.
  const std::int32_t g = 3 * fs > 23 ? (3 * fs) >> 3 : 3;
  // The sizes are measured from the clipped corner, so cutting the left or top leaves the right
  // and bottom edges where they belong.
  const std::int32_t x0 = std::max(0, all.x - g), y0 = std::max(0, all.y - g);
  *region = {x0, y0, std::min(mw, all.x + all.width + g) - x0, std::min(mh, all.y + all.height + g) - y0};
  const std::size_t n = static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh);
  // The product is divided by 256, so even a full weight lowers the mask slightly: 200 * 255 >> 8
  // = 199.
  for (std::size_t i = 0; i < n; ++i)
    mask.planes[0].data[i] =
        static_cast<std::uint8_t>((mask.planes[0].data[i] * b.weight.planes[0].data[i]) >> 8);
  return FaceStatus_Ok;
}

} // namespace

// meanLuma and chromaDistance come in 4096ths. An unknown type returns false and leaves the curves
// unwritten.
bool Beauty_BuildToneCurves(std::int32_t type, std::int32_t level, std::int64_t meanLuma,
                            std::int64_t chromaDistance, std::int32_t colourCb, std::int32_t colourCr,
                            std::uint8_t *curveY, std::uint8_t *curveCb, std::uint8_t *curveCr) {
  const std::int32_t s = level * 16;
  // Rounds the mean to a whole luma, then clamps to the tables' 26 entries: 128.6 becomes 129 and
  // index 12.
  const std::int32_t index =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(((meanLuma + 2048) >> 12) / 10, 0, 25));
  const std::int64_t dc = chromaDistance / 4096;
  switch (type) {
  case 1: {
    // Strong lightening adds 30 to the level, up to 255, so level 0 still has an effect. Level 100
    // gives 2080; at six tenths the luma strength is 2457 * 2080 >> 12 = 1247.
    const std::int32_t s1 = std::min(level + 30, 255) * 16;
    blend(curveY, 11, ((kLighteningStrength[index] * 4096 / 10) * s1) >> 12);
    blend(curveCb, 9, s1);
    blend(curveCr, 8, s1);
    return true;
  }
  case 2:
    blend(curveY, 10, s);
    // 4915 is 1.2 in 4096ths, so from level 214 the chroma strength exceeds 4096 and blend goes
    // beyond the curve.
    blend(curveCb, 9, (s * 4915) >> 12);
    blend(curveCr, 8, (s * 4915) >> 12);
    return true;
  case 3:
    blend(curveY, 7, s);
    blend(curveCb, 6, s);
    blend(curveCr, 5, s);
    return true;
  case 4: {
    blend(curveY, 4, ((kTanStrength[index] * 4096 / 10) * s) >> 12);
    if (dc > 600) {
      blend(curveCb, 3, s);
      blend(curveCr, 2, s);
      return true;
    }
    const std::int32_t c = static_cast<std::int32_t>(std::max<std::int64_t>(dc, 200));
    // t is a strength in thousandths that falls as the chroma distance grows: 1200 at 200, 700 at
    // 400 and 200 at 600, beyond which the branch above uses curves 3 and 2 instead.
    const std::int32_t t = 1700 - (5 * c) / 2;
    blend(curveCr, 5, ((t * 4096) / 1000 * s) >> 12);
    if (c > 399)
      blend(curveCb, 2, (s * 2703) >> 12);
    else
      blend(curveCb, 5, ((((t * 9 / 10) * 4096) / 1000) * s) >> 12);
    return true;
  }
  case 5: {
    // Even level 255 gives just 2717 of 4096, so chroma moves less than two thirds of the way to
    // the chosen colour.
    const std::int32_t s5 = (level * 2728) >> 8;
    // Squared distance of the chosen colour from neutral grey, capped at 3200: Cb 100 and Cr 160
    // give 784 + 1024 = 1808.
    const std::int32_t q =
        std::min((colourCb - 128) * (colourCb - 128) + (colourCr - 128) * (colourCr - 128), 3200);
    for (std::int32_t i = 0; i < 256; ++i) {
      // q slides both limits from the identity to curves 0 and 1. For a neutral colour q is 0,
      // both limits equal i, and chroma stays unchanged at any level.
      const std::int32_t upper = (Beauty_ToneCurves[0][i] * q + i * (3200 - q)) / 3200;
      const std::int32_t lower = (Beauty_ToneCurves[1][i] * q + i * (3200 - q)) / 3200;
      const std::int32_t cb = (s5 * colourCb + (4096 - s5) * i) / 4096;
      const std::int32_t cr = (s5 * colourCr + (4096 - s5) * i) / 4096;
      curveY[i] = static_cast<std::uint8_t>(i);
      curveCb[i] = static_cast<std::uint8_t>(std::min(upper, std::max(lower, cb)));
      curveCr[i] = static_cast<std::uint8_t>(std::min(upper, std::max(lower, cr)));
    }
    return true;
  }
  default:
    return false;
  }
}

FaceEngineStatus Beauty_ToneSkin(BeautyLibrary *library) {
  if (!library || !library->bound.imageBound)
    return FaceStatus_BadArgument;
  const BeautyBoundState &bound = library->bound;
  const BeautyConfigState &config = library->config;
  BeautyImage *photo = &library->bound.region.image;
  const std::int32_t W = static_cast<std::int32_t>(bound.workWidth),
                     H = static_cast<std::int32_t>(bound.workHeight);
  // A side under 8 pixels would give a mask with no columns or rows, and W and H are divisors
  // further on.
  if (W <= 0 || H <= 0 || photo->width < 8 || photo->height < 8)
    return FaceStatus_BadArgument;
  Buffers b(library);
  // The working size of this call only: a photo no larger than it is measured at its own size.
  std::uint32_t workW = bound.smallWidth, workH = bound.smallHeight;
  if (workW >= photo->width) {
    workW = photo->width;
    workH = photo->height;
  }
  // Releases images still held from earlier before their descriptors are filled again.
  Beauty_ImageFree(library->allocator, &library->skin.workingImage);
  Beauty_ImageFree(library->allocator, &library->skin.skinMask);
  FaceEngineStatus status =
      Beauty_ImageResize(library->allocator, photo, workW, workH, &library->skin.workingImage);
  if (status != FaceStatus_Ok)
    return status;
  status = Beauty_ImageAllocGray(library->allocator, &library->skin.skinMask, photo->width >> 3,
                                 photo->height >> 3);
  if (status != FaceStatus_Ok)
    return status;
  BeautyImage &mask = library->skin.skinMask;
  const std::int32_t mw = static_cast<std::int32_t>(mask.width), mh = static_cast<std::int32_t>(mask.height);
  const BeautyRect whole = {0, 0, mw, mh};
  // The mask has to be cleared before the skin colour estimate and smoothed only after it.
  Beauty_FillRect(&whole, &mask, 0);

  const BeautyFaceWork *chosen = nullptr;
  std::int32_t S = 0;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    const std::int32_t side = std::max(r.face.rect.width, r.face.rect.height);
    // The strict comparison keeps the first of equally large faces and passes over empty ones, so
    // S is above 0 when it divides below.
    if (r.active && side > S) {
      S = side;
      chosen = &r;
    }
  }
  // The scope of this call; the configured one stays for later calls.
  std::int32_t scope = config.toningMode;
  std::int64_t meanLuma = 0, chromaDistance = 0;
  if (chosen) {
    if (config.toningType == 5)
      scope = 1;
    // Checked after the type 5 rule and so overrides it. With a longer side of 1000, faces from
    // 385 pixels up select scope 2, because 10000 / 385 truncates to 25.
    if (static_cast<std::int64_t>(std::max(W, H)) * 10 / S <= 25)
      scope = 2;
    status = Beauty_EstimateSkinColour(library, chosen, &meanLuma, &chromaDistance);
  } else {
    // Without a usable face, toning goes on only if bit 0 of the options is set, with a fifth of
    // the longer side standing in for the face size.
    if ((config.options & 1) == 0)
      return FaceStatus_NothingFound;
    status = Beauty_EstimateSkinColour(library, nullptr, &meanLuma, &chromaDistance);
    S = std::max(W, H) / 5;
  }
  if (status != FaceStatus_Ok)
    return status;
  b.curves = static_cast<std::uint8_t *>(Beauty_Alloc(library->allocator, 3 * 256));
  if (!b.curves)
    return FaceStatus_OutOfMemory;
  if (!Beauty_BuildToneCurves(config.toningType, config.toningLevel, meanLuma, chromaDistance,
                              config.toningCb, config.toningCr, b.curves, b.curves + 256, b.curves + 512))
    return FaceStatus_BadArgument;
  status = Beauty_ImageAllocGray(library->allocator, &b.weight, mask.width, mask.height);
  if (status != FaceStatus_Ok)
    return status;
  // The face side in mask cells, which sets the filter sizes from here on: S = 400, W = 1600 and
  // mw = 200 give 50, so the mask is filtered with 4 and then 3.
  const std::int32_t fs = static_cast<std::int32_t>(static_cast<std::int64_t>(S) * mw / W);
  status = Beauty_BoxFilter(library->allocator, &mask, nullptr, std::max(3, fs / 12));
  if (status == FaceStatus_Ok && fs > 31)
    status = Beauty_BoxFilter(library->allocator, &mask, nullptr, fs >> 4);
  if (status != FaceStatus_Ok)
    return status;
  BeautyRect region = whole;
  // Every scope other than 2 is limited to faces; for scope 2 the region remains the whole mask.
  status = scope == 2 ? softenAwayFromFaces(b, fs) : limitToFaces(b, fs, &region);
  if (status != FaceStatus_Ok)
    return status;
  BeautyRect target;
  Beauty_ScaleRect(&region, &target,
                   static_cast<std::int32_t>((static_cast<std::int64_t>(photo->width) << 10) / mw),
                   static_cast<std::int32_t>((static_cast<std::int64_t>(photo->height) << 10) / mh));
  // Beauty_ApplySkinToneLuts refuses a rectangle that leaves the image, so any overshoot from
  // scaling is cut off first.
  Beauty_ClampRectToImage(&target, static_cast<std::int32_t>(photo->width),
                          static_cast<std::int32_t>(photo->height));
  return Beauty_ApplySkinToneLuts(photo, &target, b.curves, b.curves + 256, b.curves + 512, &mask);
}
