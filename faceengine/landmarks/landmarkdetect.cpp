#include "faceengine/landmarks/landmarkdetect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/landmarks/landmarkpointmap.h"
#include "faceengine/landmarks/landmarkpose.h"
#include "faceengine/network/landmarknetwork.h"

namespace {

const LandmarkNetworkBinding kBuiltinNetwork = {&LandmarkNetwork_ScratchBytes, &LandmarkNetwork_Run};
std::atomic<const LandmarkNetworkBinding *> g_network{nullptr};

const LandmarkNetworkBinding &network() {
  const LandmarkNetworkBinding *installed = g_network.load();
  return installed ? *installed : kBuiltinNetwork;
}

// A result the current detection has not placed yet.
constexpr std::int32_t kNotReached = -1;

bool eyesGiven(const LandmarkLocatorFace &f) {
  return f.eye1X != 0 && f.eye1Y != 0 && f.eye2X != 0 && f.eye2Y != 0;
}

bool formatAccepted(BeautyPixelFormat format) {
  for (const std::uint32_t *f = LandmarkLocator_GetInfo()->formats; *f != 0; ++f)
    if (*f == format)
      return true;
  return false;
}

// The mean of six Q10 points' coordinates as a whole pixel value.
std::int32_t eyeMean(const std::int32_t *points, int first, int axis) {
  std::int64_t sum = 0;
  for (int i = first; i < first + 6; ++i)
    sum += points[2 * i + axis];
  const std::int64_t t = (sum >> 4) * 171;
  const std::int64_t v = (t >> 6) - (t < 0 ? 1 : 0);
  return static_cast<std::int32_t>(((v >> 9) + 1) >> 1);
}

std::int32_t mouthMean(const std::int32_t *points, int axis) {
  std::int64_t sum = 0;
  for (int i = 32; i <= 43; ++i)
    sum += points[2 * i + axis];
  return static_cast<std::int32_t>(sum / 12288);
}

// Moves an eye's outline and its brow by the given eye's offset from the outline's centre.
void pinEye(LandmarkResult *r, std::int32_t eyeX, std::int32_t eyeY, int outline, int brow) {
  std::int32_t *p = r->work->points;
  const std::int32_t sx = eyeX != 0 ? (eyeX - eyeMean(p, outline, 0)) * 1024 : 0;
  const std::int32_t sy = eyeY != 0 ? (eyeY - eyeMean(p, outline, 1)) * 1024 : 0;
  for (int first : {brow, outline})
    for (int i = first; i < first + 6; ++i) {
      p[2 * i] += sx;
      p[2 * i + 1] += sy;
    }
}

// How far the crop around a fit lies from the crop the fit was made on, in 1/1024 of the crop's side (a
// turn by its angle in radians): the network frames a face it found the way it was trained, so a fit that
// is its own crop's answer is sound, and one that asks for a much different crop has drifted off the face.
std::int64_t crookedness(const LandmarkCrop &used, const LandmarkCrop &around) {
  if (used.side <= 0)
    return std::numeric_limits<std::int64_t>::max();
  const std::int64_t worst = std::max({std::llabs(static_cast<std::int64_t>(used.centreX) - around.centreX),
                                       std::llabs(static_cast<std::int64_t>(used.centreY) - around.centreY),
                                       std::llabs(static_cast<std::int64_t>(used.side) - around.side)});
  // A turn of the crop counts as the move of its edge's midpoint: its angle in radians of the side.
  std::int64_t turn = std::llabs(static_cast<std::int64_t>(LandmarkLocator_ReduceAngle(around.angle - used.angle)));
  turn = std::min(turn, LandmarkAngleTurn - turn);
  return std::max(worst * 1024 / used.side, turn * 1024 * 314 / (LandmarkAngleTurn * 50));
}

LandmarkCrop cropAround(const std::int32_t *points) {
  LandmarkCrop crop;
  LandmarkLocator_CropAroundPoints(points, LandmarkLocator_EyeLineAngle(points), &crop);
  return crop;
}

// Without eyes the first crop comes from the face box: a crop around the mean shape placed from a box
// can miss most of the face. The square on the box is shrunk and moved to where the network's converged
// crop of a face lies against the detector's box.
LandmarkCrop cropOnBox(const LandmarkResult &r) {
  const LandmarkLocatorFace &f = r.face;
  const std::int64_t side = std::max(f.width, f.height);
  LandmarkCrop crop;
  crop.angle = r.work->angle;
  crop.centreX = static_cast<std::int32_t>(f.x * 1024 + f.width * 512);
  crop.centreY = static_cast<std::int32_t>(f.y * 1024 + f.height * 512 + side * LandmarkBoxCropDropQ10);
  crop.side = static_cast<std::int32_t>(side * LandmarkBoxCropSideQ10);
  return crop;
}

// Given a first fit made on the crop `used`: when that fit asks for a crop well off `used`, one more
// pass on the re-centred crop, kept only when it agrees better with its own crop. Then a pass on the
// crop around the kept fit, turned over left to right: the network's leanings to one side err the other
// way there, and the fit is the mean of the two. 0, or a failing code (a pass refused is left out).
FaceEngineStatus refine(const BeautyImage *image, LandmarkResult *r, std::int32_t *shape, const LandmarkCrop &used) {
  LandmarkTrackState *work = r->work;
  std::int32_t *kept = work->history[0];
  std::memcpy(kept, work->points, sizeof work->points);
  LandmarkCrop next = cropAround(kept);
  const std::int64_t first = crookedness(used, next);
  FaceEngineStatus a = FaceStatus_Ok;
  if (first > LandmarkSettledQ10) {
    const LandmarkCrop again = next;
    a = LandmarkLocator_FitNetwork(image, r, shape, again);
    if (a != 0 && a != FaceStatus_Unsupported)
      return a;
    if (a == 0) {
      next = cropAround(work->points);
      if (crookedness(again, next) < first)
        std::memcpy(kept, work->points, sizeof work->points);
      else
        next = cropAround(kept);
    }
  }
  a = LandmarkLocator_FitNetwork(image, r, shape, next, true);
  if (a != 0 && a != FaceStatus_Unsupported)
    return a;
  for (int i = 0; i < 2 * LandmarkPointCount; ++i)
    work->points[i] = a == 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(work->points[i]) + kept[i]) / 2)
                             : kept[i];
  std::memset(kept, 0, sizeof work->points);
  return FaceStatus_Ok;
}

// One face from its placement to its fit; the running status of the detection.
FaceEngineStatus fitFace(LandmarkLocator *locator, const BeautyImage *image, LandmarkResult *r, std::int32_t *shape) {
  FaceEngineStatus a = LandmarkLocator_InitPose(r, locator->level1, locator->referenceSize, locator->pinEyes);
  if (a < 0)
    return a;
  LandmarkTrackState *work = r->work;
  std::memset(work->history, 0, sizeof work->history);
  r->status = LandmarkResult_NotFitted;
  // A shape that gave no scale cannot be placed: the face stays unfitted with zero points.
  if (work->scaleX == 0 || work->scaleY == 0)
    return FaceStatus_Ok;
  LandmarkLocator_PlaceMeanShape(work);
  const bool eyes = eyesGiven(r->face);
  // The first crop: around the mean shape placed on the given eyes, else on the box.
  LandmarkCrop crop = eyes ? cropAround(work->points) : cropOnBox(*r);
  if (eyes)
    crop.side = static_cast<std::int32_t>(std::min<std::int64_t>(crop.side * LandmarkEyeCropGrowQ10 / 1024,
                                                                 std::numeric_limits<std::int32_t>::max()));
  // The first pass fits the face from its box or eyes.
  a = LandmarkLocator_FitNetwork(image, r, shape, crop);
  if (a == FaceStatus_Unsupported) {
    // The face is too small or lies mostly outside the image.
    work->residual = 0;
    r->status = LandmarkResult_Lost;
    return FaceStatus_Ok;
  }
  if (a != 0) {
    work->residual = 0;
    return a;
  }
  if (locator->modelLevels >= 2 && (a = refine(image, r, shape, crop)) != 0) {
    work->residual = 0;
    return a;
  }
  r->status = LandmarkResult_Fitted;
  if (!eyes) {
    // The eyes and mouth of a face that came without them are measured from its fit.
    r->face.eye1X = eyeMean(work->points, 12, 0);
    r->face.eye1Y = eyeMean(work->points, 12, 1);
    r->face.eye2X = eyeMean(work->points, 18, 0);
    r->face.eye2Y = eyeMean(work->points, 18, 1);
    r->face.mouthX = mouthMean(work->points, 0);
    r->face.mouthY = mouthMean(work->points, 1);
  }
  if (locator->pinEyes && eyes) {
    pinEye(r, r->face.eye1X, r->face.eye1Y, 12, 0);
    pinEye(r, r->face.eye2X, r->face.eye2Y, 18, 6);
  }
  // The two shape measures need the trained level-2 shape model, which the network replaces.
  work->attribute2 = 0;
  work->attribute3 = 0;
  return FaceStatus_Ok;
}

// The crop turned over left to right, in place.
float *mirrorCrop(float *rgb) {
  for (std::int32_t j = 0; j < LandmarkCropSide; ++j) {
    float *row = rgb + 3 * static_cast<std::int64_t>(j) * LandmarkCropSide;
    for (std::int32_t i = 0; i < LandmarkCropSide / 2; ++i)
      for (int c = 0; c < 3; ++c)
        std::swap(row[3 * i + c], row[3 * (LandmarkCropSide - 1 - i) + c]);
  }
  return rgb;
}

// The 68 points of a mirrored crop back in the unmirrored crop: x turned over and every point swapped
// with its mirror partner (scratch: 136 floats).
void unmirrorPoints(float *points68, float *scratch) {
  static const std::uint8_t kPartner[68] = {
      16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,  26, 25, 24, 23, 22, 21,
      20, 19, 18, 17, 27, 28, 29, 30, 35, 34, 33, 32, 31, 45, 44, 43, 42, 47, 46, 39, 38, 37, 36,
      41, 40, 54, 53, 52, 51, 50, 49, 48, 59, 58, 57, 56, 55, 64, 63, 62, 61, 60, 67, 66, 65};
  for (int i = 0; i < 68; ++i) {
    scratch[2 * i] = 1.0f - points68[2 * kPartner[i]];
    scratch[2 * i + 1] = points68[2 * kPartner[i] + 1];
  }
  std::memcpy(points68, scratch, sizeof(float) * 136);
}

void copyFit(LandmarkResult *r) {
  if (r->status == kNotReached || !r->work) {
    // Not placed by this detection: nothing of an earlier face may be handed out as its points.
    r->status = LandmarkResult_NotFitted;
    std::memset(r->points, 0, sizeof r->points);
    std::memset(r->attributes, 0, sizeof r->attributes);
    return;
  }
  const LandmarkTrackState &w = *r->work;
  for (int i = 0; i < 2 * LandmarkPointCount; ++i)
    r->points[i] = static_cast<std::int32_t>(Beauty_RoundShift(w.points[i], 10));
  std::int32_t degrees = w.angle / 128;
  if (degrees > 180)
    degrees -= 360;
  r->attributes[0] = degrees;
  r->attributes[1] = w.attribute2;
  r->attributes[2] = w.attribute3;
}

} // namespace

void LandmarkLocator_InstallNetwork(const LandmarkNetworkBinding *binding) {
  g_network.store(binding);
}

FaceEngineStatus LandmarkLocator_FitNetwork(const BeautyImage *image, LandmarkResult *result, std::int32_t *shape,
                                            const LandmarkCrop &crop, bool mirrored) {
  if ((crop.side >> 10) < LandmarkSmallestCrop)
    return FaceStatus_Unsupported;
  const LandmarkNetworkBinding &net = network();
  constexpr std::size_t kInput = sizeof(float) * 3 * LandmarkCropSide * LandmarkCropSide;
  constexpr std::size_t kOutput = sizeof(float) * 2 * LandmarkNetworkPointCount;
  const std::uint32_t bytes = Beauty_AllocSize(kInput + kOutput + sizeof(float) * 2 * LandmarkPointCount +
                                                   net.scratchBytes(),
                                               1);
  auto *block = static_cast<std::uint8_t *>(bytes ? Beauty_Alloc(result->allocator, bytes) : nullptr);
  if (!block)
    return FaceStatus_OutOfMemory;
  auto *input = reinterpret_cast<float *>(block);
  auto *out = reinterpret_cast<float *>(block + kInput);
  auto *out62 = reinterpret_cast<float *>(block + kInput + kOutput);
  void *scratch = block + kInput + kOutput + sizeof(float) * 2 * LandmarkPointCount;
  LandmarkLevelTransform transform;
  LandmarkLocator_CropTransform(crop, LandmarkCropSide, &transform);
  const std::int32_t outside = LandmarkLocator_SampleCrop(image, transform, LandmarkCropSide, input);
  FaceEngineStatus status = FaceStatus_Ok;
  if (outside * 2 > LandmarkCropSide * LandmarkCropSide) {
    status = FaceStatus_Unsupported;
  } else if (!net.run(mirrored ? mirrorCrop(input) : input, out, scratch)) {
    status = LandmarkFit_NoNetwork;
  } else {
    // The network places the first input pixel's centre at 0 where the crop places it at half a pixel:
    // its answers lie half a pixel up and left of the face in the crop it saw, so a plain and a
    // mirrored pass disagree by a pixel across.
    for (int i = 0; i < 2 * LandmarkNetworkPointCount; ++i)
      out[i] += 0.5f / LandmarkCropSide;
    if (mirrored)
      unmirrorPoints(out, input);
    LandmarkLocator_MapNetworkPoints(out, out62);
    constexpr float kToLevel = 1024.0f * LandmarkCropSide;
    for (int i = 0; i < 2 * LandmarkPointCount; ++i) {
      // A network answer far outside its crop is no fit.
      const float v = std::isfinite(out62[i]) ? std::fmin(std::fmax(out62[i], -4.0f), 5.0f) : 0.5f;
      shape[i] = static_cast<std::int32_t>(std::lround(v * kToLevel));
    }
    LandmarkLocator_MapPointsToImage(0, shape, result->work->points, &transform, LandmarkCropSide);
  }
  Beauty_Free(result->allocator, block);
  return status;
}

FaceEngineStatus LandmarkLocator_Detect(LandmarkLocator *locator, const BeautyImage *image) {
  if (!locator || !image)
    return FaceStatus_BadArgument;
  if (!formatAccepted(image->format))
    return FaceStatus_UnsupportedFormat;
  if (locator->results->count == 0)
    return FaceStatus_Ok;
  for (LandmarkResult *r = locator->results->first; r; r = r->next)
    r->status = kNotReached;
  FaceEngineStatus a = FaceStatus_Ok;
  for (LandmarkResult *r = locator->results->first; r && a >= 0; r = r->next) {
    auto *shape = static_cast<std::int32_t *>(Beauty_Alloc(r->allocator, sizeof(std::int32_t) * 2 * LandmarkPointCount));
    if (!shape) {
      a = FaceStatus_OutOfMemory;
      break;
    }
    std::memset(shape, 0, sizeof(std::int32_t) * 2 * LandmarkPointCount);
    a = fitFace(locator, image, r, shape);
    Beauty_Free(r->allocator, shape);
  }
  for (LandmarkResult *r = locator->results->first; r; r = r->next)
    copyFit(r);
  locator->resultsPending = 1;
  return a == LandmarkFit_NoNetwork ? FaceStatus_Unsupported : a;
}
