/*
 * Builds the photos and library objects that the eye tests run on. A picture starts as flat skin
 * with neutral chroma; adding a face paints two eyes, derives landmarks, boxes and iris data from
 * the same centres and width, and points the library at the grown lists. The library's image
 * shares the picture's pixels, so an effect changes the picture directly. Picture memory comes
 * from the built-in allocator, which keeps it out of the scene's block counts.
 */
#include "tests/faceengine/eyes/eyetestkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "faceengine/eyes/eyeluma.h"

EyePicture::EyePicture(std::uint32_t width, std::uint32_t height, std::uint8_t luma, BeautyPixelFormat format) {
  Beauty_ImageAlloc(FaceAllocator_Builtin(), &image, width, height, format);
  for (int p = 0; p < Beauty_FormatPlaneCount(format); ++p) {
    std::uint32_t rowBytes = 0, rows = 0;
    Beauty_PlaneLayout(format, width, height, p, &rowBytes, &rows);
    // Fills stride times rows, so padding bytes are defined too and whole-plane comparisons stay
    // meaningful. 128 is neutral chroma; the luma is overwritten next.
    std::memset(image.planes[p].data, 128, static_cast<std::size_t>(image.planes[p].stride) * rows);
  }
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      setLuma(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), luma);
}

EyePicture::~EyePicture() {
  Beauty_ImageFree(FaceAllocator_Builtin(), &image);
}

std::uint8_t EyePicture::luma(std::int32_t x, std::int32_t y) const {
  std::int32_t offset = 0, step = 0;
  Beauty_LumaLayout(image.format, true, &offset, &step);
  return *Beauty_LumaAt(&image, offset, step, x, y);
}

void EyePicture::setLuma(std::int32_t x, std::int32_t y, std::uint8_t value) {
  std::int32_t offset = 0, step = 0;
  Beauty_LumaLayout(image.format, true, &offset, &step);
  *Beauty_LumaAt(&image, offset, step, x, y) = value;
}

// Planes follow one another in order, padding included, so the first plane starts at index 0;
// changedLuma relies on this.
std::vector<std::uint8_t> EyePicture::bytes() const {
  std::vector<std::uint8_t> out;
  for (int p = 0; p < Beauty_FormatPlaneCount(image.format); ++p) {
    std::uint32_t rowBytes = 0, rows = 0;
    Beauty_PlaneLayout(image.format, image.width, image.height, p, &rowBytes, &rows);
    out.insert(out.end(), image.planes[p].data,
               image.planes[p].data + static_cast<std::size_t>(image.planes[p].stride) * rows);
  }
  return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> EyePicture::changedLuma(const std::vector<std::uint8_t> &before) const {
  std::vector<std::pair<std::int32_t, std::int32_t>> changed;
  std::int32_t offset = 0, step = 0;
  Beauty_LumaLayout(image.format, true, &offset, &step);
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(image.height); ++y)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(image.width); ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * image.planes[0].stride + offset + static_cast<std::size_t>(x) * step;
      if (before[at] != image.planes[0].data[at])
        changed.emplace_back(x, y);
    }
  return changed;
}

namespace {

// With y pointing down, positive degrees turn clockwise on screen: at 90 degrees a point 10 to the
// right of the centre lands 10 below it.
VTL_POINT turn(VTL_POINT p, VTL_POINT centre, double degrees) {
  const double r = degrees * 3.14159265358979 / 180.0;
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  return {static_cast<std::int32_t>(std::lround(centre.x + dx * std::cos(r) - dy * std::sin(r))),
          static_cast<std::int32_t>(std::lround(centre.y + dx * std::sin(r) + dy * std::cos(r)))};
}

} // namespace

std::vector<VTL_POINT> eyeLandmarks(const EyeFace &f) {
  std::vector<VTL_POINT> p(FaceLandmarkPoints);
  // Width 90 gives h 45, q 22, up 15 and down 10, so an eye at (150, 150) has corners at x 105 and
  // 195 and upper lid points at y 135.
  const std::int32_t h = f.eyeWidth / 2, q = f.eyeWidth / 4;
  const std::int32_t up = f.eyeWidth * 17 / 100, down = f.eyeWidth * 12 / 100;
  const VTL_POINT a = f.eye1, b = f.eye2;
  p[15] = {a.x - h, a.y};
  p[12] = {a.x + h, a.y};
  p[16] = {a.x - q, a.y - up};
  p[17] = {a.x + q, a.y - up};
  p[14] = {a.x - q, a.y + down};
  p[13] = {a.x + q, a.y + down};
  p[18] = {b.x - h, b.y};
  p[21] = {b.x + h, b.y};
  p[19] = {b.x - q, b.y - up};
  p[20] = {b.x + q, b.y - up};
  p[23] = {b.x - q, b.y + down};
  p[22] = {b.x + q, b.y + down};
  // Only the landmarks turn. The eyes that addFace paints and the boxes it sets stay at the
  // unturned centres.
  const VTL_POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (f.tilt)
    for (int i = 12; i <= 23; ++i)
      p[static_cast<std::size_t>(i)] = turn(p[static_cast<std::size_t>(i)], mid, f.tilt);
  return p;
}

BeautyRect eyeBox(VTL_POINT centre, std::int32_t width) {
  return {centre.x - width / 2, centre.y - width / 2, width, width};
}

EyeScene::EyeScene(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format, std::uint8_t skin)
    : picture(width, height, skin, format) {
  FaceTestAllocator_Init(&allocator, 0);
  library.allocator = FaceTestAllocator_Base(&allocator);
  library.bound.region.image = picture.image;
  library.bound.imageWidth = library.bound.workWidth = width;
  library.bound.imageHeight = library.bound.workHeight = height;
  // addFace returns a reference into work. Room for eight faces keeps earlier references valid; a
  // ninth could move the records.
  work.reserve(8);
  cache.reserve(8);
}

EyeScene::~EyeScene() = default;

// Has to run after faces are added: the counts change, and the data pointers may. The cast relies
// on a BeautyFaceAnalysis being readable as a BeautyFaceCacheRecord.
void EyeScene::rebind() {
  library.work = work.data();
  library.workCount = static_cast<std::int32_t>(work.size());
  library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache.data());
  library.cacheCount = static_cast<std::int32_t>(cache.size());
}

BeautyFaceWork &EyeScene::addFace(const EyeFace &f, bool analysed) {
  eyes.push_back(f);
  // Each landmark list has its own heap object, so the raw pointers in the work records survive
  // growth of the outer vector.
  landmarks.push_back(std::make_unique<std::vector<VTL_POINT>>(eyeLandmarks(f)));
  VTL_POINT *lm = landmarks.back()->data();
  // Paint the eyes: sclera between the lids, the iris and pupil, and a dark line along the upper lid.
  const std::int32_t w = f.eyeWidth;
  for (const VTL_POINT c : {f.eye1, f.eye2}) {
    for (std::int32_t y = c.y - w; y <= c.y + w; ++y) {
      for (std::int32_t x = c.x - w; x <= c.x + w; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(picture.image.width) ||
            y >= static_cast<std::int32_t>(picture.image.height))
          continue;
        // The eye opening is an ellipse; for w = 90 its half-axes are 45 and 14.4. The pupil has
        // radius 6.3 and the iris 18, so the lids cut the iris at top and bottom. In the centre
        // column the dark line (e up to 1.25) falls 15 and 16 rows above the centre.
        const double ex = (x - c.x) / (w * 0.5), ey = (y - c.y) / (w * 0.16);
        const double e = ex * ex + ey * ey;
        const double r = std::hypot(x - c.x, y - c.y);
        if (e <= 1.0)
          picture.setLuma(x, y, r < w * 0.07 ? 20 : (r < w * 0.2 ? static_cast<std::uint8_t>(f.irisLuma) : 215));
        else if (e <= 1.25 && y < c.y)
          picture.setLuma(x, y, 70);
      }
    }
  }
  BeautyFaceWork r{};
  r.face.size = sizeof(BeautyFace);
  r.face.id = static_cast<std::int32_t>(work.size()) + 1;
  // The face around the eyes, kept inside the photo.
  const std::int32_t W = static_cast<std::int32_t>(picture.image.width), H = static_cast<std::int32_t>(picture.image.height);
  // Eyes at (150, 150) and (330, 150) with w = 90 in a 480 x 300 photo give a rectangle at (15,
  // 15) of 450 x 285; the height would be 360 without the photo's edge.
  const std::int32_t fx = std::max(0, f.eye1.x - w * 3 / 2), fy = std::max(0, f.eye1.y - w * 3 / 2);
  r.face.rect = {fx, fy, std::min(W - fx, f.eye2.x + w * 3 / 2 - fx), std::min(H - fy, f.eye1.y + w * 5 / 2 - fy)};
  r.face.roll = f.tilt;
  r.face.eyeBox1 = eyeBox(f.eye1, w);
  r.face.eyeBox2 = eyeBox(f.eye2, w);
  r.face.landmarks = lm;
  r.face.landmarkCount = FaceLandmarkPoints;
  r.landmarks = lm;
  r.landmarkCount = FaceLandmarkPoints;
  r.active = 1;
  r.prepared = 1;
  work.push_back(r);
  if (analysed) {
    BeautyFaceAnalysis a{};
    a.faceId = r.face.id;
    // The irises relative to the face rectangle, at the face's own width.
    a.catchlightFaceWidth = r.face.rect.width;
    a.catchlightPrepared = 1;
    const VTL_POINT centres[2] = {f.eye1, f.eye2};
    for (int i = 0; i < 2; ++i) {
      BeautyEyeAnalysis &e = a.catchlightEyes[i];
      // For that same face the radius is 18, the first centre (135, 135) within the rectangle, and
      // its lids lie at 121 and 149.
      const std::int32_t radius = w * 20 / 100;
      e.centreX = centres[i].x - r.face.rect.x;
      e.centreY = centres[i].y - r.face.rect.y;
      e.radius = radius;
      e.area = {e.centreX - radius, e.centreY - radius, 2 * radius, 2 * radius};
      e.found = 1;
      e.upperLid = e.centreY - w * 16 / 100;
      e.lowerLid = e.centreY + w * 16 / 100;
    }
    cache.push_back(a);
  }
  rebind();
  return work.back();
}

// The copies still point at the scene's landmark arrays, so they must not be used after the scene
// is gone.
std::vector<BeautyFace> EyeScene::faces() const {
  std::vector<BeautyFace> out;
  for (const BeautyFaceWork &r : work)
    out.push_back(r.face);
  return out;
}

void shadowOn(BeautyConfigState &config, std::int32_t type) {
  config.eyeshadowLevel = 255;
  config.eyeshadowType = type;
  // Layer k takes the three entries from 3k to 3k + 2, nine in all. Other settings, mascara
  // included, keep their values.
  for (int k = 0; k < 3; ++k) {
    config.eyeshadowColours[3 * k] = 90;
    config.eyeshadowColours[3 * k + 1] = 170;
    config.eyeshadowColours[3 * k + 2] = 110;
  }
}
