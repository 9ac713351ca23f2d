#include "faceengine/detector/turnedwindows.h"

#include <cstring>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/faceallocator.h"

namespace {

std::int32_t absOf(std::int32_t v) {
  return v < 0 ? -v : v;
}

void freePicture(FaceAllocator *allocator, TurnedPicture *p) {
  Beauty_Free(allocator, p->pixels);
  Beauty_Free(allocator, p->integral);
  Beauty_Free(allocator, p->squared);
  std::memset(p, 0, sizeof *p);
}

// The luma turned by the angle about the picture's centre onto a canvas that holds all of it: canvas
// pixel t shows picture point R(angle)(t - canvas centre) + picture centre, sampled between the four
// pixels around it (the edge repeated outside), then mapped through the curve.
bool buildPicture(FaceDetector *d, std::int32_t angle, TurnedPicture *p) {
  const DetectorPlane &working = d->workingImage;
  const std::int32_t W = working.width, H = working.height;
  const std::int32_t c = FaceDetector_CosineQ16(angle), s = FaceDetector_SineQ16(angle);
  const std::int32_t width = std::int32_t((std::int64_t(W) * absOf(c) + std::int64_t(H) * absOf(s)) >> 16) + 2;
  const std::int32_t height = std::int32_t((std::int64_t(W) * absOf(s) + std::int64_t(H) * absOf(c)) >> 16) + 2;
  const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
  p->angle = angle;
  p->width = width;
  p->height = height;
  p->pictureCentreX = W * 128;
  p->pictureCentreY = H * 128;
  p->canvasCentreX = width * 128;
  p->canvasCentreY = height * 128;
  p->cosine = c;
  p->sine = s;
  p->pixels = static_cast<std::uint8_t *>(Beauty_Alloc(d->allocator, Beauty_AllocSize(area, 1)));
  p->integral = static_cast<std::uint32_t *>(Beauty_Alloc(d->allocator, Beauty_AllocSize(area, 4)));
  p->squared = static_cast<std::uint32_t *>(Beauty_Alloc(d->allocator, Beauty_AllocSize(area, 4)));
  if (!p->pixels || !p->integral || !p->squared) {
    freePicture(d->allocator, p);
    return false;
  }
  const std::uint8_t *curve = FaceDetector_LightingCurve(d->imageStats.lightingMode);
  const std::uint8_t *luma = working.data;
  // Q16 picture coordinates (from the first pixel's centre) of each row's first sample, stepped by
  // the cosine and sine along the row; the canvases of pictures up to 2^14 pixels a side stay in 32 bits.
  const std::int32_t maxX = (W - 1) << 16, maxY = (H - 1) << 16;
  for (std::int32_t v = 0; v < height; ++v) {
    const std::int64_t dv = std::int64_t(v) * 256 + 128 - p->canvasCentreY;
    const std::int64_t du = 128 - std::int64_t(p->canvasCentreX);
    std::int32_t px = std::int32_t(((du * c - dv * s) >> 8) + (std::int64_t(p->pictureCentreX) - 128) * 256);
    std::int32_t py = std::int32_t(((du * s + dv * c) >> 8) + (std::int64_t(p->pictureCentreY) - 128) * 256);
    std::uint8_t *out = p->pixels + std::ptrdiff_t(v) * width;
    for (std::int32_t u = 0; u < width; ++u, px += c, py += s) {
      const std::int32_t qx = px < 0 ? 0 : px > maxX ? maxX : px;
      const std::int32_t qy = py < 0 ? 0 : py > maxY ? maxY : py;
      const std::int32_t x0 = qx >> 16, y0 = qy >> 16;
      const std::int32_t fx = (qx >> 8) & 255, fy = (qy >> 8) & 255;
      const std::int32_t x1 = x0 + 1 < W ? x0 + 1 : x0, y1 = y0 + 1 < H ? y0 + 1 : y0;
      const std::uint8_t *r0 = luma + std::ptrdiff_t(y0) * W, *r1 = luma + std::ptrdiff_t(y1) * W;
      const std::int32_t top = r0[x0] * (256 - fx) + r0[x1] * fx;
      const std::int32_t bottom = r1[x0] * (256 - fx) + r1[x1] * fx;
      const std::uint8_t value = std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
      out[u] = curve ? curve[value] : value;
    }
  }
  FaceDetector_BuildIntegralImages(width, p->pixels, width, p->integral, p->squared, d->squareShift, nullptr, 0,
                                   0, width, height);
  return true;
}

TurnedPicture *pictureFor(FaceDetector *d, std::int32_t angle) {
  TurnedPictures *all = d->turned;
  const std::int32_t mode = d->imageStats.lightingMode;
  if (all && (all->source != d->workingImage.data || all->lightingMode != mode ||
              all->squareShift != d->squareShift))
    FaceDetector_ReleaseTurnedPictures(&d->turned, d->allocator);
  if (!d->turned) {
    all = static_cast<TurnedPictures *>(Beauty_Alloc(d->allocator, sizeof(TurnedPictures)));
    if (!all)
      return nullptr;
    std::memset(all, 0, sizeof *all);
    all->source = d->workingImage.data;
    all->lightingMode = mode;
    all->squareShift = d->squareShift;
    d->turned = all;
  }
  all = d->turned;
  for (std::int32_t i = 0; i < all->count; ++i)
    if (all->pictures[i].angle == angle)
      return &all->pictures[i];
  if (all->count == TurnedPictureSlots)
    return nullptr;
  TurnedPicture *p = &all->pictures[all->count];
  if (!buildPicture(d, angle, p))
    return nullptr;
  ++all->count;
  return p;
}

} // namespace

bool FaceDetector_IsTurnedKind(const CascadeModel *model) {
  return model && (model->modelNumber == 5 || model->modelNumber == 6);
}

std::int32_t FaceDetector_EvaluateTurnedWindow(FaceDetector *d, std::int32_t x, std::int32_t y, std::int32_t side,
                                               const CascadeModel *model) {
  TurnedPicture *p = pictureFor(d, d->scanAngle);
  if (!p)
    return WindowRejected;
  // The window's centre, Q8 about the picture's centre, turned back onto the canvas.
  const std::int64_t cx = std::int64_t(x) * 256 + std::int64_t(side) * 128 - p->pictureCentreX;
  const std::int64_t cy = std::int64_t(y) * 256 + std::int64_t(side) * 128 - p->pictureCentreY;
  const std::int64_t tx = ((cx * p->cosine + cy * p->sine) >> 16) + p->canvasCentreX;
  const std::int64_t ty = ((cy * p->cosine - cx * p->sine) >> 16) + p->canvasCentreY;
  const std::int32_t left = std::int32_t((tx - std::int64_t(side) * 128 + 128) >> 8);
  const std::int32_t top = std::int32_t((ty - std::int64_t(side) * 128 + 128) >> 8);
  if (left < 1 || top < 1 || left + side >= p->width || top + side >= p->height)
    return WindowRejected;
  const std::ptrdiff_t at = std::ptrdiff_t(top - 1) * p->width + (left - 1);
  const std::int32_t g = FaceDetector_ContrastNormaliser(d, p->integral + at, p->squared + at, p->width, side);
  if (g < 0)
    return WindowRejected;
  const std::int32_t unit = d->scanScale >> 10;
  const WindowContext context{p->integral + at,
                              p->width,
                              d->scanScale,
                              d->scanAngle,
                              unit,
                              unit * p->width,
                              d->baseSize,
                              g,
                              d->areaNormaliser,
                              d->tolerance,
                              &FaceDetector_EvaluatorSets[EvaluatorIdentity]};
  if (CascadePlan *plan = FaceDetector_FindPlan(&d->plans, d->allocator, &context, model))
    return FaceDetector_WalkPlan(d->plans, plan, &context, model);
  return FaceDetector_EvaluateCascade(&context, model);
}

void FaceDetector_ReleaseTurnedPictures(TurnedPictures **pictures, FaceAllocator *allocator) {
  TurnedPictures *all = *pictures;
  if (!all)
    return;
  for (std::int32_t i = 0; i < all->count; ++i)
    freePicture(allocator, &all->pictures[i]);
  Beauty_Free(allocator, all);
  *pictures = nullptr;
}
