#include <algorithm>
#include <cstring>

#include "faceengine/analysis/agegender.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/smallfacepass.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/engine/facegeometry.h"
#include "faceengine/engine/facelists.h"
#include "faceengine/engine/facenetworksearch.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/nearestscale.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/landmarks/landmarklocator.h"

namespace {

// The small-face pass's view of a 4:2:0 picture's planes, read whole.
SmallFacePicture planesOf(const BeautyImage &picture) {
  return {picture.planes[0].data,
          static_cast<std::int32_t>(picture.width),
          static_cast<std::int32_t>(picture.height),
          picture.planes[0].stride,
          picture.planes[1].data,
          picture.planes[2].data,
          picture.planes[1].stride,
          nullptr,
          nullptr,
          nullptr};
}

const std::int16_t kAngles[] = {
    0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, FaceDetector_AngleListEnd};

std::uint8_t detectorCode(BeautyPixelFormat format) {
  switch (format) {
  case BeautyFormat_Gray:
    return 1;
  case BeautyFormat_YCbYCr:
    return 2;
  case BeautyFormat_CbYCrY:
    return 4;
  case BeautyFormat_Packed4:
    return 5;
  case BeautyFormat_Rgb24:
    return 6;
  case BeautyFormat_Planar422:
    return 8;
  case BeautyFormat_Planar420:
    return 9;
  case BeautyFormat_SemiPlanar420:
    return 15;
  case BeautyFormat_SemiPlanar420Swapped:
    return 17;
  default:
    return 0;
  }
}

std::int32_t longerSide(const BeautyImage &image) {
  return static_cast<std::int32_t>(std::max(image.width, image.height));
}

// Q10 factor from one image to another by their longer sides.
std::int32_t factorBetween(const BeautyImage &from, const BeautyImage &to) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(longerSide(to)) * 1024 / longerSide(from));
}

VTL_POINT boxCentre(const DetectorRegion &box) {
  return {box.x + box.width / 2, box.y + box.height / 2};
}

VTL_POINT scalePoint(VTL_POINT p, std::int32_t k) {
  return {Beauty_ScaleQ10(p.x, k), Beauty_ScaleQ10(p.y, k)};
}

// Detector codes the engine does not pass on become -1.
FaceEngineStatus detectorStatus(std::int32_t code) {
  return code >= -6 && code <= -1 ? code : FaceStatus_Failed;
}

// The luma of a reduced copy as an 8-bit grey image (its size is the copy's).
struct GrayCopy {
  explicit GrayCopy(FaceAllocator *a) : allocator(a) {}
  ~GrayCopy() {
    Beauty_ImageFree(allocator, &copy);
    Beauty_ImageFree(allocator, &gray);
  }
  GrayCopy(const GrayCopy &) = delete;
  GrayCopy &operator=(const GrayCopy &) = delete;

  FaceEngineStatus make(const BeautyImage *image, std::uint32_t maxSide) {
    // A 4:2:0 picture's luma plane scaled on its own is the reduced copy's luma, the same bytes, without
    // making the copy's chroma or the copy beside its grey.
    if (image->format == BeautyFormat_Planar420 && maxSide > 0 && Beauty_ImageHasLayout(image)) {
      std::uint32_t width = 0, height = 0;
      Beauty_SizeForMaxSide(image, maxSide, &width, &height);
      const FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &gray, width, height);
      if (status != FaceStatus_Ok)
        return status;
      BeautyImage luma{};
      luma.format = BeautyFormat_Gray;
      luma.width = image->width;
      luma.height = image->height;
      luma.planes[0] = image->planes[0];
      Beauty_NearestScale(NearestSource{&luma, 0, 0, image->width, image->height}, &gray);
      return FaceStatus_Ok;
    }
    FaceEngineStatus status = Beauty_ImageScaleToMaxSide(allocator, image, maxSide, &copy);
    if (status == FaceStatus_Ok)
      status = Beauty_ImageAllocGray(allocator, &gray, copy.width, copy.height);
    if (status == FaceStatus_Ok)
      Beauty_ExtractPlaneRegion(&copy, 0, nullptr, &gray);
    return status;
  }

  FaceAllocator *allocator;
  BeautyImage copy{};
  BeautyImage gray{};
};

// The locator's face block, in the landmark copy's pixels. Eyes that cannot be trusted (missing, equal or
// outside the photo) are not given, so that the locator starts from the box alone.
LandmarkLocatorFace locatorBlock(const VTL_FACE &f, std::int32_t toCopy, bool eyesGiven) {
  const VTL_POINT eye1 = eyesGiven ? scalePoint(f.eye1, toCopy) : VTL_POINT{};
  const VTL_POINT eye2 = eyesGiven ? scalePoint(f.eye2, toCopy) : VTL_POINT{};
  const VTL_POINT mouth = scalePoint(f.mouth, toCopy);
  return {sizeof(LandmarkLocatorFace),
          Beauty_ScaleQ10(f.x, toCopy),
          Beauty_ScaleQ10(f.y, toCopy),
          Beauty_ScaleQ10(f.width, toCopy),
          Beauty_ScaleQ10(f.height, toCopy),
          0,
          eye1.x,
          eye1.y,
          eye2.x,
          eye2.y,
          f.id,
          mouth.x,
          mouth.y,
          f.pose,
          0};
}

// The mean of landmarks first..first + 5, truncated toward zero.
VTL_POINT contourMean(const VTL_POINT *landmarks, std::int32_t first) {
  std::int64_t x = 0, y = 0;
  for (std::int32_t i = first; i < first + 6; ++i) {
    x += landmarks[i].x;
    y += landmarks[i].y;
  }
  return {static_cast<std::int32_t>(x / 6), static_cast<std::int32_t>(y / 6)};
}

// Eyes the detector did not find come from the eye contours: points 12..17 and 18..23. Found eyes move to
// their contour's centre when it lies within a quarter of the eye distance: the detector places eyes on
// its small copy, coarser than the contours, and the eye boxes of the analysis leave little room around
// the iris. A contour farther away is taken for a misplaced one and the eye stays.
void eyesFromLandmarks(VTL_FACE &face, bool eyesValid) {
  const VTL_POINT centres[2] = {contourMean(face.landmarks, 12), contourMean(face.landmarks, 18)};
  VTL_POINT *eyes[2] = {&face.eye1, &face.eye2};
  const std::int64_t dx = face.eye2.x - face.eye1.x, dy = face.eye2.y - face.eye1.y;
  const std::int64_t eyeDistanceSquared = dx * dx + dy * dy;
  for (int i = 0; i < 2; ++i) {
    VTL_POINT &eye = *eyes[i];
    const std::int64_t ex = centres[i].x - eye.x, ey = centres[i].y - eye.y;
    if (!eyesValid || (eye.x == 0 && eye.y == 0) || 16 * (ex * ex + ey * ey) <= eyeDistanceSquared)
      eye = centres[i];
  }
}

// Landmarks of every face that has blocks, each face on its own: a face the locator could not take, fit
// or give points for keeps its box and eyes and loses its blocks, and the other faces keep their
// landmarks. 0 when at least one face got landmarks, else 97; -3 (every face without blocks) when the
// per-face bookkeeping finds no memory.
FaceEngineStatus locateLandmarks(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                 std::int32_t count) {
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  // Per face: its locator result index (-1 for none), then whether it got landmarks. The list may hold
  // any number of faces.
  auto *resultOf = static_cast<std::int32_t *>(Beauty_Alloc(
      engine->allocator, Beauty_AllocSize(2 * static_cast<std::uint64_t>(count), sizeof(std::int32_t))));
  if (!resultOf) {
    for (std::int32_t i = 0; i < count; ++i)
      FaceEngine_FreeBlocks(engine->allocator, faces[i]);
    return FaceStatus_OutOfMemory;
  }
  std::int32_t *located = resultOf + count;
  std::fill(located, located + count, 0);
  GrayCopy copy(engine->allocator);
  LandmarkLocator *locator = nullptr;
  if (copy.make(image, 1280) == FaceStatus_Ok) {
    const LandmarkLocatorParams params = {sizeof(LandmarkLocatorParams), 0, 0};
    if (LandmarkLocator_GetModule()->create(engine->allocator, &params, &locator) != FaceStatus_Ok)
      locator = nullptr;
  }
  if (locator) {
    const std::int32_t toCopy = factorBetween(*image, copy.gray);
    const std::int32_t toImage = factorBetween(copy.gray, *image);
    // The locator numbers its results in the order the faces were taken; a face it refused has none.
    std::int32_t taken = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      resultOf[i] = -1;
      if (!faces[i].landmarks)
        continue;
      const VTL_FACE &f = faces[i];
      const bool eyesGiven = FaceEngine_HasValidEyes(f, w, h) && f.eye1.x && f.eye1.y && f.eye2.x && f.eye2.y;
      const LandmarkLocatorFace block = locatorBlock(f, toCopy, eyesGiven);
      if (locator->operations->setFace(locator, &block) == FaceStatus_Ok)
        resultOf[i] = taken++;
    }
    const bool detected = taken > 0 && locator->operations->detect(locator, &copy.gray) == FaceStatus_Ok;
    for (std::int32_t i = 0; detected && i < count; ++i) {
      if (resultOf[i] < 0)
        continue;
      const std::int32_t *points = nullptr;
      std::int32_t n = 0;
      const FaceEngineStatus code = locator->operations->getLandmarks(locator, resultOf[i], &points, &n);
      // Results of lower quality are still results; an unfitted face answers -102, no points or points
      // that were never placed (all at 0, 0).
      if ((code != FaceStatus_Ok && code != 101 && code != 102) || n <= 0 || !points)
        continue;
      n = std::min<std::int32_t>(n, FaceLandmarkPoints);
      if (std::all_of(points, points + 2 * n, [](std::int32_t v) { return v == 0; }))
        continue;
      VTL_FACE &face = faces[i];
      for (std::int32_t k = 0; k < n; ++k)
        face.landmarks[k] = scalePoint({points[2 * k], points[2 * k + 1]}, toImage);
      if (n >= 24)
        eyesFromLandmarks(face, FaceEngine_HasValidEyes(face, w, h));
      located[i] = 1;
    }
    locator->operations->destroy(locator);
  }
  bool any = false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (located[i])
      any = true;
    else
      FaceEngine_FreeBlocks(engine->allocator, faces[i]);
  }
  Beauty_Free(engine->allocator, resultOf);
  return any ? FaceStatus_Ok : FaceStatus_NothingFound;
}

// Stores the classifier's first result of every face with a landmark array; 0, 97 or the failing code.
// The faces go to the classifier in chunks of its capacity, so any number of faces is classified.
FaceEngineStatus classifyFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                               std::int32_t count) {
  GrayCopy copy(engine->allocator);
  FaceEngineStatus status = copy.make(image, 640);
  if (status != FaceStatus_Ok)
    return status;
  const std::int32_t chunk = std::min<std::int32_t>(count, FaceEngineMaxFaces);
  const std::uint32_t bytes = FaceEngine_ArraySize(chunk, sizeof(AgeGenderFace));
  auto *records = static_cast<AgeGenderFace *>(Beauty_Alloc(engine->allocator, bytes));
  if (!records)
    return FaceStatus_OutOfMemory;
  const std::int32_t k = factorBetween(*image, copy.gray);
  const AgeGenderModule *module = AgeGender_GetModule();
  AgeGenderClassifier *classifier = nullptr;
  status = module->operations->create(module, engine->allocator, &classifier);
  if (status == FaceStatus_Ok && classifier) {
    const AgeGenderParams params = {sizeof(AgeGenderParams), FaceEngineMaxFaces, 1};
    status = classifier->operations->setParameters(classifier, &params);
    for (std::int32_t start = 0; start < count && status == FaceStatus_Ok; start += chunk) {
      const std::int32_t n = std::min(chunk, count - start);
      for (std::int32_t i = 0; i < n; ++i) {
        const VTL_FACE &f = faces[start + i];
        records[i] = {sizeof(AgeGenderFace),
                      Beauty_ScaleQ10(f.x, k),
                      Beauty_ScaleQ10(f.y, k),
                      Beauty_ScaleQ10(f.width, k),
                      Beauty_ScaleQ10(f.height, k),
                      Beauty_ScaleQ10(f.eye1.x, k),
                      Beauty_ScaleQ10(f.eye1.y, k),
                      Beauty_ScaleQ10(f.eye2.x, k),
                      Beauty_ScaleQ10(f.eye2.y, k),
                      f.id,
                      0};
      }
      status = classifier->operations->classify(classifier, 1, records, n, &copy.gray);
      for (std::int32_t j = 0; j < n && status == FaceStatus_Ok; ++j) {
        VTL_FACE &face = faces[start + j];
        std::int32_t first = 0, second = 0;
        if (classifier->operations->getFaceResult(classifier, j, &first, &second) == FaceStatus_Ok &&
            face.landmarks && face.landmarkCount >= 0 && face.landmarkCount <= FaceLandmarkPoints)
          face.landmarks[face.landmarkCount] = {0, first};
      }
    }
    classifier->operations->destroy(classifier);
  } else if (status == FaceStatus_Ok) {
    status = FaceStatus_Failed;
  }
  Beauty_Free(engine->allocator, records);
  return status;
}

// A face record from the detector's boxes, scaled by the Q10 factor k; the mouth is estimated from the
// eyes when no mouth box was found.
VTL_FACE faceRecord(const DetectorRegion &box, const DetectorRegion &eyeA, const DetectorRegion &eyeB,
                    const DetectorRegion &mouth, std::int32_t roll, std::int32_t pose, std::int32_t k) {
  VTL_FACE face{};
  face.x = Beauty_ScaleQ10(box.x, k);
  face.y = Beauty_ScaleQ10(box.y, k);
  face.width = Beauty_ScaleQ10(box.width, k);
  face.height = Beauty_ScaleQ10(box.height, k);
  face.roll = roll;
  face.pose = pose;
  face.eye1 = scalePoint(boxCentre(eyeA), k);
  face.eye2 = scalePoint(boxCentre(eyeB), k);
  if (mouth.width == 0 && mouth.height == 0) {
    const BeautyRect rect = {box.x, box.y, box.width, box.height};
    const BeautyRect a = {eyeA.x, eyeA.y, eyeA.width, eyeA.height};
    const BeautyRect b = {eyeB.x, eyeB.y, eyeB.width, eyeB.height};
    BeautyPoint centre = {0, 0}, size = {0, 0};
    Beauty_EstimateMouthCentre(&rect, &a, &b, roll, &centre, &size);
    face.mouth = scalePoint({centre.x, centre.y}, k);
  } else {
    face.mouth = scalePoint(boxCentre(mouth), k);
  }
  return face;
}

// Inserts the face into the first `stored` records, largest first; equal areas keep their order.
void insertByArea(VTL_FACE *list, std::int32_t stored, const VTL_FACE &face) {
  const std::int64_t area = static_cast<std::int64_t>(face.width) * face.height;
  std::int32_t at = stored;
  while (at > 0 && static_cast<std::int64_t>(list[at - 1].width) * list[at - 1].height < area) {
    list[at] = list[at - 1];
    --at;
  }
  list[at] = face;
}

enum : std::int32_t { SmallFaceCapacity = 16 };

// The full-size picture the small-face pass searches: whole 4:2:0 planes, or a photo's parts. Neither:
// the pass does not run.
struct FullPicture {
  const SmallFacePicture *whole;
  const FaceSearchParts *parts;
};

// Faces too small for the working copy's windows, from the full-size picture: of 2 % of its longer side
// (at least 22 pixels) up to the copy's smallest window, 13 pixels; those on a face of `known` (picture
// pixels) are left out. The number found, or a negative status.
std::int32_t findSmallFaces(FaceEngine *engine, std::uint32_t width, std::uint32_t height,
                            const FullPicture &full, const BeautyImage &copy, const DetectorRegion *known,
                            std::int32_t knownCount, SmallFace *faces) {
  if (!full.whole && !full.parts)
    return 0;
  const std::int32_t side = static_cast<std::int32_t>(std::max(width, height));
  const std::int32_t smallest = std::max(22, side / 50);
  const std::int32_t largest =
      static_cast<std::int32_t>(static_cast<std::int64_t>(13) * side / longerSide(copy));
  if (largest <= smallest)
    return 0;
  if (full.whole)
    return FaceDetector_FindSmallFaces(engine->allocator, full.whole, smallest, largest, known, knownCount,
                                       faces, SmallFaceCapacity);
  const FaceSearchParts &parts = *full.parts;
  const SmallFacePicture picture = {nullptr,
                                    static_cast<std::int32_t>(width),
                                    static_cast<std::int32_t>(height),
                                    0,
                                    nullptr,
                                    nullptr,
                                    0,
                                    parts.readLuma,
                                    parts.readChroma,
                                    parts.context};
  return FaceDetector_FindSmallFaces(engine->allocator, &picture, smallest, largest, known, knownCount, faces,
                                     SmallFaceCapacity);
}

// The faces of a picture of width x height pixels, from its working copy and, for the small ones, its
// full-size picture.
FaceEngineStatus detectFaces(FaceEngine *engine, std::uint32_t width, std::uint32_t height,
                             const BeautyImage &copy, const FullPicture &full, VTL_FACE **faces,
                             std::int32_t *count) {
  FaceDetectorParams params{};
  params.size = sizeof(FaceDetectorParams);
  params.options = 0x822;
  params.regionWidthPercent = 100;
  params.regionHeightPercent = 100;
  params.angles = kAngles;
  FaceDetector *detector = nullptr;
  std::int32_t code = FaceDetector_Create(engine->allocator, &params, &detector, nullptr);
  if (code != 0 || !detector) {
    if (detector)
      FaceDetector_Destroy(detector);
    return detectorStatus(code != 0 ? code : -1);
  }

  FaceDetector_SetFaceSearch(detector, FaceEngine_NetworkFaceSearch);
  const std::uint8_t *planes[3] = {copy.planes[0].data, copy.planes[1].data, copy.planes[2].data};
  FaceDetectorImage input{};
  input.size = sizeof(FaceDetectorImage);
  input.width = static_cast<std::int32_t>(copy.width);
  input.height = static_cast<std::int32_t>(copy.height);
  input.stride = copy.planes[0].stride;
  input.format = detectorCode(copy.format);
  input.data = ((copy.format >> 20) & 3) != 0 ? static_cast<const void *>(planes) : copy.planes[0].data;
  input.angle = engine->detectionAngle;
  input.stride0 = copy.planes[0].stride;
  input.plane0 = copy.planes[0].data;
  input.stride1 = copy.planes[1].stride;
  input.plane1 = copy.planes[1].data;
  input.stride2 = copy.planes[2].stride;
  input.plane2 = copy.planes[2].data;
  code = FaceDetector_Detect(detector, &input, nullptr, nullptr);
  std::int32_t found = 0;
  const std::int32_t k =
      static_cast<std::int32_t>(static_cast<std::int64_t>(std::max(width, height)) * 1024 / longerSide(copy));
  // The copy's faces in image pixels, which the small-face pass leaves alone.
  DetectorRegion known[FaceEngineMaxFaces];
  if (code == 0) {
    for (FaceNode *node = FaceDetector_NextFace(detector, nullptr); node;
         node = FaceDetector_NextFace(detector, node)) {
      if (found < FaceEngineMaxFaces)
        known[found] = {Beauty_ScaleQ10(node->rect.x, k), Beauty_ScaleQ10(node->rect.y, k),
                        Beauty_ScaleQ10(node->rect.width, k), Beauty_ScaleQ10(node->rect.height, k)};
      ++found;
    }
  }
  // The copy's scan has ended: only its face list is read from here on, so its planes need not stay
  // beside the small-face pass.
  FaceDetector_ReleasePlanes(detector);
  FaceEngineStatus status = code == 0 ? FaceStatus_Ok : detectorStatus(code);
  // More faces than any operation takes are not kept.
  found = std::min<std::int32_t>(found, FaceEngineMaxFaces);
  // Faces on the working copy need the whole picture for their analysis: given it now, the small-face
  // pass reads it rather than the parts.
  FullPicture searched = full;
  SmallFacePicture wholePlanes{};
  if (found > 0 && full.parts && full.parts->wholePicture) {
    const BeautyImage *whole = full.parts->wholePicture(full.parts->context);
    if (whole && whole->format == BeautyFormat_Planar420 && whole->width == width &&
        whole->height == height) {
      wholePlanes = planesOf(*whole);
      searched = {&wholePlanes, nullptr};
    }
  }
  SmallFace small[SmallFaceCapacity];
  std::int32_t smallCount = 0;
  if (status == FaceStatus_Ok || status == FaceStatus_NoFace) {
    smallCount = findSmallFaces(engine, width, height, searched, copy, known, found, small);
    if (smallCount < 0) {
      status = smallCount;
      smallCount = 0;
    } else if (smallCount > 0) {
      status = FaceStatus_Ok;
    }
  }
  smallCount = std::min(smallCount, FaceEngineMaxFaces - found);
  VTL_FACE *list = nullptr;
  if (status == FaceStatus_Ok && found + smallCount > 0) {
    const std::uint32_t bytes = FaceEngine_ArraySize(found + smallCount, sizeof(VTL_FACE));
    list = static_cast<VTL_FACE *>(Beauty_Alloc(engine->allocator, bytes));
    if (!list)
      status = FaceStatus_OutOfMemory;
    else
      std::memset(static_cast<void *>(list), 0, bytes);
  }
  if (list) {
    std::int32_t stored = 0;
    for (FaceNode *node = FaceDetector_NextFace(detector, nullptr); node && stored < found;
         node = FaceDetector_NextFace(detector, node)) {
      VTL_FACE face =
          faceRecord(node->rect, node->eyeA, node->eyeB, node->mouth, node->faceAngle, node->pose, k);
      face.id = stored + 1;
      insertByArea(list, stored++, face);
    }
    // The small faces are in image pixels already; their eyes come from their landmarks.
    for (std::int32_t i = 0; i < smallCount; ++i) {
      const DetectorRegion none{};
      VTL_FACE face = faceRecord(small[i].box, none, none, none, small[i].roll, 0, 1024);
      face.id = stored + 1;
      insertByArea(list, stored++, face);
    }
    *faces = list;
    *count = stored;
  }
  FaceDetector_Destroy(detector);
  return status;
}

} // namespace

FaceEngineStatus FaceEngine_ClassifyFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                          std::int32_t count) {
  return classifyFaces(engine, image, faces, count);
}

FaceEngineStatus FaceEngine_DetectFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE **faces,
                                        std::int32_t *count) {
  if (!engine || !image || !Beauty_ImageIsValid(image) || !faces || !count || image->width < 64 ||
      image->height < 64)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_DetectFaces;
  BeautyImage copy{};
  FaceEngineStatus status = Beauty_ImageScaleToMaxSide(engine->allocator, image, 320, &copy);
  if (status != FaceStatus_Ok)
    return status;
  // The small-face pass tells skin by the chroma of 4:2:0 pictures, the layout the application passes.
  const SmallFacePicture full = planesOf(*image);
  status = detectFaces(engine, image->width, image->height, copy,
                       {image->format == BeautyFormat_Planar420 ? &full : nullptr, nullptr}, faces, count);
  Beauty_ImageFree(engine->allocator, &copy);
  return status;
}

FaceEngineStatus FaceEngine_DetectFacesInParts(FaceEngine *engine, const FaceSearchParts *parts,
                                               VTL_FACE **faces, std::int32_t *count) {
  if (!engine || !parts || !faces || !count || parts->width < 64 || parts->height < 64 || !parts->working ||
      !Beauty_ImageIsValid(parts->working) || parts->working->format != BeautyFormat_Planar420 ||
      !parts->readChroma || !parts->readLuma)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_DetectFaces;
  return detectFaces(engine, parts->width, parts->height, *parts->working, {nullptr, parts}, faces, count);
}

FaceEngineStatus FaceEngine_AnalyseFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                         std::int32_t count) {
  // Any number of faces: the classifier takes them in chunks of its capacity.
  if (!engine || !image || !faces || count <= 0 || image->width < 64 || image->height < 64 ||
      !engine->library)
    return FaceStatus_BadArgument;
  engine->usageBits |= FaceEngineUsage_AnalyseFaces;
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  // Every face gets its blocks, also one whose eyes the detector did not find: the locator places its
  // points from the box, and its eyes then come from them.
  for (std::int32_t i = 0; i < count; ++i) {
    const bool hadLandmarks = faces[i].landmarks != nullptr;
    if (!FaceEngine_AllocateBlocks(engine->allocator, faces[i])) {
      for (std::int32_t j = 0; j <= i; ++j)
        FaceEngine_FreeBlocks(engine->allocator, faces[j]);
      return FaceStatus_OutOfMemory;
    }
    if (!hadLandmarks)
      faces[i].landmarkCount = FaceLandmarkPoints;
  }

  // A face without landmarks has lost its blocks and stays as it was found; the faces with landmarks take
  // their key points from them.
  FaceEngineStatus result = locateLandmarks(engine, image, faces, count);
  if (result == FaceStatus_OutOfMemory)
    return result;
  for (std::int32_t i = 0; i < count; ++i)
    FaceEngine_CopyKeyPointsFromLandmarks(faces[i]);

  const FaceEngineStatus classified = classifyFaces(engine, image, faces, count);
  if (classified != FaceStatus_Ok && classified != FaceStatus_NothingFound)
    return classified;
  if (result == FaceStatus_NothingFound)
    result = classified;

  BeautyFace *records = FaceEngine_BuildBeautyFaces(engine->allocator, faces, count, w, h);
  if (!records)
    return FaceStatus_OutOfMemory;
  FaceEngineStatus analysed =
      engine->library->operations->analyseFaces(engine->library, image, records, count, nullptr);
  if (analysed == FaceStatus_Ok || analysed == FaceStatus_NothingFound) {
    for (std::int32_t i = 0; i < count; ++i)
      FaceEngine_CopyMouthKeyPoints(faces[i]);
    if (analysed == FaceStatus_NothingFound && result != FaceStatus_NothingFound)
      analysed = FaceStatus_Ok;
  }
  Beauty_Free(engine->allocator, records);
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t value = 0;
    engine->library->operations->queryFaceValue(engine->library, faces[i].id, &value);
    faces[i].applicableFeatures = value;
  }
  return analysed;
}
