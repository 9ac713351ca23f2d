/*
 * Finds small colour spots on the faces of the bound photo and replaces them in place with a blur
 * of their surroundings. For each active face record, geometry chooses a work region, a larger
 * grown region and a reduction k; smoothness and skinFlags measure the reduced copy, and
 * candidates turns both results into a spot map. removeOnFace then limits the map to the face,
 * sets its peak to the configured level and passes it with blurred planes to
 * Beauty_BlendBlemishes. The intermediate images belong to one FaceImages, which frees them on
 * every return. Two of them are lent to library->skin during the skin step, so calls on one
 * library must not overlap.
 */
#include "faceengine/skin/blemishremoval.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/beautypixelformat.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/kit/symmetriceigen.h"
#include "faceengine/skin/facecolourmodel.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/tonecurves.h"

namespace {

bool hasBox(const BeautyRect &r) {
  return r.width != 0 && r.height != 0;
}

// Clearing the low bit moves the position down and never lengthens a side, so a rectangle inside
// the image stays inside: x 5 with width 7 becomes x 4 with width 6.
void alignToFamily(BeautyRect *r, BeautyPixelFormat format) {
  const unsigned family = Beauty_FormatFamily(format);
  if (family == 2 || family == 3) {
    r->x &= ~1;
    r->width &= ~1;
  }
  if (family == 3) {
    r->y &= ~1;
    r->height &= ~1;
  }
}

// The position is clamped first because the room left depends on it. The size does not shrink by
// the distance moved: x -10 with width 100 becomes x 0, still 100 wide if the image allows. w and
// h must be at least 1.
void clampToImage(BeautyRect *r, std::int32_t w, std::int32_t h) {
  r->x = std::clamp(r->x, 0, w - 1);
  r->y = std::clamp(r->y, 0, h - 1);
  r->width = std::clamp(r->width, 0, w - r->x);
  r->height = std::clamp(r->height, 0, h - r->y);
}

BeautyRect divided(const BeautyRect &r, std::int32_t k) {
  return {r.x / k, r.y / k, r.width / k, r.height / k};
}

std::uint8_t *pixels(BeautyImage &g) {
  return g.planes[0].data;
}

std::size_t area(const BeautyImage &g) {
  return static_cast<std::size_t>(g.width) * g.height;
}

// Every image one face uses, all freed when the face ends.
struct FaceImages {
  explicit FaceImages(BeautyLibrary *l) : library(l) {}
  ~FaceImages() {
    for (BeautyImage *g : {&copy, &grown, &luma, &small, &variation, &smooth, &skin, &red, &chroma,
                           &candidates, &map, &faceArea, &planes[0], &planes[1], &planes[2]})
      Beauty_ImageFree(library->allocator, g);
    // skinFlags can return early with workingImage still pointing into copy, so the library's
    // references are dropped together with the pixels.
    library->skin.workingImage = {};
    library->skin.skinMask = {};
  }
  FaceImages(const FaceImages &) = delete;
  FaceImages &operator=(const FaceImages &) = delete;
  BeautyLibrary *library;
  BeautyImage copy{}, grown{}, luma{}, small{}, variation{}, smooth{}, skin{}, red{}, chroma{}, candidates{},
      map{}, faceArea{}, planes[3]{};
};

// A reduced copy of a rectangle of the photo in its format, width (and for 4:2:0 height) even.
FaceEngineStatus scaledRegionCopy(FaceAllocator *allocator, const BeautyImage *photo, const BeautyRect &rect,
                                  std::int32_t k, BeautyImage *out) {
  if (!Beauty_ImageIsValid(photo))
    return FaceStatus_BadArgument;
  BeautyRect size = {0, 0, rect.width / k, rect.height / k};
  alignToFamily(&size, photo->format);
  if (size.width <= 0 || size.height <= 0)
    return FaceStatus_NothingFound;
  FaceEngineStatus status = Beauty_ImageAlloc(allocator, out, static_cast<std::uint32_t>(size.width),
                                              static_cast<std::uint32_t>(size.height), photo->format);
  if (status != FaceStatus_Ok)
    return status;
  const BeautyRegionImage whole = {*photo, 0, 0, static_cast<std::int32_t>(photo->width),
                                   static_cast<std::int32_t>(photo->height)};
  return Beauty_ScaleRegionToImage(&whole, &rect, out);
}

// The image is cleared first, so a refused size leaves nothing for FaceImages to free. Pixels it
// still owned would be lost, so pass only an unused or freed image.
FaceEngineStatus newGray(FaceAllocator *allocator, BeautyImage *g, std::int32_t w, std::int32_t h) {
  *g = {};
  if (w <= 0 || h <= 0)
    return FaceStatus_NothingFound;
  return Beauty_ImageAllocGray(allocator, g, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

FaceEngineStatus duplicate(FaceAllocator *allocator, const BeautyImage &source, BeautyImage *out) {
  const FaceEngineStatus status = Beauty_ImageAllocGray(allocator, out, source.width, source.height);
  if (status == FaceStatus_Ok)
    std::copy_n(source.planes[0].data, area(source), out->planes[0].data);
  return status;
}

// 255 on smooth skin, falling to 0 where the luma varies, at the copy's size.
FaceEngineStatus smoothness(FaceImages &f, BeautyPixelFormat format) {
  FaceAllocator *a = f.library->allocator;
  const std::int32_t w = static_cast<std::int32_t>(f.copy.width),
                     h = static_cast<std::int32_t>(f.copy.height);
  FaceEngineStatus status = newGray(a, &f.luma, w, h);
  if (status != FaceStatus_Ok)
    return status;
  Beauty_ExtractPlaneRegion(&f.copy, 0, nullptr, &f.luma);
  // Brings the longer side near 80, rounding the ratio to nearest: 300 gives 960 in 256ths, then 7
  // halves, then p = 4 and a side of 75. Smaller sides count as 80, which gives p = 1.
  const std::int32_t p = Beauty_NearestPowerOfTwo((std::max({w, h, 80}) * 256 / 80 / 128 + 1) / 2);
  BeautyRect size = {0, 0, w / p, h / p};
  alignToFamily(&size, format);
  if ((status = newGray(a, &f.small, size.width, size.height)) != FaceStatus_Ok)
    return status;
  const BeautyRegionImage whole = {f.luma, 0, 0, w, h};
  const BeautyRect all = {0, 0, w, h};
  if ((status = Beauty_ScaleRegionToImage(&whole, &all, &f.small)) != FaceStatus_Ok)
    return status;
  Beauty_ImageFree(a, &f.luma);
  // Blurring the difference from the blur measures how much luma varies around a pixel, not just
  // at it. v is used across both filter calls, so they must keep the same pixel buffer.
  if ((status = duplicate(a, f.small, &f.variation)) != FaceStatus_Ok ||
      (status = Beauty_BoxFilterRepeat(a, &f.variation, 5, 1)) != FaceStatus_Ok)
    return status;
  std::uint8_t *v = pixels(f.variation);
  const std::uint8_t *s = pixels(f.small);
  for (std::size_t i = 0; i < area(f.small); ++i)
    v[i] = static_cast<std::uint8_t>(std::abs(s[i] - v[i]));
  if ((status = Beauty_BoxFilterRepeat(a, &f.variation, 5, 1)) != FaceStatus_Ok)
    return status;
  // An average difference of 0 gives 255, 3 gives 204, and 15 or more gives 0, since 17 * 15 is
  // 255.
  for (std::size_t i = 0; i < area(f.variation); ++i)
    v[i] = static_cast<std::uint8_t>(255 - 17 * std::min<std::int32_t>(v[i], 15));
  if ((status = newGray(a, &f.smooth, w, h)) != FaceStatus_Ok)
    return status;
  status = Beauty_ResizeGrayBilinear(&f.variation, &f.smooth);
  Beauty_ImageFree(a, &f.small);
  Beauty_ImageFree(a, &f.variation);
  return status;
}

// 1 where the copy's colour belongs to the skin measured over the whole copy, else 0.
FaceEngineStatus skinFlags(FaceImages &f) {
  BeautyLibrary *library = f.library;
  library->skin.workingImage = f.copy;
  FaceEngineStatus status = Beauty_ImageAllocGray(library->allocator, &f.skin, f.copy.width, f.copy.height);
  if (status != FaceStatus_Ok)
    return status;
  std::fill_n(pixels(f.skin), area(f.skin), 0);
  library->skin.skinMask = f.skin;
  std::int32_t means[3], covariance[9];
  const BeautyRect all = {0, 0, static_cast<std::int32_t>(f.copy.width),
                          static_cast<std::int32_t>(f.copy.height)};
  status = Beauty_SkinColourStats(&f.copy, &all, means, covariance);
  if (status == FaceStatus_Ok) {
    std::int64_t m[9], v[9], d[3];
    for (int i = 0; i < 9; ++i)
      m[i] = static_cast<std::int64_t>(covariance[i]) * 4096;
    Beauty_SymmetricEigen3x3(m, v, d, 12);
    std::int32_t axes[9];
    for (int i = 0; i < 9; ++i)
      axes[i] = static_cast<std::int32_t>(v[i] >> 5);
    // The squared distance of the mean chroma from neutral 128 carries the same factor of 4096 as
    // the matrix: means of 108 and 148 give 800 * 4096.
    const std::int64_t db = means[1] - 128, dr = means[2] - 128;
    status = Beauty_BuildSkinMask(library, &f.copy, means, axes, (db * db + dr * dr) * 4096);
  }
  library->skin.workingImage = {};
  library->skin.skinMask = {};
  std::uint8_t *s = pixels(f.skin);
  for (std::size_t i = 0; i < area(f.skin); ++i)
    s[i] = s[i] > 40 ? 1 : 0;
  return status;
}


// The candidate map: spots whose Cr departs from neutral more than their neighbourhood's, on smooth skin.
FaceEngineStatus candidates(FaceImages &f, std::int32_t sx, std::int32_t sy) {
  FaceAllocator *a = f.library->allocator;
  const std::int32_t w = static_cast<std::int32_t>(f.copy.width),
                     h = static_cast<std::int32_t>(f.copy.height);
  FaceEngineStatus status = newGray(a, &f.chroma, w / sx, h / sy);
  if (status == FaceStatus_Ok)
    status = newGray(a, &f.red, w, h);
  if (status != FaceStatus_Ok)
    return status;
  Beauty_ExtractPlaneRegion(&f.copy, 2, nullptr, &f.chroma);
  std::uint8_t *hr = pixels(f.red);
  const std::uint8_t *skin = pixels(f.skin);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const std::int32_t cx = std::min(x / sx, static_cast<std::int32_t>(f.chroma.width) - 1);
      const std::int32_t cy = std::min(y / sy, static_cast<std::int32_t>(f.chroma.height) - 1);
      // Non-skin becomes 255, which is 127 away from neutral. Beside skin whose Cr lies above 128
      // this raises the local average, so pixels along that border are less likely to count as
      // spots.
      hr[i] = skin[i] ? f.chroma.planes[0].data[static_cast<std::size_t>(cy) * f.chroma.width + cx] : 255;
    }
  Beauty_ImageFree(a, &f.chroma);
  if ((status = duplicate(a, f.red, &f.candidates)) != FaceStatus_Ok ||
      (status = Beauty_BoxFilterRepeat(a, &f.candidates, std::max(w / 27, 3), 1)) != FaceStatus_Ok)
    return status;
  std::uint8_t *k = pixels(f.candidates);
  const std::uint8_t *e = pixels(f.smooth);
  for (std::size_t i = 0; i < area(f.red); ++i) {
    // Cr 150 in surroundings averaging 146 departs by 22 against 18 and counts as a spot; 147
    // departs by only 1 more and does not.
    const bool spot = std::abs(hr[i] - 128) - std::abs(k[i] - 128) > 1;
    k[i] = spot && skin[i] ? e[i] : 0;
  }
  Beauty_StretchGray(&f.candidates, 255);
  if ((status = Beauty_BoxFilterRepeat(a, &f.candidates, std::max(w / 107, 3), 1)) != FaceStatus_Ok)
    return status;
  // The blur lowers the peak of a small spot and doubling lifts it again: 100 becomes 200, and
  // values from 128 up saturate.
  for (std::size_t i = 0; i < area(f.candidates); ++i)
    k[i] = static_cast<std::uint8_t>(std::min(2 * k[i], 255));
  Beauty_ImageFree(a, &f.red);
  return Beauty_BoxFilterRepeat(a, &f.candidates, std::max((std::max(w, h) / 57) | 1, 3), 1);
}

// Once geometry returns, face is in reduced pixels while region and grown are still in photo
// pixels, so they must be divided by k before they are combined with face.
struct FaceGeometry {
  BeautyRect face;
  BeautyRect region, grown;
  std::int32_t k;
};

// The work region around the face, its grown region and the reduction k (all in photo pixels).
FaceGeometry geometry(const BeautyLibrary *library, const BeautyFaceWork &record) {
  const BeautyBoundState &b = library->bound;
  const BeautyImage &photo = b.region.image;
  const std::int32_t W = static_cast<std::int32_t>(photo.width), H = static_cast<std::int32_t>(photo.height);
  // The factors carry 10 fraction bits: a photo 1920 wide with a work width of 320 gives 6144, or
  // 6 times. The work size must not be 0, which Beauty_RemoveBlemishes checks.
  const std::int32_t fx = static_cast<std::int32_t>((static_cast<std::uint64_t>(W) * 1024) / b.workWidth);
  const std::int32_t fy = static_cast<std::int32_t>((static_cast<std::uint64_t>(H) * 1024) / b.workHeight);
  FaceGeometry g{};
  Beauty_ScaleRect(&record.face.rect, &g.face, fx, fy);
  std::int32_t grow, shift;
  if (hasBox(record.face.eyeBox1) && hasBox(record.face.eyeBox2)) {
    BeautyRect e1, e2;
    Beauty_ScaleRect(&record.face.eyeBox1, &e1, fx, fy);
    Beauty_ScaleRect(&record.face.eyeBox2, &e2, fx, fy);
    const std::int64_t dx = (e1.x + (e1.width - 1) / 2) - (e2.x + (e2.width - 1) / 2);
    const std::int64_t dy = (e1.y + (e1.height - 1) / 2) - (e2.y + (e2.height - 1) / 2);
    const std::int32_t d =
        static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
    // The region gains 0.42 eye distances on each side: 100 pixels between the eyes give 84 more
    // size and a shift of -42.
    grow = 21 * d / 25;
    shift = -(21 * d / 50);
  } else {
    grow = 2 * g.face.width / 5;
    shift = -(g.face.width / 5);
  }
  g.region = {g.face.x + shift, g.face.y + shift, g.face.width + grow, g.face.height + grow};
  clampToImage(&g.region, W, H);
  alignToFamily(&g.region, photo.format);
  alignToFamily(&g.face, photo.format);
  // Aims at a longer side near 300: 1200 gives q = 4 and k = 4, while 1000 gives q = 3 and k = 2.
  // k must be a power of two because the blend divides by shifting.
  const std::int32_t q = (std::max({g.region.width, g.region.height, 300}) * 256 / 300 / 128 + 1) / 2;
  g.k = 1;
  while (g.k * 2 <= q)
    g.k *= 2;
  g.face = divided(g.face, g.k);
  const BeautyRect &r = g.region;
  // A twelfth is added on each side, so width 1200 becomes 1400 before clamping.
  g.grown = {r.x - r.width / 12, r.y - r.height / 12, r.width + r.width / 6, r.height + r.height / 6};
  clampToImage(&g.grown, W, H);
  alignToFamily(&g.grown, photo.format);
  return g;
}

// Blemish removal of one face, on a copy of its record.
FaceEngineStatus removeOnFace(BeautyLibrary *library, const BeautyFaceWork &record) {
  FaceAllocator *a = library->allocator;
  BeautyImage *photo = &library->bound.region.image;
  const BeautyPixelFormat format = photo->format;
  const FaceGeometry g = geometry(library, record);
  const std::int32_t k = g.k;
  // Division can leave odd values, so both are aligned again just as scaledRegionCopy does. That
  // keeps regionK the size of f.copy and grownK the size of f.grown, so map and blurred planes
  // line up.
  BeautyRect regionK = divided(g.region, k), grownK = divided(g.grown, k);
  alignToFamily(&regionK, format);
  alignToFamily(&grownK, format);
  FaceImages f(library);
  FaceEngineStatus status = scaledRegionCopy(a, photo, g.region, k, &f.copy);
  if (status != FaceStatus_Ok)
    return status;
  if (!Beauty_ImageIsValid(&f.copy))
    return FaceStatus_NothingFound;
  if ((status = smoothness(f, format)) != FaceStatus_Ok || (status = skinFlags(f)) != FaceStatus_Ok)
    return status;
  std::int32_t sx, sy;
  if (!Beauty_ChromaSubsampling(format, &sx, &sy))
    return FaceStatus_Unsupported;
  if ((status = candidates(f, sx, sy)) != FaceStatus_Ok)
    return status;
  // The map over the grown region, the candidates at the work region's place in it.
  if ((status = newGray(a, &f.map, grownK.width, grownK.height)) != FaceStatus_Ok)
    return status;
  const std::int32_t mw = grownK.width, mh = grownK.height;
  std::fill_n(pixels(f.map), area(f.map), 0);
  BeautyRect place = {regionK.x - grownK.x, regionK.y - grownK.y, regionK.width, regionK.height};
  Beauty_ClampRectToImage(&place, mw, mh);
  Beauty_AlignRectToChroma(&place, format);
  const std::int32_t cw = std::min(place.width, static_cast<std::int32_t>(f.candidates.width));
  const std::int32_t ch = std::min(place.height, static_cast<std::int32_t>(f.candidates.height));
  for (std::int32_t y = 0; y < ch; ++y)
    std::copy_n(pixels(f.candidates) + static_cast<std::size_t>(y) * f.candidates.width, cw,
                pixels(f.map) + static_cast<std::size_t>(place.y + y) * mw + place.x);
  BeautyRect face = {g.face.x - grownK.x, g.face.y - grownK.y, g.face.width, g.face.height};
  Beauty_ClampRectToImage(&face, mw, mh);
  Beauty_AlignRectToChroma(&face, format);
  // The face area, turned with the face's roll and shifted with its turn.
  if ((status = newGray(a, &f.faceArea, mw, mh)) != FaceStatus_Ok)
    return status;
  std::fill_n(pixels(f.faceArea), area(f.faceArea), 0);
  std::int32_t roll = record.face.roll % 360;
  // Rounds up to the next 5-degree entry: 7 gives 2, and -90 gives 54, the entry for 270. The
  // index runs from 0 to 72, so the tables need 73 entries.
  const int i = roll >= 0 ? (roll + 4) / 5 : (roll + 364) / 5;
  const std::int32_t cs = Beauty_CosPercent[i], sn = Beauty_SinPercent[i];
  const std::int32_t turn = record.face.reserved;
  const std::int32_t t = turn == 45 || turn == 90 ? 1 : turn == -45 || turn == -90 ? -1 : 0;
  // An upright face is extended by a quarter of its height, a lying one by a quarter of its width,
  // and a turned one shifts by an eighth. For 80 by 80 with cosine 100, sine 0 and turn 45, eb is
  // 20, ec 0, dy 0 and dx 10.
  const std::int32_t eb = std::abs((face.height / 4) * cs / 100), ec = std::abs((face.width / 4) * sn / 100);
  const std::int32_t dy = (face.height * t / 8) * sn / 100, dx = (face.width * t / 8) * cs / 100;
  const std::int32_t extra = face.width <= 11 ? 3 : 0;
  BeautyRect faceRect;
  Beauty_OffsetRectClamped(&faceRect, &face, dy - eb - extra, dx - ec - extra, dy + eb + extra,
                           dx + ec + extra, mw, mh, format);
  Beauty_FillRect(&faceRect, &f.faceArea, 255);
  if ((status = Beauty_BoxFilterRepeat(a, &f.faceArea, std::max(regionK.width / 12, 3), 3)) != FaceStatus_Ok)
    return status;
  std::uint8_t *m = pixels(f.map);
  const std::uint8_t *p = pixels(f.faceArea);
  // The blurred area fades the map out towards the face's border. Full values drop slightly, 255 *
  // 255 >> 8 being 254, but the stretch below sets the peak anew.
  for (std::size_t j = 0; j < area(f.map); ++j)
    m[j] = static_cast<std::uint8_t>((m[j] * p[j]) >> 8);
  Beauty_ImageFree(a, &f.faceArea);
  // The strongest spot gets exactly blemishLevel, which the blend uses as a weight out of 256. A
  // uniform map becomes all zero, so nothing is blended, yet the face still counts as done.
  Beauty_StretchGray(&f.map, library->config.blemishLevel);
  // The repair: blurred planes of the grown region, blended through the map.
  Beauty_ImageFree(a, &f.copy);
  if ((status = scaledRegionCopy(a, photo, g.grown, k, &f.grown)) != FaceStatus_Ok)
    return status;
  const std::int32_t gw = static_cast<std::int32_t>(f.grown.width),
                     gh = static_cast<std::int32_t>(f.grown.height);
  const std::int32_t r = std::max(std::min(gw, gh) / 35, 5);
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma is blurred with the same r on smaller planes, so in 4:2:0 its blur reaches about
    // twice as far across the photo as the luma's.
    const std::int32_t w = plane == 0 ? gw : gw / sx, h = plane == 0 ? gh : gh / sy;
    if ((status = newGray(a, &f.planes[plane], w, h)) != FaceStatus_Ok)
      return status;
    Beauty_ExtractPlaneRegion(&f.grown, plane, nullptr, &f.planes[plane]);
    if ((status = Beauty_BoxFilterRepeat(a, &f.planes[plane], r, 1)) != FaceStatus_Ok)
      return status;
  }
  const BeautyBlemishBlend blend = {g.grown, k, &f.map, {&f.planes[0], &f.planes[1], &f.planes[2]}};
  return Beauty_BlendBlemishes(photo, &blend);
}

} // namespace

// Maps the lowest value to 0 and the highest to top: with values from 20 to 120 and top 255, 70
// becomes 127. A flat image becomes all 0. top must lie within 0 to 255, as results are stored in
// bytes.
void Beauty_StretchGray(BeautyImage *gray, std::int32_t top) {
  if (!Beauty_ImageIsValid(gray))
    return;
  std::uint8_t *p = pixels(*gray);
  const std::size_t n = area(*gray);
  const auto [lo, hi] = std::minmax_element(p, p + n);
  // Read out as numbers because lo and hi point into the pixels the loop overwrites.
  const std::int32_t l = *lo, span = *hi - *lo;
  for (std::size_t i = 0; i < n; ++i)
    p[i] = span == 0 ? 0 : static_cast<std::uint8_t>((p[i] - l) * top / span);
}

FaceEngineStatus Beauty_RemoveBlemishes(BeautyLibrary *library) {
  if (!library || library->config.blemishLevel == 0 || !Beauty_ImageIsValid(&library->bound.region.image) ||
      library->bound.workWidth == 0 || library->bound.workHeight == 0)
    return FaceStatus_NothingFound;
  bool done = false;
  FaceEngineStatus firstError = FaceStatus_Ok;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork copy = library->work[i];
    if (!copy.active || copy.face.rect.width == 0 || copy.face.rect.height == 0)
      continue;
    // A failing face does not stop the others. Faces are handled in turn on the same photo, so one
    // that overlaps an earlier face reads pixels already blended.
    const FaceEngineStatus status = removeOnFace(library, copy);
    if (status == FaceStatus_Ok)
      done = true;
    else if (status != FaceStatus_NothingFound && firstError == FaceStatus_Ok)
      firstError = status;
  }
  // A failure is never hidden by a later face's success.
  if (firstError != FaceStatus_Ok)
    return firstError;
  return done ? FaceStatus_Ok : FaceStatus_NothingFound;
}
