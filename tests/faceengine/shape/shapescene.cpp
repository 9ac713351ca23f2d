/*
 * Builds the pictures and the library state that the shape tests run on. A ShapeImage owns the
 * bytes of its planes and describes them in a BeautyImage; luma and chroma find a sample by pixel
 * position in each layout, and paint fills the picture through them. A ShapeLibrary points at such
 * a picture and at its own lists of faces, and addFace turns one description into a work record
 * and a cached analysis. The picture has to outlive the library.
 */
#include "tests/faceengine/shape/shapescene.h"

#include <algorithm>
#include <cmath>

const BeautyPixelFormat kWarpFormats[5] = {BeautyFormat_YCbYCr, BeautyFormat_CbYCrY, BeautyFormat_Planar422,
                                           BeautyFormat_Planar420, BeautyFormat_SemiPlanar420};

namespace {

// Planes are packed tightly: bytes is both the row length and the stride, and a plane that the
// format lacks has zeros.
struct Layout {
  std::uint32_t bytes[3];
  std::uint32_t rows[3];
  int planes;
};

Layout layoutOf(BeautyPixelFormat format, std::uint32_t w, std::uint32_t h) {
  // Halves round up so that the last column or row of an odd size keeps its chroma: width 5 gives
  // 3 samples, and a packed row takes 4 x 3 = 12 bytes.
  const std::uint32_t hw = (w + 1) / 2, hh = (h + 1) / 2;
  switch (format) {
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
    return {{4 * hw, 0, 0}, {h, 0, 0}, 1};
  case BeautyFormat_Planar444:
    return {{w, w, w}, {h, h, h}, 3};
  case BeautyFormat_Planar422:
    return {{w, hw, hw}, {h, h, h}, 3};
  case BeautyFormat_Planar420:
    return {{w, hw, hw}, {h, hh, hh}, 3};
  case BeautyFormat_SemiPlanar420:
    return {{w, 2 * hw, 0}, {h, hh, 0}, 2};
  default:
    // Without planes the data pointers are null, so a picture in a format not listed above must
    // not be painted or read.
    return {{0, 0, 0}, {0, 0, 0}, 0};
  }
}

} // namespace

ShapeImage::ShapeImage(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height) {
  image.format = format;
  image.width = width;
  image.height = height;
  const Layout l = layoutOf(format, width, height);
  // 128 is neutral for chroma. The buffers need their final size before bind takes their
  // addresses.
  for (int p = 0; p < l.planes; ++p)
    planes[std::size_t(p)].assign(std::size_t(l.bytes[p]) * l.rows[p], 128);
  bind();
}

// Copying the members alone would leave the new image pointing into the other picture's buffers,
// and a copy kept for comparison would change along with it; bind points it at its own.
ShapeImage::ShapeImage(const ShapeImage &other) : image(other.image), planes(other.planes) {
  bind();
}

void ShapeImage::bind() {
  const Layout l = layoutOf(image.format, image.width, image.height);
  for (int p = 0; p < 3; ++p)
    image.planes[p] = p < l.planes ? BeautyPlane{std::int32_t(l.bytes[p]), planes[std::size_t(p)].data()}
                                   : BeautyPlane{0, nullptr};
}

std::uint8_t &ShapeImage::luma(std::int32_t x, std::int32_t y) {
  const BeautyPlane &p = image.planes[0];
  switch (image.format) {
  case BeautyFormat_YCbYCr:
  case BeautyFormat_YCbYCrAlt:
    return p.data[y * p.stride + 2 * x];
  case BeautyFormat_CbYCrY:
    return p.data[y * p.stride + 2 * x + 1];
  default:
    return p.data[y * p.stride + x];
  }
}

std::uint8_t &ShapeImage::chroma(int component, std::int32_t x, std::int32_t y) {
  // Component 1 is Cb and 2 is Cr, so c is 0 or 1 and selects the place within an interleaved
  // group.
  const int c = component - 1;
  switch (image.format) {
  case BeautyFormat_YCbYCr:
    // Two pixels share four bytes: for x = 5 the group starts at byte 8, with Cb at 9 and Cr at
    // 11.
    return image.planes[0].data[y * image.planes[0].stride + 4 * (x / 2) + 1 + 2 * c];
  case BeautyFormat_YCbYCrAlt:
    return image.planes[0].data[y * image.planes[0].stride + 4 * (x / 2) + 3 - 2 * c];
  case BeautyFormat_CbYCrY:
    return image.planes[0].data[y * image.planes[0].stride + 4 * (x / 2) + 2 * c];
  case BeautyFormat_Planar444:
    return image.planes[component].data[y * image.planes[component].stride + x];
  case BeautyFormat_Planar422:
    return image.planes[component].data[y * image.planes[component].stride + x / 2];
  case BeautyFormat_Planar420:
    return image.planes[component].data[(y / 2) * image.planes[component].stride + x / 2];
  default:
    return image.planes[1].data[(y / 2) * image.planes[1].stride + 2 * (x / 2) + c];
  }
}

// Pixels that share a chroma sample overwrite one another, and the last one painted wins: in 4:2:0
// the bottom right pixel of each 2 x 2 block.
void ShapeImage::paint(const std::function<YCbCr(std::int32_t x, std::int32_t y)> &colour) {
  for (std::int32_t y = 0; y < std::int32_t(image.height); ++y)
    for (std::int32_t x = 0; x < std::int32_t(image.width); ++x) {
      const YCbCr c = colour(x, y);
      luma(x, y) = c.y;
      chroma(1, x, y) = c.cb;
      chroma(2, x, y) = c.cr;
    }
}

// Hashes the position, so the same pixel gets the same grain in every picture. The result lies in
// -range to range: range 5 takes the hash modulo 11 and subtracts 5. Unsigned arithmetic lets the
// products wrap without harm.
std::int32_t grain(std::int32_t x, std::int32_t y, std::int32_t range) {
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return std::int32_t(h % std::uint32_t(2 * range + 1)) - range;
}

YCbCr portraitColour(std::int32_t x, std::int32_t y, BeautyPoint centre, std::int32_t halfWidth,
                     std::int32_t halfHeight) {
  const double u = double(x - centre.x) / halfWidth, v = double(y - centre.y) / halfHeight;
  std::int32_t luma;
  YCbCr c;
  if (u * u + v * v <= 1) {
    luma = 170;
    c = {0, 110, 150};
    // Two dark eyes on the upper third.
    for (double ex : {-0.4, 0.4}) {
      // Offsets are turned back into pixels so that the eyes are round although the face is not.
      // Half sizes of 300 and 400 around (600, 800) put them at (480, 700) and (720, 700) with a
      // radius of 37.5.
      const double du = (u - ex) * halfWidth, dv = (v + 0.25) * halfHeight;
      if (du * du + dv * dv < double(halfWidth) * halfWidth / 64)
        luma = 50;
    }
  } else {
    luma = (x % 48 < 3 || y % 48 < 3) ? 40 : 200;
    c = {0, 128, 128};
  }
  c.y = std::uint8_t(std::clamp(luma + grain(x, y, 6), 0, 255));
  return c;
}

ShapeLibrary::ShapeLibrary(BeautyImage &image, std::uint32_t failAt) : allocator(failAt) {
  library.allocator = allocator.get();
  BeautyBoundState &b = library.bound;
  b.region.image = image;
  b.imageWidth = image.width;
  b.imageHeight = image.height;
  const std::uint32_t longer = std::max(image.width, image.height);
  // A longer side above 1024 is scaled down to 1024, and both sides are made even: 1200 x 1600
  // becomes 768 x 1024.
  b.workWidth = longer > 1024 ? std::uint32_t(std::uint64_t(image.width) * 1024 / longer) & ~1u : image.width & ~1u;
  b.workHeight = longer > 1024 ? std::uint32_t(std::uint64_t(image.height) * 1024 / longer) & ~1u : image.height & ~1u;
  // A side of one pixel has just been cut to 0, by which the factors below would divide.
  b.workWidth = std::max(b.workWidth, 2u);
  b.workHeight = std::max(b.workHeight, 2u);
  // The factors count in 1/1024 and are truncated: 1200 over 768 gives 1600, and the way back
  // gives 655.
  b.workToImageX = image.width * 1024 / b.workWidth;
  b.workToImageY = image.height * 1024 / b.workHeight;
  b.imageToWorkX = b.workWidth * 1024 / image.width;
  b.imageToWorkY = b.workHeight * 1024 / image.height;
  library.config.slimLevel = 255;
  library.config.eyeEnlargeLevel = 255;
  // Up to 16 faces fit without reallocation, so entries returned by addFace stay valid while more
  // are added.
  work.reserve(16);
  cache.reserve(16);
  sync();
}

// Has to run after each change to the size of work or cache, as the library holds bare pointers
// and counts. Cache entries are viewed as cache records, so stepping through them needs both types
// to have the same size.
void ShapeLibrary::sync() {
  library.work = work.empty() ? nullptr : work.data();
  library.workCount = std::int32_t(work.size());
  library.cache = cache.empty() ? nullptr : reinterpret_cast<BeautyFaceCacheRecord *>(cache.data());
  library.cacheCount = std::int32_t(cache.size());
}

// Takes image pixels. The work record is scaled to the work size, while the analysis keeps image
// pixels: on a 1200 x 1600 picture a box at 300, 400 becomes 192, 256 in the record only.
BeautyFaceAnalysis &ShapeLibrary::addFace(const ShapeFaceSpec &f) {
  const BeautyBoundState &b = library.bound;
  auto toWork = [&b](BeautyRect r) {
    auto sx = [&b](std::int64_t v) { return std::int32_t(std::lround(double(v) * b.workWidth / b.imageWidth)); };
    auto sy = [&b](std::int64_t v) { return std::int32_t(std::lround(double(v) * b.workHeight / b.imageHeight)); };
    return BeautyRect{sx(r.x), sy(r.y), sx(r.width), sy(r.height)};
  };
  BeautyFaceWork record{};
  record.face.size = sizeof(BeautyFace);
  record.face.id = f.id;
  record.face.rect = toWork(f.rect);
  record.face.eyeBox1 = toWork({f.eye1.x - f.eyeBox / 2, f.eye1.y - f.eyeBox / 2, f.eyeBox, f.eyeBox});
  record.face.eyeBox2 = toWork({f.eye2.x - f.eyeBox / 2, f.eye2.y - f.eyeBox / 2, f.eyeBox, f.eyeBox});
  // Degrees, positive when the second eye lies lower, as y runs downward: eyes 174 apart across
  // and 100 down give 30.
  record.face.roll = std::int32_t(std::lround(std::atan2(f.eye2.y - f.eye1.y, f.eye2.x - f.eye1.x) * 180 / M_PI));
  record.active = 1;
  record.prepared = 1;
  record.landmarkCount = 250;
  work.push_back(record);

  BeautyFaceAnalysis entry{};
  entry.faceId = f.id;
  BeautyFaceShape &shape = entry.faceShape;
  const BeautyPoint centre = {f.rect.x + f.rect.width / 2, f.rect.y + f.rect.height / 2};
  shape.refWidth = f.rect.width;
  shape.refHeight = f.rect.height;
  shape.refCentreX = centre.x;
  shape.refCentreY = centre.y;
  shape.sideLeft = -f.rect.width * 45 / 100;
  shape.sideRight = f.rect.width * 45 / 100;
  // The head box: the face box grown by a fifth, turned with the eye line.
  const double a = std::atan2(f.eye2.y - f.eye1.y, f.eye2.x - f.eye1.x);
  const double hw = f.rect.width * 0.6, hh = f.rect.height * 0.6;
  // Corners run from top left by way of top right and are turned about the centre of the face box.
  // A level 600 x 800 face at (600, 800) gets (240, 320) to (960, 1280).
  const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < 4; ++i)
    shape.corners[i] = {centre.x + std::int32_t(std::lround(corners[i][0] * std::cos(a) - corners[i][1] * std::sin(a))),
                        centre.y + std::int32_t(std::lround(corners[i][0] * std::sin(a) + corners[i][1] * std::cos(a)))};
  shape.valid = 1;
  entry.eyesFound = 1;
  entry.eyeFaceWidth = f.rect.width;
  const BeautyPoint eyes[2] = {f.eye1, f.eye2};
  for (int i = 0; i < 2; ++i) {
    entry.eyes[i].found = 1;
    // Eye centres are relative to the corner of the face box: an eye at 480 in a box that starts
    // at 300 is stored as 180.
    entry.eyes[i].centreX = eyes[i].x - f.rect.x;
    entry.eyes[i].centreY = eyes[i].y - f.rect.y;
    entry.eyes[i].radius = f.irisRadius;
  }
  cache.push_back(entry);
  sync();
  return cache.back();
}
