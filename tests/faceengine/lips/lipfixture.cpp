/*
 * Draws mouths whose geometry is known, writes them into photos of several pixel layouts and
 * builds the library state the lip code expects around them. A scene works in upright mouth
 * coordinates, and one pair of rotations carries both its pixels and its landmarks to the photo,
 * so the two agree by construction. The rig refers to the photo's bytes and to its own landmark
 * arrays without copying either, so the photo has to outlive it. Memory goes through an allocator
 * that puts guard bytes around each block and counts what is live and what was damaged.
 */
#include "tests/faceengine/lips/lipfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/mouthanalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Wide enough that a row written before or after a mask lands in it.
constexpr std::size_t kGuard = 65536;
// Differs from the 0xA5 that fills the block itself, so the two areas can be told apart in a
// memory dump.
constexpr std::uint8_t kGuardByte = 0x5C;

// Kept in front of the first guard, so that freeing can find the second guard from nothing but the
// block's address.
struct GuardHeader {
  std::uint32_t size;
  std::uint32_t mark;
};
// More than the 8 bytes GuardHeader needs: header and guard together stay a multiple of 16, which
// leaves the block as well aligned as malloc's own address.
constexpr std::size_t kHeader = 16;

// Holds only while base is the first member of GuardAllocator, because the pointer to it is reused
// as a pointer to the whole.
GuardAllocator *self(FaceAllocator *a) {
  return reinterpret_cast<GuardAllocator *>(a);
}

// Nothing to do: the allocator is a member of the rig and goes with it.
void guardRelease(FaceAllocator *) {}

// Lays out header, guard, block, guard and returns the address of the block. Requests are counted
// from 1, refused ones included, so failAt = 3 makes the third return null while 0 turns this off.
// The block is filled with 0xA5, not zeros, so that code relying on cleared memory shows up.
void *guardAlloc(FaceAllocator *a, std::uint32_t size) {
  GuardAllocator *g = self(a);
  ++g->allocations;
  if (size == 0 || (g->failAt != 0 && g->allocations == g->failAt))
    return nullptr;
  auto *raw = static_cast<std::uint8_t *>(std::malloc(kHeader + 2 * kGuard + size));
  if (!raw)
    return nullptr;
  auto *header = reinterpret_cast<GuardHeader *>(raw);
  header->size = size;
  header->mark = 0x4C495053;
  std::memset(raw + kHeader, kGuardByte, kGuard);
  std::memset(raw + kHeader + kGuard + size, kGuardByte, kGuard);
  std::memset(raw + kHeader + kGuard, 0xA5, size);
  ++g->live;
  return raw + kHeader + kGuard;
}

// Counts a damaged block once, however many guard bytes changed, and frees it all the same. The
// header's mark is tested first: if it is gone, the size beside it is not used to look for the
// second guard.
void guardFree(FaceAllocator *a, void *block) {
  if (!block)
    return;
  GuardAllocator *g = self(a);
  auto *raw = static_cast<std::uint8_t *>(block) - kGuard - kHeader;
  const auto *header = reinterpret_cast<const GuardHeader *>(raw);
  bool intact = header->mark == 0x4C495053;
  for (std::size_t i = 0; intact && i < kGuard; ++i)
    intact = raw[kHeader + i] == kGuardByte && raw[kHeader + kGuard + header->size + i] == kGuardByte;
  if (!intact)
    ++g->damaged;
  --g->live;
  std::free(raw);
}

constexpr FaceAllocatorOperations kGuardOperations = {guardRelease, guardAlloc, guardFree};

// Halves round away from zero, so 4.5 becomes 5 and -4.5 becomes -5.
std::int32_t nearest(double v) {
  return static_cast<std::int32_t>(std::lround(v));
}

} // namespace

GuardAllocator::GuardAllocator() : base{&kGuardOperations} {}

namespace {

// A position relative to the mouth's centre in pixels, with the tilt taken out: u runs along the
// mouth and v down across it.
struct Upright {
  double u, v;
};

// The inverse of place. With a tilt of 90 degrees the point 10 below the centre comes back as u =
// 10, v = 0.
Upright upright(const MouthScene &s, double x, double y) {
  const double a = s.angle * kPi / 180, dx = x - s.cx, dy = y - s.cy;
  return {dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a)};
}

// Turns an upright offset by the scene's angle and adds the centre. With y pointing down, a
// positive angle turns clockwise on screen.
VTL_POINT place(const MouthScene &s, double u, double v) {
  const double a = s.angle * kPi / 180;
  return {nearest(s.cx + u * std::cos(a) - v * std::sin(a)),
          nearest(s.cy + u * std::sin(a) + v * std::cos(a))};
}

} // namespace

// Both lips and the opening are bounded by the same parabola, 1 - (u / hw)^2, scaled by their own
// heights: full height in the middle, three quarters halfway out, nothing at the corners. The
// teeth test excludes its border, so a pixel right on the inner edge is lip.
MouthScene::Part MouthScene::partAt(double x, double y) const {
  const Upright p = upright(*this, x, y);
  const double hw = halfWidth * eyeDistance;
  if (std::abs(p.u) >= hw)
    return Skin;
  const double s = 1 - (p.u / hw) * (p.u / hw);
  if (p.v < -upperLip * eyeDistance * s || p.v > lowerLip * eyeDistance * s)
    return Skin;
  const double o = opening * eyeDistance * s;
  return opening > 0 && p.v > -o && p.v < o ? Teeth : Lip;
}

Colour MouthScene::colourAt(std::int32_t x, std::int32_t y) const {
  switch (partAt(x, y)) {
  case Lip: {
    // The texture alternates every two pixels along a row and is shifted by two in the next, like
    // a checkerboard of 2x1 fields. It touches luma only, so a test can expect the chroma to stay
    // as it is.
    const std::int32_t t = ((x + 2 * y) % 4 < 2 ? 1 : -1) * lipTexture;
    return {static_cast<std::uint8_t>(lip.y + t), lip.cb, lip.cr};
  }
  case Teeth:
    return teeth;
  default:
    return skin;
  }
}

// Unlike place, takes shares: u of the half width, v of the eye distance. at(0, -0.1) with eyes
// 120 apart is 12 pixels above the mouth's centre, and u = 1 is a corner whatever the size.
VTL_POINT MouthScene::at(double u, double v) const {
  return place(*this, u * halfWidth * eyeDistance, v * eyeDistance);
}

// Puts points on the same parabolas that partAt uses, so the contours lie on the painted edges to
// within rounding. Points other than those of the mouth stay at zero.
std::vector<VTL_POINT> MouthScene::landmarks() const {
  std::vector<VTL_POINT> p(FaceLandmarkPoints);
  const double hw = halfWidth * eyeDistance, d = eyeDistance;
  auto s = [&](double u) { return 1 - u * u; };
  p[32] = place(*this, -hw, 0);
  p[38] = place(*this, hw, 0);
  const double upper[5] = {-2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3};
  for (int i = 0; i < 5; ++i) {
    p[33 + i] = place(*this, upper[i] * hw, -upperLip * d * s(upper[i]));
    // The sign of u is reversed because the outer contour runs round the mouth: 33 to 37 go left
    // to right along the upper lip, 39 to 43 right to left along the lower.
    p[39 + i] = place(*this, -upper[i] * hw, lowerLip * d * s(upper[i]));
  }
  const double inner[3] = {-0.5, 0, 0.5};
  for (int i = 0; i < 3; ++i) {
    p[62 + i] = place(*this, inner[i] * hw, -opening * d * s(inner[i]));
    // The inner points do not run round: both triples go left to right, so 62 + i and 65 + i face
    // each other and coincide when the mouth is closed.
    p[65 + i] = place(*this, inner[i] * hw, opening * d * s(inner[i]));
  }
  return p;
}

// The centre turns with the mouth, but the box stays parallel to the photo's edges. With eyes 120
// apart it is 36 by 24 and its centre lies 134 pixels above the mouth's.
BeautyRect MouthScene::eyeBox(int which) const {
  const VTL_POINT c = place(*this, (which == 0 ? -0.5 : 0.5) * eyeDistance, -1.115 * eyeDistance);
  const std::int32_t w = nearest(0.3 * eyeDistance), h = nearest(0.2 * eyeDistance);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

BeautyRect MouthScene::faceRect() const {
  const VTL_POINT c = place(*this, 0, -0.7 * eyeDistance);
  const std::int32_t side = nearest(2.2 * eyeDistance);
  return {c.x - side / 2, c.y - side / 2, side, side};
}

// The function keeps its own copy of the scenes, so it may outlive the argument. The background is
// the first scene's skin, and where mouths overlap the later one wins.
std::function<Colour(std::int32_t, std::int32_t)> paintScenes(const std::vector<MouthScene> &scenes) {
  return [scenes](std::int32_t x, std::int32_t y) {
    Colour c = scenes.empty() ? Colour{150, 110, 150} : scenes.front().skin;
    for (const MouthScene &s : scenes)
      if (s.partAt(x, y) != MouthScene::Skin)
        c = s.colourAt(x, y);
    return c;
  };
}

LipPhoto::LipPhoto(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height,
                   const std::function<Colour(std::int32_t, std::int32_t)> &paint) {
  image.format = format;
  image.width = width;
  image.height = height;
  // Rounded up so that an odd last column or row still has a chroma sample: 102 by 61 pixels need
  // 51 by 31.
  const std::uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
  std::size_t offsets[3] = {0, 0, 0};
  std::size_t size = 0;
  // Records offsets instead of pointers, since the buffer is allocated only once the total size is
  // known.
  auto plane = [&](int i, std::uint32_t stride, std::uint32_t rows) {
    image.planes[i].stride = static_cast<std::int32_t>(stride);
    offsets[i] = size;
    size += std::size_t(stride) * rows;
  };
  const bool semi = format == BeautyFormat_SemiPlanar420 || format == BeautyFormat_SemiPlanar420Swapped;
  const bool packed = format == BeautyFormat_YCbYCr || format == BeautyFormat_CbYCrY;
  if (format == BeautyFormat_Planar444)
    plane(0, width, height), plane(1, width, height), plane(2, width, height);
  else if (format == BeautyFormat_Planar422)
    plane(0, width, height), plane(1, cw, height), plane(2, cw, height);
  else if (format == BeautyFormat_Planar420)
    plane(0, width, height), plane(1, cw, ch), plane(2, cw, ch);
  else if (semi)
    plane(0, width, height), plane(1, cw * 2, ch);
  else
    plane(0, cw * 4, height);
  // From here on the buffer must not change size, or the plane pointers set next would dangle.
  bytes.assign(size, 0);
  for (int i = 0; i < 3; ++i)
    if (image.planes[i].stride)
      image.planes[i].data = bytes.data() + offsets[i];
  BeautyPlane *p = image.planes;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const Colour c = paint(std::int32_t(x), std::int32_t(y));
      const bool halfRows = format == BeautyFormat_Planar420 || semi;
      // Subsampled chroma takes the colour of its block's top-left pixel, not an average. Each
      // pixel of the block writes the same value, so the order of writing does not matter.
      const Colour g = paint(std::int32_t(x & ~1u), std::int32_t(halfRows ? y & ~1u : y));
      if (format == BeautyFormat_Planar444) {
        p[0].data[y * width + x] = c.y, p[1].data[y * width + x] = c.cb, p[2].data[y * width + x] = c.cr;
      } else if (format == BeautyFormat_Planar422) {
        p[0].data[y * width + x] = c.y, p[1].data[y * cw + x / 2] = g.cb, p[2].data[y * cw + x / 2] = g.cr;
      } else if (format == BeautyFormat_Planar420) {
        p[0].data[y * width + x] = c.y;
        p[1].data[(y / 2) * cw + x / 2] = g.cb, p[2].data[(y / 2) * cw + x / 2] = g.cr;
      } else if (semi) {
        const bool cbFirst = format == BeautyFormat_SemiPlanar420;
        p[0].data[y * width + x] = c.y;
        p[1].data[(y / 2) * cw * 2 + (x / 2) * 2 + (cbFirst ? 0 : 1)] = g.cb;
        p[1].data[(y / 2) * cw * 2 + (x / 2) * 2 + (cbFirst ? 1 : 0)] = g.cr;
      } else if (packed) {
        // Two pixels share four bytes. With luma first the luma bytes are 0 and 2, otherwise 1 and
        // 3; x & 1 picks between the pair.
        std::uint8_t *q = p[0].data + y * cw * 4 + (x / 2) * 4;
        const bool lumaFirst = format == BeautyFormat_YCbYCr;
        q[(lumaFirst ? 0 : 1) + (x & 1) * 2] = c.y;
        q[lumaFirst ? 1 : 0] = g.cb;
        q[lumaFirst ? 3 : 2] = g.cr;
      }
    }
}

// Mirrors the constructor's layout and works out row lengths from the width again, so it suits
// only photos built there. The coordinates are not checked and must lie inside the photo.
Colour LipPhoto::at(std::int32_t x, std::int32_t y) const {
  const BeautyPlane *p = image.planes;
  const std::uint32_t w = image.width, cw = (w + 1) / 2;
  const std::uint32_t ux = std::uint32_t(x), uy = std::uint32_t(y);
  switch (image.format) {
  case BeautyFormat_Planar444:
    return {p[0].data[uy * w + ux], p[1].data[uy * w + ux], p[2].data[uy * w + ux]};
  case BeautyFormat_Planar422:
    return {p[0].data[uy * w + ux], p[1].data[uy * cw + ux / 2], p[2].data[uy * cw + ux / 2]};
  case BeautyFormat_Planar420:
    return {p[0].data[uy * w + ux], p[1].data[(uy / 2) * cw + ux / 2], p[2].data[(uy / 2) * cw + ux / 2]};
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_SemiPlanar420Swapped: {
    const bool cbFirst = image.format == BeautyFormat_SemiPlanar420;
    const std::uint8_t *q = p[1].data + (uy / 2) * cw * 2 + (ux / 2) * 2;
    return {p[0].data[uy * w + ux], q[cbFirst ? 0 : 1], q[cbFirst ? 1 : 0]};
  }
  default: {
    const std::uint8_t *q = p[0].data + uy * cw * 4 + (ux / 2) * 4;
    const bool lumaFirst = image.format == BeautyFormat_YCbYCr;
    return {q[(lumaFirst ? 0 : 1) + (ux & 1) * 2], q[lumaFirst ? 1 : 0], q[lumaFirst ? 3 : 2]};
  }
  }
}

// Compares byte by byte and not by colour, because subsampled chroma belongs to several pixels. A
// rectangle starting at column 11 of a 4:2:0 photo frees chroma column 5, although pixel 10 uses
// it too. The rectangle is clipped first, so it may reach past the photo; before must be as long
// as the photo's buffer.
bool LipPhoto::sameOutside(const std::vector<std::uint8_t> &before, const BeautyRect &rect) const {
  // Every byte that holds a sample of a pixel inside the rectangle may change; no other.
  std::vector<bool> mayChange(bytes.size(), false);
  const BeautyPlane *p = image.planes;
  const std::uint32_t w = image.width, cw = (w + 1) / 2;
  auto mark = [&](const std::uint8_t *at) { mayChange[std::size_t(at - bytes.data())] = true; };
  for (std::int32_t y = std::max(rect.y, 0); y < std::min<std::int32_t>(rect.y + rect.height, image.height);
       ++y)
    for (std::int32_t x = std::max(rect.x, 0); x < std::min<std::int32_t>(rect.x + rect.width, image.width);
         ++x) {
      const std::uint32_t ux = std::uint32_t(x), uy = std::uint32_t(y);
      switch (image.format) {
      case BeautyFormat_Planar444:
        mark(p[0].data + uy * w + ux), mark(p[1].data + uy * w + ux), mark(p[2].data + uy * w + ux);
        break;
      case BeautyFormat_Planar422:
        mark(p[0].data + uy * w + ux), mark(p[1].data + uy * cw + ux / 2), mark(p[2].data + uy * cw + ux / 2);
        break;
      case BeautyFormat_Planar420:
        mark(p[0].data + uy * w + ux), mark(p[1].data + (uy / 2) * cw + ux / 2),
            mark(p[2].data + (uy / 2) * cw + ux / 2);
        break;
      case BeautyFormat_SemiPlanar420:
      case BeautyFormat_SemiPlanar420Swapped:
        mark(p[0].data + uy * w + ux), mark(p[1].data + (uy / 2) * cw * 2 + (ux / 2) * 2),
            mark(p[1].data + (uy / 2) * cw * 2 + (ux / 2) * 2 + 1);
        break;
      default: {
        const std::uint8_t *q = p[0].data + uy * cw * 4 + (ux / 2) * 4;
        // The whole group of four is freed, so the luma of a neighbour just outside an odd edge
        // goes unchecked in packed layouts.
        for (int k = 0; k < 4; ++k)
          mark(q + k);
      }
      }
    }
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!mayChange[i] && bytes[i] != before[i])
      return false;
  return true;
}

LipRig::LipRig(BeautyImage *photo, const std::vector<MouthScene> &scenes) {
  library.allocator = &allocator.base;
  BeautyBoundState &b = library.bound;
  // Copies the description but not the pixels: the planes still point into the photo, which is how
  // the features' edits reach it.
  b.region.image = *photo;
  b.imageBound = 1;
  b.imageWidth = b.workWidth = photo->width;
  b.imageHeight = b.workHeight = photo->height;
  // 1024 stands for a scale of 1: work image and photo are the same size here, so landmarks need
  // no conversion.
  b.workToImageX = b.workToImageY = 1024;
  b.imageToWorkX = b.imageToWorkY = 1024;
  const std::size_t n = scenes.size();
  points.resize(n);
  // At least one record, so that data() gives a real address even without scenes; workCount still
  // says 0.
  work.resize(std::max<std::size_t>(n, 1));
  std::memset(static_cast<void *>(work.data()), 0, work.size() * sizeof(BeautyFaceWork));
  cache.resize(std::max<std::size_t>(n, 1));
  std::memset(static_cast<void *>(cache.data()), 0, cache.size() * sizeof(BeautyFaceAnalysis));
  for (std::size_t i = 0; i < n; ++i) {
    points[i] = scenes[i].landmarks();
    BeautyFaceWork &r = work[i];
    r.face.size = 104;
    r.face.id = static_cast<std::int32_t>(i + 1);
    r.face.rect = scenes[i].faceRect();
    r.face.roll = static_cast<std::int32_t>(scenes[i].angle);
    r.face.eyeBox1 = scenes[i].eyeBox(0);
    r.face.eyeBox2 = scenes[i].eyeBox(1);
    r.face.landmarks = points[i].data();
    r.face.landmarkCount = FaceLandmarkPoints;
    // The face and the work record refer to the same array, so a test that moves a point changes
    // it for both. The outer vector was sized before the loop, which keeps these addresses valid.
    r.landmarks = points[i].data();
    r.landmarkCount = FaceLandmarkPoints;
    r.active = 1;
    r.prepared = 1;
    // Ties the cache entry to its face; ids begin at 1, so a zeroed entry matches none of them.
    cache[i].faceId = r.face.id;
  }
  library.work = work.data();
  library.workCount = static_cast<std::int32_t>(n);
  library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache.data());
  library.cacheCount = static_cast<std::int32_t>(n);
}

// Frees the masks a mouth analysis left in the cache. Entries were zeroed at the start, so
// pointers that were not filled are null, which guardFree ignores.
LipRig::~LipRig() {
  for (BeautyFaceAnalysis &e : cache) {
    Beauty_Free(library.allocator, e.mouth.upperLip);
    Beauty_Free(library.allocator, e.mouth.lowerLip);
    Beauty_Free(library.allocator, e.mouth.mouthLine);
  }
}

// Stops at the first face that fails and leaves the later ones without an analysis. Masks made up
// to then stay in the cache until the rig is destroyed.
bool LipRig::analyseMouths() {
  for (std::int32_t i = 0; i < library.workCount; ++i)
    if (Beauty_AnalyseMouth(&library, &library.bound.region.image, &work[std::size_t(i)],
                            &cache[std::size_t(i)].mouth) != FaceStatus_Ok)
      return false;
  return true;
}

// The region a lip feature may change: the bounds of the outer lip contour, points 32 to 43, with
// a margin. Points are clamped to the photo before they are measured, but the margin is not, so
// the result can reach past the edges; sameOutside clips it.
BeautyRect lipRect(const LipRig &rig, std::int32_t face) {
  const VTL_POINT *p = rig.work[std::size_t(face)].landmarks;
  const std::int32_t w = std::int32_t(rig.library.bound.imageWidth),
                     h = std::int32_t(rig.library.bound.imageHeight);
  std::int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int i = 32; i <= 43; ++i) {
    const std::int32_t x = std::clamp(p[i].x, 0, w - 1), y = std::clamp(p[i].y, 0, h - 1);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  const std::int32_t bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  // Grown by a fifth (and a pixel for the even rounding) on every side.
  const std::int32_t gx = bw / 5 + 2, gy = bh / 5 + 2;
  // A contour 61 pixels wide gets 61 / 5 + 2 = 14 on each side and becomes 89 wide.
  return {x0 - gx, y0 - gy, bw + 2 * gx, bh + 2 * gy};
}
