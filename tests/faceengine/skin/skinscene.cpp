/*
 * Paints a grainy portrait into an image of the chosen format and fills a library's bound state
 * and face records to match it, so that smoothing can run directly on it. The constructor does
 * this in order: pixels, sizes, then records, whose rectangles depend on those sizes. The library
 * works on the same pixel planes as the scene's image, so the measuring methods see what smoothing
 * wrote. Those methods return luma, variance or raw bytes for comparison before and after a run.
 */
#include "tests/faceengine/skin/skinscene.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/skinsmoothing.h"

namespace {

// Scales a side so that the longer one meets the limit, rounding down: for 480 x 360 and a limit
// of 320, the height becomes 360 * 320 / 480 = 240. The product is taken in 64 bits so that a
// large side cannot overflow.
std::uint32_t fitSide(std::uint32_t side, std::uint32_t longer, std::uint32_t limit) {
  return longer <= limit ? side : std::uint32_t(std::uint64_t(side) * limit / longer);
}

// Offsets are divided by the scaled radii, so the edge lies at 1. A scale of 0.5 keeps the inner
// half: a radius of 60 then reaches 30 pixels. The radii must not be zero.
bool inside(const SceneFace &f, std::int64_t x, std::int64_t y, double scale = 1.0) {
  const double dx = double(x - f.centreX) / (f.radiusX * scale),
               dy = double(y - f.centreY) / (f.radiusY * scale);
  return dx * dx + dy * dy <= 1.0;
}

// Pixels that share a chroma sample each overwrite it, so when painting row by row the last pixel
// of the block decides its colour.
void writePixel(BeautyImage &im, std::uint32_t x, std::uint32_t y, std::uint8_t l, std::uint8_t cb,
                std::uint8_t cr) {
  std::uint8_t *row = im.planes[0].data + std::size_t(y) * std::size_t(im.planes[0].stride);
  switch (im.format) {
  case BeautyFormat_Packed3:
    row[x * 3] = l;
    row[x * 3 + 1] = cb;
    row[x * 3 + 2] = cr;
    return;
  case BeautyFormat_YCbYCr:
    row[(x >> 1) * 4 + (x & 1) * 2] = l;
    row[(x >> 1) * 4 + 1] = cb;
    row[(x >> 1) * 4 + 3] = cr;
    return;
  case BeautyFormat_CbYCrY:
    // For x = 5 the group starts at byte 8, and the pixel's luma is at 8 + 1 + 2 = 11.
    row[(x >> 1) * 4 + 1 + (x & 1) * 2] = l;
    row[(x >> 1) * 4] = cb;
    row[(x >> 1) * 4 + 2] = cr;
    return;
  case BeautyFormat_SemiPlanar420: {
    row[x] = l;
    std::uint8_t *c =
        im.planes[1].data + std::size_t(y >> 1) * std::size_t(im.planes[1].stride) + (x >> 1) * 2;
    c[0] = cb;
    c[1] = cr;
    return;
  }
  default: {
    row[x] = l;
    // Planar 4:4:4 keeps full chroma, 4:2:2 halves the columns, and 4:2:0 halves the rows as well.
    const std::uint32_t cx = im.format == BeautyFormat_Planar444 ? x : x >> 1;
    const std::uint32_t cy = im.format == BeautyFormat_Planar420 ? y >> 1 : y;
    im.planes[1].data[std::size_t(cy) * std::size_t(im.planes[1].stride) + cx] = cb;
    im.planes[2].data[std::size_t(cy) * std::size_t(im.planes[2].stride) + cx] = cr;
  }
  }
}

// The offset counts bytes within a row of the first plane. Formats other than the two packed 4:2:2
// ones answer true throughout, so callers must handle Packed3 themselves.
bool isLumaByte(BeautyPixelFormat f, std::size_t offset) {
  if (f == BeautyFormat_YCbYCr)
    return offset % 2 == 0;
  if (f == BeautyFormat_CbYCrY)
    return offset % 2 == 1;
  return true;
}

} // namespace

SkinScene::SkinScene(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format,
                     const std::vector<SceneFace> &faces, const std::vector<SceneFace> &patches)
    : library(new BeautyLibrary{}) {
  FaceTestAllocator_Init(&allocator, 0);
  FaceAllocator *a = FaceTestAllocator_Base(&allocator);
  Beauty_ImageAlloc(a, &image, width, height, format);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // The seed advances on each pixel, skin or not, so the grain depends on the image size and
      // position but not on the format or the faces.
      seed = seed * 1103515245u + 12345u;
      // Grain runs from -20 to 20, so skin luma spans 130 to 170. The background takes a quarter
      // of it and spans 95 to 105.
      const std::int32_t grain = std::int32_t((seed >> 16) % 41) - 20;
      bool skin = false;
      for (const SceneFace &f : faces)
        skin = skin || inside(f, x, y);
      for (const SceneFace &f : patches)
        skin = skin || inside(f, x, y);
      if (skin)
        writePixel(image, x, y, std::uint8_t(150 + grain), 110, 155);
      else
        writePixel(image, x, y, std::uint8_t(100 + grain / 4), 160, 100);
    }
  BeautyBoundState &b = library->bound;
  // This copies the image's description, not its pixels, so the library and the scene share the
  // planes.
  b.region.image = image;
  b.imageWidth = width;
  b.imageHeight = height;
  const std::uint32_t longer = std::max(width, height);
  b.workWidth = fitSide(width, longer, 1024) & ~1u;
  b.workHeight = fitSide(height, longer, 1024) & ~1u;
  b.smallWidth = fitSide(width, longer, 320) & ~1u;
  b.smallHeight = fitSide(height, longer, 320) & ~1u;
  // The units are scaled so that a small image of 320 x 240, which is 76800 pixels, gives 75.
  b.smallAreaUnits = b.smallWidth * b.smallHeight * 75 / 76800;
  library->allocator = a;
  library->skin.extentClass = 1;
  // A hundred records follow those of the faces; workCount leaves them out.
  work.resize(faces.size() + 100);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const SceneFace &f = faces[i];
    BeautyFaceWork &r = work[i];
    // Factors with ten fraction bits: a photo 2048 wide has a working width of 1024 and a factor
    // of 512. Being 64-bit, they also keep the products in toAnalysis from overflowing.
    const std::int64_t fx = std::int64_t(b.workWidth) * 1024 / width,
                       fy = std::int64_t(b.workHeight) * 1024 / height;
    auto toAnalysis = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
      return BeautyRect{std::int32_t(x * fx >> 10), std::int32_t(y * fy >> 10), std::int32_t(w * fx >> 10),
                        std::int32_t(h * fy >> 10)};
    };
    r.face.size = 104;
    r.face.id = std::int32_t(i + 1);
    // The face rectangle bounds the ellipse: centre (200, 150) with radii 60 and 80 gives {140,
    // 70, 120, 160} at scale one.
    r.face.rect = toAnalysis(f.centreX - f.radiusX, f.centreY - f.radiusY, 2 * f.radiusX, 2 * f.radiusY);
    // For that same face the eye boxes are 20 x 13, at (170, 124) and (210, 124).
    r.face.eyeBox1 =
        toAnalysis(f.centreX - f.radiusX / 2, f.centreY - f.radiusY / 3, f.radiusX / 3, f.radiusY / 6);
    r.face.eyeBox2 =
        toAnalysis(f.centreX + f.radiusX / 6, f.centreY - f.radiusY / 3, f.radiusX / 3, f.radiusY / 6);
    r.active = 1;
    r.prepared = 1;
    // Starts from the rectangle in working pixels, so face.rect must be set first. For a width of
    // 480 the factor is 320 * 1024 / 480 = 682.
    Beauty_ScaleRect(&r.face.rect, &r.smallRect, std::int32_t(b.smallWidth * 1024 / b.workWidth),
                     std::int32_t(b.smallHeight * 1024 / b.workHeight));
  }
  library->work = work.data();
  library->workCount = std::int32_t(faces.size());
}

// Members are destroyed after this body, so the allocator is still there to take the planes back.
SkinScene::~SkinScene() {
  Beauty_ImageFree(FaceTestAllocator_Base(&allocator), &image);
}

FaceEngineStatus SkinScene::smooth(std::uint8_t level, std::int32_t type, std::int32_t mode) {
  library->config.smoothLevel = level;
  library->config.smoothType = type;
  library->config.smoothMode = mode;
  return Beauty_SmoothSkin(library.get());
}

std::int32_t SkinScene::luma(std::uint32_t x, std::uint32_t y) const {
  const std::uint8_t *row = image.planes[0].data + std::size_t(y) * std::size_t(image.planes[0].stride);
  if (image.format == BeautyFormat_YCbYCr)
    return row[(x >> 1) * 4 + (x & 1) * 2];
  if (image.format == BeautyFormat_CbYCrY)
    return row[(x >> 1) * 4 + 1 + (x & 1) * 2];
  return row[x];
}

// Mean of the squares minus the square of the mean. The centre pixel is within the inner half, so
// n is at least 1; the inner ellipse must lie within the image.
double SkinScene::lumaVariance(const SceneFace &area) const {
  double sum = 0, square = 0, n = 0;
  for (std::int32_t y = area.centreY - area.radiusY; y <= area.centreY + area.radiusY; ++y)
    for (std::int32_t x = area.centreX - area.radiusX; x <= area.centreX + area.radiusX; ++x)
      if (inside(area, x, y, 0.5)) {
        const double v = luma(std::uint32_t(x), std::uint32_t(y));
        sum += v;
        square += v * v;
        ++n;
      }
  return square / n - (sum / n) * (sum / n);
}

std::vector<std::uint8_t> SkinScene::chromaBytes() const {
  std::vector<std::uint8_t> out;
  for (int p = 0; p < Beauty_FormatPlaneCount(image.format); ++p) {
    std::uint32_t rowBytes = 0, rows = 0;
    // Walking rowBytes rather than the stride leaves row padding out of the comparison.
    Beauty_PlaneLayout(image.format, image.width, image.height, p, &rowBytes, &rows);
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < rowBytes; ++x)
        if (p > 0 || !isLumaByte(image.format, x) || image.format == BeautyFormat_Packed3)
          out.push_back(image.planes[p].data[std::size_t(y) * std::size_t(image.planes[p].stride) + x]);
  }
  return out;
}

std::vector<std::uint8_t> SkinScene::lumaBytes() const {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      out.push_back(std::uint8_t(luma(x, y)));
  return out;
}
