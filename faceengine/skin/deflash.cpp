/*
 * Finds shiny skin on faces with eyes and turns it into a soft strength mask for
 * Beauty_DeflashCorrect. Beauty_ReduceShine drives the work: it prepares a skin mask and a blurred
 * luma image of equal size, then detectShine marks bright skin in a mask at a quarter of the
 * photo's size. Beauty_DeflashBuildMask rewrites that mask in place as spread and smoothed
 * strengths. The steps share the face records, where detectShine leaves the shineState that the
 * mask builder reads, so detection must come first.
 */
#include "faceengine/skin/deflash.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/facecolourmodel.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/tonecurves.h"

namespace {

// How far the strength spreads from the detected shine.
const std::uint8_t kSpread[128] = {
    0,   3,   5,   8,   10,  13,  15,  18,  21,  23,  26,  28,  31,  33,  36,  39,  41,  44,  46,
    49,  51,  54,  56,  59,  61,  64,  66,  69,  71,  74,  76,  79,  81,  84,  86,  89,  91,  94,
    96,  98,  101, 103, 106, 108, 110, 113, 115, 117, 120, 122, 124, 127, 129, 131, 134, 136, 138,
    140, 143, 145, 147, 149, 151, 154, 156, 158, 160, 162, 164, 166, 168, 170, 172, 174, 176, 178,
    180, 182, 184, 186, 188, 190, 192, 194, 196, 197, 199, 201, 203, 204, 206, 208, 210, 211, 213,
    215, 216, 218, 219, 221, 222, 224, 225, 227, 228, 230, 231, 232, 234, 235, 236, 238, 239, 240,
    241, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};

// Multiplies by factor / 65536 and rounds up. With 16384, a quarter, 4001 gives 1001, so a partial
// last column still gets a cell.
std::int32_t ceilShift(std::uint32_t v, std::uint32_t factor) {
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(v) * factor + 0xFFFF) >> 16);
}

// Rounds towards positive infinity for either sign of v: 9 / 8 gives 2, and -9 / 8 gives -1
// because integer division already truncates upwards there. d must be positive.
std::int32_t ceilDiv(std::int32_t v, std::int32_t d) {
  return v <= 0 ? v / d : (v + d - 1) / d;
}

bool hasEyes(const BeautyFaceWork &r) {
  return r.face.eyeBox1.width != 0 && r.face.eyeBox2.width != 0;
}

std::uint8_t *pixels(BeautyImage &g) {
  return g.planes[0].data;
}

// Releases the two local images and the library's two skin images on each return path.
// Beauty_ReduceShine frees some of them earlier as well, so Beauty_ImageFree must accept an image
// that was already freed. Copying is barred because two copies would release the same buffers.
struct Images {
  explicit Images(BeautyLibrary *l) : library(l) {}
  ~Images() {
    FaceAllocator *a = library->allocator;
    for (BeautyImage *g : {&blurred, &shine, &library->skin.skinMask, &library->skin.workingImage})
      Beauty_ImageFree(a, g);
  }
  Images(const Images &) = delete;
  Images &operator=(const Images &) = delete;
  BeautyLibrary *library;
  BeautyImage blurred{}, shine{};
};

std::uint8_t lumaAt(const BeautyImage &photo, std::int32_t x, std::int32_t y) {
  // Sizes rounded up to whole cells can put a sample just past the photo's edge, so the position
  // is held inside.
  x = std::clamp<std::int32_t>(x, 0, static_cast<std::int32_t>(photo.width) - 1);
  y = std::clamp<std::int32_t>(y, 0, static_cast<std::int32_t>(photo.height) - 1);
  std::int32_t s[3];
  Beauty_SkinSampleAt(&photo, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), s);
  return static_cast<std::uint8_t>(s[0]);
}

// Marks the bright skin of one face in the shine mask and sets its shine flag, radius and threshold.
void detectShine(BeautyLibrary *library, BeautyFaceWork &r, const BeautyImage &blurred, BeautyImage &shine) {
  const BeautyBoundState &b = library->bound;
  const BeautyImage &photo = b.region.image;
  const BeautyImage &map = library->skin.skinMask;
  const std::int32_t W = static_cast<std::int32_t>(b.workWidth), H = static_cast<std::int32_t>(b.workHeight);
  BeautyRect region, R;
  Beauty_ShineRegionFromFace(&r, &region, W, H);
  // Work coordinates become photo pixels, with 1024 for a factor of 1. Below, eighths of these
  // address the skin mask and the blurred image, and quarters address the shine mask.
  Beauty_ScaleRect(&region, &R, static_cast<std::int32_t>((static_cast<std::int64_t>(photo.width) << 10) / W),
                   static_cast<std::int32_t>((static_cast<std::int64_t>(photo.height) << 10) / H));
  const std::int32_t mw = static_cast<std::int32_t>(map.width), mh = static_cast<std::int32_t>(map.height);
  const std::int32_t qw = static_cast<std::int32_t>(shine.width),
                     qh = static_cast<std::int32_t>(shine.height);
  const std::int32_t x8 = std::max(0, ceilDiv(R.x, 8)), y8 = std::max(0, ceilDiv(R.y, 8));
  const std::int32_t w8 = std::min(ceilDiv(R.width, 8), mw - x8),
                     h8 = std::min(ceilDiv(R.height, 8), mh - y8);
  const std::int32_t x4 = std::max(0, ceilDiv(R.x, 4)), y4 = std::max(0, ceilDiv(R.y, 4));
  const std::int32_t w4 = std::min(ceilDiv(R.width, 4), qw - x4),
                     h4 = std::min(ceilDiv(R.height, 4), qh - y4);
  // skin counts mask cells and threshold becomes the brightest blurred luma among them, so a pixel
  // must outshine the smoothed skin of its own face to count as shine.
  std::int32_t skin = 0, threshold = 0;
  for (std::int32_t j = 0; j < h8; ++j)
    for (std::int32_t i = 0; i < w8; ++i) {
      const std::size_t at = static_cast<std::size_t>(y8 + j) * mw + x8 + i;
      if (map.planes[0].data[at]) {
        ++skin;
        threshold = std::max<std::int32_t>(threshold, blurred.planes[0].data[at]);
      }
    }
  r.shineState = 0;
  if (skin == 0)
    return;
  // The cap lets very bright skin still register: with a threshold of 245, a luma of 235 passes
  // the limit of 230. With a threshold of 180 the limit is 180.
  const std::int32_t limit = std::min(threshold, 230);
  std::int32_t bright = 0;
  for (std::int32_t row = 0; row < (h4 & ~1) && row < (mh & ~1); ++row)
    for (std::int32_t c = 0; c < w4; ++c) {
      // Two shine cells share one mask cell. An odd w4 shifts the pairing by one: for w4 = 5,
      // columns 0 to 4 read mask offsets 0, 1, 1, 2, 2; for w4 = 4 they read 0, 0, 1, 1.
      const std::int32_t mx = std::min(x8 + (c + (w4 % 2)) / 2, mw - 1), my = std::min(y8 + row / 2, mh - 1);
      if (map.planes[0].data[static_cast<std::size_t>(my) * mw + mx] == 0 ||
          lumaAt(photo, R.x + 4 * c, R.y + 4 * row) <= limit)
        continue;
      shine.planes[0].data[static_cast<std::size_t>(y4 + row) * qw + x4 + c] = 255;
      ++bright;
    }
  if (bright == 0)
    return;
  const std::int32_t side = std::max(r.face.rect.width, r.face.rect.height);
  // Wider shine gets twice the radius. With 1000 skin cells, 21 bright ones pass the test (2100 >
  // 2000), so a face side of 160 gives 10; with 20 it gives 5.
  r.shineRadius = static_cast<std::uint8_t>(100 * bright > 2 * skin ? side / 16 : side / 32);
  // The uncapped maximum is stored, not limit. The flag is set last, so a face without skin or
  // bright cells keeps state 0.
  r.shineThreshold = threshold;
  r.shineState = 1;
}

} // namespace

void Beauty_FaceRegionWithRollMargin(const BeautyFaceWork *record, std::int32_t inset, BeautyRect *out,
                                     std::int32_t width, std::int32_t height) {
  const BeautyRect &f = record->face.rect;
  const std::int32_t roll = record->face.roll % 360;
  // Rounds the roll up to a step of 5 degrees: 12 gives 3, and -12 gives 352 / 5 = 70, which is
  // 350 degrees. The index runs from 0 to 72, so the tables need 73 entries.
  const int i = roll >= 0 ? (roll + 4) / 5 : (roll + 364) / 5;
  const std::int32_t h = f.height;
  // The margin follows the face's long axis, less h / inset on both axes. With h = 180, inset = 9
  // and no roll, mx = 0 - 20 = -20 and my = 45 - 20 = 25: the region gets narrower and taller. At
  // 90 degrees the two swap.
  const std::int32_t mx = std::abs(Beauty_SinPercent[i] * (h / 4) / 100) - h / inset;
  const std::int32_t my = std::abs(Beauty_CosPercent[i] * (h / 4) / 100) - h / inset;
  const std::int32_t x = std::max(0, f.x - mx), y = std::max(0, f.y - my);
  *out = {x & ~1, y & ~1, std::min(f.width + 2 * mx, width - x) & ~1,
          std::min(f.height + 2 * my, height - y) & ~1};
}

void Beauty_ShineRegionFromFace(const BeautyFaceWork *record, BeautyRect *out, std::int32_t width,
                                std::int32_t height) {
  Beauty_FaceRegionWithRollMargin(record, 9, out, width, height);
}

// On entry shine holds 0 or 255 per cell; on success it holds blend strengths. The work happens on
// E and F at half its size, inside U, the joint region of the active faces.
FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *library, BeautyImage *shine) {
  FaceAllocator *a = library->allocator;
  const BeautyBoundState &b = library->bound;
  const std::int32_t W = static_cast<std::int32_t>(b.workWidth), H = static_cast<std::int32_t>(b.workHeight);
  const std::int32_t qw = static_cast<std::int32_t>(shine->width),
                     qh = static_cast<std::int32_t>(shine->height);
  const std::int32_t ew = qw / 2, eh = qh / 2;
  BeautyImage E{}, F{};
  struct Release {
    FaceAllocator *a;
    BeautyImage *e, *f;
    ~Release() {
      Beauty_ImageFree(a, e);
      Beauty_ImageFree(a, f);
    }
  } release{a, &E, &F};
  FaceEngineStatus status =
      Beauty_ImageAllocGray(a, &E, static_cast<std::uint32_t>(ew), static_cast<std::uint32_t>(eh));
  if (status != FaceStatus_Ok)
    return status;
  std::fill_n(pixels(E), static_cast<std::size_t>(ew) * eh, 0);
  std::int32_t m = std::max(ew, eh);
  BeautyRect U = {0, 0, 0, 0};
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    if (!r.active)
      continue;
    BeautyRect region, onE;
    Beauty_ShineRegionFromFace(&r, &region, W, H);
    Beauty_ScaleRect(&region, &onE, static_cast<std::int32_t>(b.workToImageX / 8),
                     static_cast<std::int32_t>(b.workToImageY / 8));
    // The smallest region side over the active faces sets the margin and the filter radii below,
    // so one small face reduces them for the whole group. With m = 120 the margin is 30 and the
    // radii are 4, 15 and 5.
    m = std::min({m, onE.width, onE.height});
    if (U.width == 0 || U.height == 0) {
      U = onE;
    } else {
      const std::int32_t x1 = std::max(U.x + U.width, onE.x + onE.width),
                         y1 = std::max(U.y + U.height, onE.y + onE.height);
      U.x = std::min(U.x, onE.x), U.y = std::min(U.y, onE.y);
      U.width = x1 - U.x, U.height = y1 - U.y;
    }
  }
  const std::int32_t g = m / 4;
  U.x = std::max(0, U.x - g), U.y = std::max(0, U.y - g);
  U = {U.x & ~1, U.y & ~1, std::min(U.width + 2 * g, ew - U.x) & ~1,
       std::min(U.height + 2 * g, eh - U.y) & ~1};
  // Eyes and mouth never get strength.
  const std::int32_t kx = static_cast<std::int32_t>((static_cast<std::int64_t>(qw) << 10) / W);
  const std::int32_t ky = static_cast<std::int32_t>((static_cast<std::int64_t>(qh) << 10) / H);
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    // Only faces flagged by detectShine have marks of their own to clear.
    if (!r.active || r.shineState != 1)
      continue;
    const BeautyRect &f = r.face.rect;
    BeautyRect boxes[3];
    int count = 0;
    // An eye box counts only when it lies wholly inside the face rectangle. Two eyes and a mouth
    // fill boxes at most.
    for (const BeautyRect *e : {&r.face.eyeBox1, &r.face.eyeBox2})
      if (e->width != 0 && e->x >= f.x && e->y >= f.y && e->x + e->width <= f.x + f.width &&
          e->y + e->height <= f.y + f.height)
        boxes[count++] = *e;
    BeautyRect mouth;
    Beauty_MouthBoxFromEyes(&W, &H, &r.face.eyeBox1, &r.face.eyeBox2, r.face.roll, &mouth);
    if (mouth.width != 0)
      boxes[count++] = mouth;
    for (int k = 0; k < count; ++k) {
      BeautyRect onMask;
      Beauty_ScaleRect(&boxes[k], &onMask, kx, ky);
      Beauty_ClampRectToImage(&onMask, qw, qh);
      // Clearing comes before the halving, so highlights on eyes and mouth do not seed the spread.
      Beauty_FillRect(&onMask, shine, 0);
    }
  }
  // U is doubled to shine cells and clamped, then derived again from the result, so that both
  // rectangles cover the same area in their own scales.
  BeautyRect Q = {2 * U.x, 2 * U.y, 2 * U.width, 2 * U.height};
  Beauty_OffsetRectClamped(&Q, &Q, 0, 0, 0, 0, qw, qh, BeautyFormat_Gray);
  BeautyRect half = {Q.x / 2, Q.y / 2, Q.width / 2, Q.height / 2};
  Beauty_OffsetRectClamped(&U, &half, 0, 0, 0, 0, ew, eh, BeautyFormat_Gray);
  const std::uint8_t *s = pixels(*shine);
  std::uint8_t *e = pixels(E);
  for (std::int32_t y = Q.y; y + 1 < Q.y + Q.height; y += 2)
    for (std::int32_t x = Q.x; x + 1 < Q.x + Q.width; x += 2) {
      const std::size_t at = static_cast<std::size_t>(y) * qw + x;
      // One marked cell out of four is enough, so that small highlights survive the halving.
      e[static_cast<std::size_t>(y / 2) * ew + x / 2] =
          (s[at] | s[at + 1] | s[at + qw] | s[at + qw + 1]) ? 255 : 0;
    }
  const auto inU = [&](auto &&f) {
    for (std::int32_t y = U.y; y < U.y + U.height; ++y)
      for (std::int32_t x = U.x; x < U.x + U.width; ++x)
        f(static_cast<std::size_t>(y) * ew + x);
  };
  // Closes gaps and widens the marks: a blurred value above 16 needs only about a fifteenth of the
  // window to be marked. Below m = 30 the radius would be 0 and the step is skipped.
  if (m / 30 != 0) {
    if ((status = Beauty_BoxFilter(a, &E, &U, m / 30)) != FaceStatus_Ok)
      return status;
    inU([&](std::size_t at) { e[at] = e[at] > 16 ? 255 : 0; });
  }
  if ((status = Beauty_ImageAllocGray(a, &F, E.width, E.height)) != FaceStatus_Ok)
    return status;
  // F keeps the hard marks while E is blurred into a falloff around them; both are needed in the
  // combination below.
  std::copy_n(e, static_cast<std::size_t>(ew) * eh, pixels(F));
  if ((status = Beauty_BoxFilter(a, &E, &U, m / 8)) != FaceStatus_Ok)
    return status;
  const std::int32_t k = library->config.deflashLevel * 4096 / 340;
  std::uint8_t L[256];
  // Scales by k / 4096, rounded to nearest. Level 85 gives k = 1024, so 255 becomes 64. The
  // results fit a byte up to level 340.
  for (std::int32_t i = 0; i < 256; ++i)
    L[i] = static_cast<std::uint8_t>((((i * k) >> 11) + 1) >> 1);
  std::uint8_t *fp = pixels(F);
  inU([&](std::size_t at) {
    // The larger value wins, so marked cells keep the full strength of the level and their
    // surroundings follow the falloff. kSpread has 128 entries, hence the switch to 255 from 128
    // on.
    fp[at] = L[std::max<std::uint8_t>(e[at] < 128 ? kSpread[e[at]] : 255, fp[at])];
  });
  // A last blur of at least 2 hides the steps between cells before F is enlarged over the caller's
  // mask.
  if ((status = Beauty_BoxFilter(a, &F, &U, std::max(2, m / 24))) != FaceStatus_Ok)
    return status;
  return Beauty_ResizeGrayBilinear(&F, shine);
}

FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *library) {
  if (!library || library->config.deflashLevel == 0)
    return FaceStatus_NothingFound;
  if (library->workCount == 0)
    return FaceStatus_NothingFound;
  const BeautyBoundState &b = library->bound;
  BeautyImage &photo = library->bound.region.image;
  if (!Beauty_ImageIsValid(&photo) || b.workWidth == 0 || b.workHeight == 0)
    return FaceStatus_BadArgument;
  // Becomes the shortest side, in photo pixels, among the faces with eyes; the blur radius of the
  // luma image comes from it.
  std::int32_t m0 = static_cast<std::int32_t>(std::max(photo.width, photo.height));
  bool any = false;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    BeautyFaceWork &r = library->work[i];
    if (!hasEyes(r)) {
      r.shineState = 0;
      continue;
    }
    BeautyRect scaled;
    Beauty_ScaleRect(&r.face.rect, &scaled, static_cast<std::int32_t>(b.workToImageX),
                     static_cast<std::int32_t>(b.workToImageY));
    m0 = std::min({m0, scaled.width, scaled.height});
    any = true;
  }
  if (!any)
    return FaceStatus_NothingFound;
  Images images(library);
  // Prevents enlarging: when the small size is at least as wide as the photo, the photo's own size
  // is used.
  std::uint32_t sw = b.smallWidth, sh = b.smallHeight;
  if (sw >= photo.width)
    sw = photo.width, sh = photo.height;
  // An image left from an earlier step is released first, since the resize fills the same slot.
  Beauty_ImageFree(library->allocator, &library->skin.workingImage);
  FaceEngineStatus status =
      Beauty_ImageResize(library->allocator, &photo, sw, sh, &library->skin.workingImage);
  if (status != FaceStatus_Ok)
    return status;
  if ((status = Beauty_DeflashSkinMap(library)) != FaceStatus_Ok)
    return status;
  BeautyImage &map = library->skin.skinMask;
  // Made the same size as the skin mask, because detectShine reads both with one index.
  if ((status = Beauty_ImageAllocGray(library->allocator, &images.blurred, map.width, map.height)) !=
      FaceStatus_Ok)
    return status;
  Beauty_ExtractPlaneRegion(&photo, 0, nullptr, &images.blurred);
  if ((status = Beauty_BoxFilterRepeat(library->allocator, &images.blurred, m0 / 48, 1)) != FaceStatus_Ok)
    return status;
  switch (photo.format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    break;
  default:
    return FaceStatus_Unsupported;
  }
  const std::int32_t qw = ceilShift(photo.width, 16384), qh = ceilShift(photo.height, 16384);
  if ((status = Beauty_ImageAllocGray(library->allocator, &images.shine, static_cast<std::uint32_t>(qw),
                                      static_cast<std::uint32_t>(qh))) != FaceStatus_Ok)
    return status;
  // detectShine writes only 255, so the cells it skips must already be 0.
  std::fill_n(pixels(images.shine), static_cast<std::size_t>(qw) * qh, 0);
  // Faces that are inactive or lack eyes have their flag reset, so that a state from an earlier
  // call cannot reach the mask builder.
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    BeautyFaceWork &r = library->work[i];
    if (r.active && hasEyes(r))
      detectShine(library, r, images.blurred, images.shine);
    else
      r.shineState = 0;
  }
  // Detection is done with both images, and the mask builder reads neither, so they go before it
  // allocates its own two.
  Beauty_ImageFree(library->allocator, &images.blurred);
  Beauty_ImageFree(library->allocator, &library->skin.skinMask);
  Beauty_DeflashBuildMask(library, &images.shine);
  return Beauty_DeflashCorrect(library, &images.shine);
}
