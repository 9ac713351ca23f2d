/*
 * Stamps a template highlight onto both irises of each face in the work list. Beauty_AddCatchlight
 * decodes the chosen template once into a light plane and a mask plane, which lightFace then reads
 * for every face without changing them. lightFace takes the iris positions from the library's
 * cached analysis, so that analysis must have been prepared before. It limits the mask to the rows
 * between the lids, turns light and mask to the line through the eyes, scales them to the iris
 * size and hands them to the bound stampLight function. Finding nothing to light in one face
 * doesn't stop the others.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyelashline.h"
#include "faceengine/eyes/eyestatus.h"
#include "faceengine/eyes/lzwdecoder.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/kit/rectgeometry.h"

namespace {

std::int32_t r10(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 10));
}

// Grey images freed together at the end of a scope.
struct GrayImages {
  // The allocator is only borrowed and must outlive this object. The destructor hands all six
  // slots to Beauty_ImageFree, and the slots start zeroed, so an early return needs no record of
  // which ones were filled.
  explicit GrayImages(FaceAllocator *a) : allocator(a) {}
  ~GrayImages() {
    for (BeautyImage &image : images)
      Beauty_ImageFree(allocator, &image);
  }
  // A copy would hold the same plane pointers, and both destructors would free them.
  GrayImages(const GrayImages &) = delete;
  GrayImages &operator=(const GrayImages &) = delete;
  FaceAllocator *allocator;
  BeautyImage images[6] = {};
};

// Steps through the source in 16.16 fixed point and rounds down, so the last target pixel still
// reads inside the source. From 120 to 40 columns the step is 3.0 and target column 5 reads column
// 15. The target must already be allocated with sides above zero, as both are divisors.
void resizeNearest(const BeautyImage &source, BeautyImage *target) {
  const std::int64_t sx = static_cast<std::int64_t>(source.width) * 65536 / target->width;
  const std::int64_t sy = static_cast<std::int64_t>(source.height) * 65536 / target->height;
  for (std::uint32_t y = 0; y < target->height; ++y) {
    const std::uint8_t *row = source.planes[0].data + ((y * sy) >> 16) * source.planes[0].stride;
    std::uint8_t *out = target->planes[0].data + static_cast<std::size_t>(y) * target->planes[0].stride;
    for (std::uint32_t x = 0; x < target->width; ++x)
      out[x] = row[(x * sx) >> 16];
  }
}

// The result points into the library's cache and is not a copy, so it holds only while the cache
// stays in place. A null cache or an unknown id gives null.
const BeautyFaceAnalysis *analysisOf(const BeautyLibrary *library, std::int32_t id) {
  const auto *entries = reinterpret_cast<const BeautyFaceAnalysis *>(library->cache);
  for (std::int32_t i = 0; entries && i < library->cacheCount; ++i)
    if (entries[i].faceId == id)
      return &entries[i];
  return nullptr;
}

struct Iris {
  std::int32_t cx, cy, r, top, bottom;
};

// Below this opening (upper lash line over the lower lid, in 1/1024 of the eye's width) the lids meet:
// open eyes, even narrowed ones, show a quarter of their width or more.
constexpr std::int32_t kClosedOpening = 220;

// Whether the landmark eye nearest to the iris is closed. The iris fit of a closed eye follows the lash
// line to a circle on the lid; a highlight there lights the skin.
bool closedEye(const BeautyImage &image, const BeautyFaceWork &record, const Iris &iris) {
  // Without enough landmarks the eye counts as open, so missing data never suppresses a highlight.
  const VTL_POINT *p = record.landmarks;
  if (!p || record.landmarkCount < 24)
    return false;
  // Squared distance from the middle of two landmarks to the iris centre. Only the order of two
  // distances matters, so no root is taken. Landmarks and iris must both be in photo pixels.
  auto distance = [&iris](VTL_POINT a, VTL_POINT b) {
    const std::int64_t x = (a.x + b.x) / 2 - iris.cx, y = (a.y + b.y) / 2 - iris.cy;
    return x * x + y * y;
  };
  const bool second = distance(p[18], p[21]) < distance(p[15], p[12]);
  const std::int32_t opening = Beauty_EyeOpening(&image, p, second);
  // A negative opening counts as not closed. With an eye 100 pixels wide, an opening of 20 gives
  // 204 and is closed, while 25 gives 256 and is open.
  return opening >= 0 && opening < kClosedOpening;
}

// One face's highlights: 0 when both eyes were lit, 97 when the face had nothing usable.
FaceEngineStatus lightFace(BeautyLibrary *library, const BeautyFaceWork &record, const BeautyImage &t,
                           const BeautyImage &a) {
  const BeautyBoundState &b = library->bound;
  const std::int32_t W = static_cast<std::int32_t>(b.imageWidth), H = static_cast<std::int32_t>(b.imageHeight);
  if (!b.stampLight || b.workWidth == 0 || b.workHeight == 0)
    return FaceStatus_NothingFound;
  // Factors from the work image to the photo, with 10 fractional bits: a photo 1920 wide over a
  // work image 480 wide gives 4096, which is 4.0.
  const std::int32_t fx = static_cast<std::int32_t>((b.imageWidth << 10) / b.workWidth);
  const std::int32_t fy = static_cast<std::int32_t>((b.imageHeight << 10) / b.workHeight);
  BeautyRect face, box1, box2;
  Beauty_ScaleRect(&record.face.rect, &face, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox1, &box1, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox2, &box2, fx, fy);
  // A face reaching past the photo is left out; the other faces still get their highlights.
  if (!Beauty_IntersectRects(&face, &box1, &box2, W, H))
    return FaceStatus_NothingFound;
  const BeautyFaceAnalysis *entry = analysisOf(library, record.face.id);
  if (!entry || entry->catchlightPrepared != 1 || !record.active || box1.width == 0 || box1.height == 0 ||
      box2.width == 0 || box2.height == 0 || !entry->catchlightEyes[0].found || !entry->catchlightEyes[1].found)
    return FaceStatus_NothingFound;
  // The cached iris values are relative to the face corner and to the face width at analysis time.
  // If that width was 200 and the face is now 600 wide, s is 3072, and a centreX of 50 lands 150
  // pixels right of face.x.
  const std::int32_t s = entry->catchlightFaceWidth ? (face.width << 10) / entry->catchlightFaceWidth : 0;
  Iris iris[2];
  for (int i = 0; i < 2; ++i) {
    const BeautyEyeAnalysis &e = entry->catchlightEyes[i];
    iris[i] = {r10(static_cast<std::int64_t>(e.centreX) * s) + face.x, r10(static_cast<std::int64_t>(e.centreY) * s) + face.y,
               r10(static_cast<std::int64_t>(e.radius) * s), r10(static_cast<std::int64_t>(e.upperLid) * s) + face.y,
               r10(static_cast<std::int64_t>(e.lowerLid) * s) + face.y};
  }
  // Both eyes share the mean radius, so one scaled light and mask can serve the two.
  const std::int32_t rr = static_cast<std::int32_t>(static_cast<std::uint32_t>(iris[0].r + iris[1].r) >> 1);
  BeautyRect eyes[2];
  for (int i = 0; i < 2; ++i) {
    BeautyRect &e = eyes[i];
    e.x = std::max(iris[i].cx - rr, 0);
    e.y = std::max(iris[i].cy - rr, 0);
    e.width = std::min(iris[i].cx + rr, W - 1) - e.x;
    e.height = std::min(iris[i].cy + rr, H - 1) - e.y;
    Beauty_AlignRectToChroma(&e, b.region.image.format);
    // An iris with (almost) no rectangle gets no highlight and divides nothing.
    if (e.width < 2 || e.height < 2)
      return FaceStatus_NothingFound;
  }
  // The tilt of the line through the two iris boxes; the light and the mask are both turned by its
  // negative below.
  std::int32_t angle = 0, distance = 0;
  Beauty_BoxCentresAngle(&eyes[0], &eyes[1], 0, &angle, &distance);
  FaceAllocator *allocator = library->allocator;
  const std::int32_t tw = static_cast<std::int32_t>(t.width), th = static_cast<std::int32_t>(t.height);
  GrayImages work(allocator);
  BeautyImage &band = work.images[0];
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &band, t.width, t.height);
  if (status != FaceStatus_Ok)
    return status;
  std::memset(band.planes[0].data, 0, static_cast<std::size_t>(tw) * th);
  const std::int32_t smallest = std::min({eyes[0].width, eyes[1].width, eyes[1].height, eyes[0].height});
  // Scale from photo pixels to template rows, with 10 fractional bits. The check above keeps every
  // side at 2 or more, so the division is defined. A 96 pixel template over a 32 pixel iris box
  // gives 3072, and a lid 10 pixels above the centre is then 30 template rows away.
  const std::int64_t s2 = (static_cast<std::int64_t>(std::min(tw, th)) << 10) / smallest;
  std::int32_t up = 0x7FFFFFFF, down = 0x7FFFFFFF;
  // The one mask serves both eyes, so the narrower gap of the two decides on each side.
  for (const Iris &i : iris) {
    up = std::min(up, std::abs(r10(i.cy * s2) - r10(i.top * s2)));
    down = std::min(down, std::abs(r10(i.bottom * s2) - r10(i.cy * s2)));
  }
  // The highlight only where the iris shows between the lids.
  const std::int32_t top = std::max(th / 2 - up, 0), bottom = std::min(th / 2 + down, th - 1);
  // Rows are addressed with tw bytes each, as in the clearing above. At least the middle row is
  // set, because top can't pass th / 2.
  for (std::int32_t y = top; y <= bottom; ++y)
    std::memset(band.planes[0].data + static_cast<std::ptrdiff_t>(y) * tw, 255, static_cast<std::size_t>(tw));
  const std::int32_t k = th >> 2;
  // Repeated box filtering softens the hard band edges at the lids. A failed pass ends the
  // blurring, and the face goes on with the band as it stands.
  for (int pass = 0; k > 1 && pass < 4; ++pass)
    if (Beauty_BoxFilter(allocator, &band, nullptr, k) != FaceStatus_Ok)
      break;
  // Combines the band with the template's own mask; 255 times 255 gives 254 after the shift.
  for (std::int32_t i = 0; i < tw * th; ++i)
    band.planes[0].data[i] = static_cast<std::uint8_t>((band.planes[0].data[i] * a.planes[0].data[i]) >> 8);
  std::uint8_t *turnedLight = nullptr, *turnedMask = nullptr;
  std::int32_t lw = 0, lh = 0, mw = 0, mh = 0;
  status = Beauty_RotateGrayBuffer(allocator, t.planes[0].data, tw, th, -angle, &turnedLight, &lw, &lh);
  if (status != FaceStatus_Ok)
    return status;
  // Handing the buffer to work at once means that a failure of the second rotation still frees it.
  work.images[1] = Beauty_GrayView(turnedLight, lw, lh);
  status = Beauty_RotateGrayBuffer(allocator, band.planes[0].data, tw, th, -angle, &turnedMask, &mw, &mh);
  if (status != FaceStatus_Ok)
    return status;
  work.images[2] = Beauty_GrayView(turnedMask, mw, mh);
  std::int32_t nw = 0, nh = 0;
  // Fits the turned template to the smaller eye box along its longer side and keeps its
  // proportions, with even sides. A 120 by 90 template for boxes 40 wide becomes 40 by 30.
  if (lw > lh) {
    nw = std::min(eyes[0].width, eyes[1].width) & ~1;
    nh = static_cast<std::int32_t>(static_cast<std::uint32_t>(lh) * static_cast<std::uint32_t>(nw) / static_cast<std::uint32_t>(lw)) & ~1;
  } else {
    nh = std::min(eyes[0].height, eyes[1].height) & ~1;
    nw = static_cast<std::int32_t>(static_cast<std::uint32_t>(lw) * static_cast<std::uint32_t>(nh) / static_cast<std::uint32_t>(lh)) & ~1;
  }
  if (nw < 1 || nh < 1)
    return FaceStatus_NothingFound;
  BeautyImage &light = work.images[3], &mask = work.images[4];
  status = Beauty_ImageAllocGray(allocator, &light, static_cast<std::uint32_t>(nw), static_cast<std::uint32_t>(nh));
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(allocator, &mask, static_cast<std::uint32_t>(nw), static_cast<std::uint32_t>(nh));
  if (status != FaceStatus_Ok)
    return status;
  resizeNearest(work.images[1], &light);
  resizeNearest(work.images[2], &mask);
  std::int32_t bright[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    if (Beauty_RegionBrightLevel(allocator, &b.region.image, &eyes[i], &bright[i]) != FaceStatus_Ok)
      bright[i] = 0;
  // The mean brightness of the two boxes times the level, over 256: levels 120 and 100 with a
  // setting of 128 give 220 * 128 >> 9 = 55. A box whose brightness can't be measured adds 0.
  const std::uint32_t strength =
      static_cast<std::uint32_t>(((bright[0] + bright[1]) * static_cast<std::int32_t>(library->config.catchlightLevel)) >> 9);
  BeautyImage *image = &library->bound.region.image;
  bool lit = false;
  for (int i = 0; i < 2 && status == FaceStatus_Ok; ++i) {
    if (closedEye(*image, record, iris[i]))
      continue;
    status = b.stampLight(library, image, &light, &mask, &eyes[i], strength);
    lit = true;
  }
  // One open eye is enough for success; the result is NothingFound only when both were skipped as
  // closed.
  return status == FaceStatus_Ok && !lit ? FaceStatus_NothingFound : status;
}

} // namespace

FaceEngineStatus Beauty_AddCatchlight(BeautyLibrary *library) {
  if (!library || library->config.catchlightLevel == 0 || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  const std::int32_t type = library->config.catchlightType;
  if (type < 1 || type > 5)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  // Types count from 1 and template entries from 0. The decoded buffer belongs to this function,
  // so each path below has to free it.
  std::uint8_t *decoded =
      Beauty_DecodeTemplateEntry(allocator, &Beauty_CatchlightTemplates, static_cast<std::uint32_t>(type - 1));
  BeautyTemplateHeader header{};
  if (!decoded || !Beauty_ReadTemplateHeader(decoded, &header)) {
    Beauty_FreeKitArray(allocator, decoded);
    return FaceStatus_OutOfMemory;
  }
  if (!header.hasImage || !header.hasMask) {
    Beauty_FreeKitArray(allocator, decoded);
    return FaceStatus_NothingFound;
  }
  GrayImages planes(allocator);
  BeautyImage &t = planes.images[0], &a = planes.images[1];
  const std::size_t plane = static_cast<std::size_t>(header.width) * header.height;
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &t, header.width, header.height);
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(allocator, &a, header.width, header.height);
  if (status == FaceStatus_Ok) {
    // The decoded data is a 16 byte header, the light plane and then a mask plane of the same
    // size. Each is copied as one block, which needs rows without padding.
    std::memcpy(t.planes[0].data, decoded + 16, plane);
    std::memcpy(a.planes[0].data, decoded + 16 + plane, plane);
  }
  // Freed before the status is looked at, so success and failure share this one release.
  Beauty_FreeKitArray(allocator, decoded);
  if (status != FaceStatus_Ok)
    return status;
  EyeStatus result;
  for (std::int32_t i = 0; i < library->workCount; ++i)
    result.add(lightFace(library, library->work[i], t, a));
  return result.code;
}
