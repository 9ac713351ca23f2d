#include <algorithm>
#include <cstring>

#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/facegeometry.h"
#include "faceengine/eyesmouth/eyesmouthretouch.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/skin/skinretouch.h"

namespace {

enum : int {
  Code_Smoothing = 0,
  Code_EyeEnhance = 1,
  Code_Teeth = 2,
  Code_Toning = 3,
  Code_EyeEnlarge = 4,
  Code_Deflash = 5,
  Code_Slimming = 6,
  Code_Catchlight = 7,
  Code_Blush = 8,
  Code_Mascara = 9,
  Code_Eyeshadow = 10,
  Code_Lipstick = 11,
  Code_Eyeliner = 12,
  Code_Lipliner = 13,
  Code_LipSharpen = 14,
  Code_EyeCircles = 15,
  Code_Blemish = 16,
};

const std::int32_t kLipIndices[12] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};

bool hasBox(const BeautyRect &r) {
  return r.width != 0 && r.height != 0;
}

// Three 256-byte tables from the allocator, all or none.
struct Tables {
  explicit Tables(FaceAllocator *a) : allocator(a) {
    for (std::uint8_t *&t : table)
      t = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  }
  ~Tables() {
    for (std::uint8_t *t : table)
      Beauty_Free(allocator, t);
  }
  Tables(const Tables &) = delete;
  Tables &operator=(const Tables &) = delete;
  bool ok() const { return table[0] && table[1] && table[2]; }
  FaceAllocator *allocator;
  std::uint8_t *table[3];
};

// The lip region of a face: the lip landmarks' box grown by a fifth on every side, inside the image,
// every value rounded down to even.
BeautyRect lipRegion(const BeautyLibrary *library, const BeautyFaceWork &record) {
  const std::int32_t w = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t h = static_cast<std::int32_t>(library->bound.imageHeight);
  BeautyRect box;
  Beauty_LandmarkBoundingBox(w, h, kLipIndices, 12, record.landmarks, &box);
  const std::int32_t gx = box.width / 5, gy = box.height / 5;
  const std::int32_t x = std::max(0, box.x - gx), y = std::max(0, box.y - gy);
  const std::int32_t right = std::min(w, box.x + box.width + gx),
                     bottom = std::min(h, box.y + box.height + gy);
  return {x & ~1, y & ~1, std::max(0, right - x) & ~1, std::max(0, bottom - y) & ~1};
}

struct Step {
  BeautyLibrary *library;
  const BeautyModuleEntries *modules;
  BeautyImage *image;
  std::int32_t admitted;

  FaceAllocator *allocator() const { return library->allocator; }
  BeautyFaceWork &record(std::int32_t i) const { return library->work[i]; }
};

std::int32_t lipstick(const Step &s) {
  const BeautyConfigState &c = s.library->config;
  Tables tables(s.allocator());
  if (!tables.ok())
    return FaceStatus_OutOfMemory;
  const std::int32_t weight = c.lipstickLevel * 4096 / 280;
  Beauty_BuildBlendTable(weight, tables.table[1], c.lipstickColour[1]);
  Beauty_BuildBlendTable(weight, tables.table[2], c.lipstickColour[2]);
  Beauty_BuildBlendTable(weight / 2, tables.table[0], c.lipstickColour[0]);
  BeautyLipPointSet set;
  if (Beauty_InitLipPointSet(s.allocator(), &set) != FaceStatus_Ok)
    return FaceStatus_OutOfMemory;
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    if (!Beauty_FaceEligible(r))
      continue;
    const BeautyRect region = lipRegion(s.library, r);
    BeautyImage mask{};
    FaceEngineStatus status = s.modules->buildLipMask(s.library, &r, &set, &mask);
    if (status == FaceStatus_Ok)
      status = s.modules->blendColourInMask(s.library, s.image, &mask, tables.table[0], tables.table[1],
                                            tables.table[2], &region);
    Beauty_ImageFree(s.allocator(), &mask);
    codes.add(status);
  }
  Beauty_FreeImagePair(s.allocator(), &set);
  return codes.code;
}

std::int32_t lipSharpening(const Step &s) {
  BeautyConfigState &c = s.library->config;
  c.lipSharpenType = std::clamp<std::uint8_t>(c.lipSharpenType, 1, 3);
  BeautyLipPointSet set;
  if (Beauty_InitLipPointSet(s.allocator(), &set) != FaceStatus_Ok)
    return FaceStatus_OutOfMemory;
  const std::int32_t divisor = c.lipSharpenType == 1 ? 96 : (c.lipSharpenType == 2 ? 48 : 32);
  const std::int32_t strength = 209 - static_cast<std::int32_t>(c.lipSharpenLevel * 60u / 255u);
  BeautyFaceCodes codes(FaceStatus_Ok);
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    if (!Beauty_FaceEligible(r))
      continue;
    BeautyRect region = lipRegion(s.library, r);
    BeautyImage mask{}, gray{}, crop{};
    FaceEngineStatus status = s.modules->buildLipMask(s.library, &r, &set, &mask);
    if (status == FaceStatus_Ok)
      status = s.modules->extractLipRegionGray(s.library, &region,
                                               std::max(region.width, region.height) / divisor, &gray);
    if (status == FaceStatus_Ok)
      status = Beauty_ImageCropCopy(s.allocator(), &region, &s.library->bound.region.image, &crop);
    if (status == FaceStatus_Ok) {
      Tables tables(s.allocator());
      status = tables.ok()
                   ? s.modules->sharpenLips(s.library, s.image, &gray, &crop, tables.table, &region, strength)
                   : FaceStatus_OutOfMemory;
    }
    Beauty_ImageFree(s.allocator(), &mask);
    Beauty_ImageFree(s.allocator(), &gray);
    Beauty_ImageFree(s.allocator(), &crop);
    codes.add(status);
  }
  Beauty_FreeImagePair(s.allocator(), &set);
  return codes.code;
}

std::int32_t eyeliner(const Step &s) {
  const BeautyConfigState &c = s.library->config;
  const std::int32_t index = std::clamp(c.eyelinerType - 1, 0, 5);
  // The style's template for the first eye, and mirrored for the second.
  BeautyEyeTemplate eyes[2] = {};
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (int e = 0; e < 2; ++e) {
    FaceEngineStatus status = s.modules->decodeTemplate(s.library, BeautyTemplates_Eyeliner, index, &eyes[e].mask);
    if (status == FaceStatus_Ok && e == 1)
      status = Beauty_MirrorMaskHorizontally(&eyes[e].mask);
    if (status == FaceStatus_Ok)
      status = Beauty_BuildLashMesh(s.allocator(), &eyes[e], e == 1);
    if (status != FaceStatus_Ok)
      codes.add(status);
  }
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    if (!Beauty_FaceEligible(r))
      continue;
    FaceEngineStatus face = s.modules->eyelinerCurves(s.library, &r);
    std::int32_t luma = 0;
    // Both lines darken toward half the darkest tones of the first eye; a face whose first eye gives
    // no such tone (its mesh outside the photo) is left as it is.
    if (face == FaceStatus_Ok) {
      BeautyRect box;
      Beauty_LandmarkBoundingBox(static_cast<std::int32_t>(s.library->bound.imageWidth),
                                 static_cast<std::int32_t>(s.library->bound.imageHeight), Beauty_EyeMeshContour(false),
                                 31, r.landmarks, &box);
      face = box.width > 0 && box.height > 0
                 ? s.modules->regionLumaPercentile(s.library, s.image, &box, 4, &luma)
                 : static_cast<FaceEngineStatus>(FaceStatus_NothingFound);
    }
    if (face == FaceStatus_Ok) {
      BeautyFaceCodes stamps(FaceStatus_NothingFound);
      for (const BeautyEyeTemplate &eye : eyes)
        stamps.add(s.modules->eyeMakeupStage(s.library, s.image, &eye, &r, luma >> 1, c.eyelinerLevel));
      face = stamps.code;
    }
    codes.add(face);
  }
  for (BeautyEyeTemplate &eye : eyes)
    Beauty_FreeEyeWorkImages(s.allocator(), &eye);
  return codes.code;
}

std::int32_t eyeCircles(const Step &s, const BeautyFace *faces, std::int32_t count) {
  if (s.admitted == 0)
    return FaceStatus_NothingFound;
  BeautyImage eyeTemplate{};
  const FaceEngineStatus decoded = s.modules->decodeTemplate(s.library, BeautyTemplates_EyeCircles, 0, &eyeTemplate);
  if (decoded != FaceStatus_Ok)
    return decoded;
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < count; ++i) {
    const BeautyFace &face = faces[i];
    if (face.eyeBox1.width == 0 || face.eyeBox2.width == 0)
      continue;
    std::int32_t angle = 0, distance = 0;
    Beauty_BoxCentresAngle(&face.eyeBox1, &face.eyeBox2, face.roll, &angle, &distance);
    for (const BeautyRect *box : {&face.eyeBox1, &face.eyeBox2}) {
      std::uint8_t *rotated = nullptr;
      std::int32_t rw = 0, rh = 0;
      FaceEngineStatus status = Beauty_RotateGrayBuffer(
          s.allocator(), eyeTemplate.planes[0].data, static_cast<std::int32_t>(eyeTemplate.width),
          static_cast<std::int32_t>(eyeTemplate.height), -angle, &rotated, &rw, &rh);
      if (status == FaceStatus_Ok) {
        BeautyImage view{};
        view.format = BeautyFormat_Gray;
        view.width = static_cast<std::uint32_t>(rw);
        view.height = static_cast<std::uint32_t>(rh);
        view.planes[0] = {rw, rotated};
        status = s.modules->eyeCircleStage(s.library, &view, box, angle, s.library->config.eyeCirclesLevel);
      }
      Beauty_Free(s.allocator(), rotated);
      codes.add(status);
    }
  }
  Beauty_ImageFree(s.allocator(), &eyeTemplate);
  return codes.code;
}

const BeautyFaceCacheRecord *cacheEntry(const BeautyLibrary *library, std::int32_t id) {
  if (!library->cache)
    return nullptr;
  for (std::int32_t i = 0; i < library->cacheCount; ++i)
    if (library->cache[i].faceId == id)
      return &library->cache[i];
  return nullptr;
}

std::int32_t eyeEnlargement(const Step &s) {
  BeautyLibrary *library = s.library;
  const BeautyBoundState &b = library->bound;
  const std::int32_t level = library->config.eyeEnlargeLevel;
  const std::int32_t w = static_cast<std::int32_t>(b.imageWidth),
                     h = static_cast<std::int32_t>(b.imageHeight);
  auto warp = s.modules->enlargeEyePlanar;
  switch (b.region.image.format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
    break;
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
    warp = s.modules->enlargeEyePacked;
    break;
  case BeautyFormat_SemiPlanar420:
    warp = s.modules->enlargeEyeSemiPlanar;
    break;
  default:
    return FaceStatus_Unsupported;
  }
  std::int32_t acc = FaceStatus_NothingFound;
  std::int32_t firstError = 0;
  bool enlarged = false;
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    const BeautyFaceWork &r = s.record(i);
    const BeautyFaceCacheRecord *entry = cacheEntry(library, r.face.id);
    BeautyFace scaled = r.face;
    Beauty_ScaleFace(&r.face, &scaled, static_cast<std::int32_t>(b.workToImageX),
                     static_cast<std::int32_t>(b.workToImageY));
    Beauty_ClipRectToImage(&scaled.rect, w, h);
    BeautyRect windows[2];
    std::int32_t reference = 0;
    if (!entry || !s.modules->cachedEyeWindows(entry, windows, &reference) || reference <= 0) {
      acc = acc == 0 ? 0 : FaceStatus_NothingFound;
      continue;
    }
    const std::int32_t factor = scaled.rect.width * 1024 / reference;
    bool fits = true;
    for (BeautyRect &window : windows) {
      Beauty_ScaleRect(&window, &window, factor, factor);
      window.x += scaled.rect.x;
      window.y += scaled.rect.y;
      Beauty_AlignRectToChroma(&window, b.region.image.format);
      if (Beauty_EyeWindowFits(window.x, window.y, window.width, w, h, level) != 0)
        fits = false;
    }
    // A face whose eye window does not fit is left as it is; the others are still enlarged.
    if (!fits) {
      if (firstError == 0)
        firstError = FaceStatus_Failed;
      continue;
    }
    FaceEngineStatus status = warp(library->allocator, s.image, &windows[0], level);
    if (status == FaceStatus_Ok)
      status = warp(library->allocator, s.image, &windows[1], level);
    if (status != FaceStatus_Ok && status != FaceStatus_NothingFound)
      return status;
    enlarged = enlarged || status == FaceStatus_Ok;
    acc = acc == 0 ? 0 : status;
  }
  if (firstError != 0 && !enlarged)
    return firstError;
  return acc;
}

// Shine removal works on every face itself; its module makes and frees its own copies.
std::int32_t deflash(const Step &s) {
  return s.modules->reduceShine(s.library);
}

std::int32_t eyeEnhancement(const Step &s) {
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    const BeautyFaceWork &r = s.record(i);
    if (!r.active || !hasBox(r.face.eyeBox1) || !hasBox(r.face.eyeBox2))
      continue;
    for (const BeautyRect *box : {&r.face.eyeBox1, &r.face.eyeBox2}) {
      codes.add(s.modules->enhanceEyes(s.library, box));
      if (codes.failed)
        return codes.code;
    }
  }
  return codes.code;
}

std::int32_t blush(const Step &s) {
  BeautyLibrary *library = s.library;
  const BeautyBoundState &b = library->bound;
  if (s.admitted == 0)
    return FaceStatus_NothingFound;
  const std::int32_t m = static_cast<std::int32_t>(std::max({b.imageWidth, b.imageHeight, 640u}));
  const std::int32_t k = Beauty_NearestPowerOfTwo(((m / 320) + 1) / 2);
  std::uint32_t sw = b.imageWidth / static_cast<std::uint32_t>(2 * k);
  std::uint32_t sh = b.imageHeight / static_cast<std::uint32_t>(2 * k);
  const std::uint32_t family = b.region.image.format >> 28;
  if (family == 2 || family == 3)
    sw &= ~1u;
  if (family == 3)
    sh &= ~1u;
  Beauty_ImageFree(library->allocator, &library->scaledCopy);
  BeautyImage gray{};
  FaceEngineStatus status =
      Beauty_ImageResize(library->allocator, &b.region.image, sw, sh, &library->scaledCopy);
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(library->allocator, &gray, sw, sh);
  BeautyFaceWork *largest = nullptr;
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    const std::int64_t area = static_cast<std::int64_t>(r.face.rect.width) * r.face.rect.height;
    if (r.active && area > 0 &&
        (!largest || area > static_cast<std::int64_t>(largest->face.rect.width) * largest->face.rect.height))
      largest = &r;
  }
  std::int32_t statistics[16] = {};
  BeautyRect cheeks{};
  if (status == FaceStatus_Ok && largest)
    status = s.modules->estimateSkinColour(library, largest, statistics, &cheeks);
  if (status == FaceStatus_Ok)
    status = s.modules->buildCheekMasks(library, &gray);
  Beauty_ImageFree(library->allocator, &library->scaledCopy);
  if (status == FaceStatus_Ok) {
    const BeautyConfigState &c = library->config;
    Tables tables(library->allocator);
    if (!tables.ok()) {
      status = FaceStatus_OutOfMemory;
    } else {
      const std::int32_t weight = c.blushLevel * 4096 / 380;
      Beauty_BuildBlendTable(weight, tables.table[1], c.blushColour[1]);
      Beauty_BuildBlendTable(weight, tables.table[2], c.blushColour[2]);
      Beauty_BuildHalfBlendTable(weight, tables.table[0], std::max<std::int32_t>(c.blushColour[0], 50));
      for (std::int32_t i = 0; i < s.admitted; ++i) {
        BeautyFaceWork &r = s.record(i);
        if (!r.cheekMaskBuilt)
          continue;
        const FaceEngineStatus blended = s.modules->blendColourInMask(
            library, s.image, &r.cheekMask, tables.table[0], tables.table[1], tables.table[2], &r.face.rect);
        if (blended != FaceStatus_Ok && blended != FaceStatus_NothingFound) {
          status = blended;
          break;
        }
      }
    }
  }
  Beauty_ImageFree(library->allocator, &gray);
  for (std::int32_t i = 0; i < s.admitted; ++i)
    Beauty_ImageFree(library->allocator, &s.record(i).cheekMask);
  return status;
}

} // namespace

bool Beauty_FaceEligible(const BeautyFaceWork &r) {
  return r.active && r.prepared && hasBox(r.face.eyeBox1) && hasBox(r.face.eyeBox2) && r.landmarkCount != 0;
}

void BeautyFaceCodes::add(std::int32_t status) {
  if (failed)
    return;
  if (status != FaceStatus_Ok && status != FaceStatus_NothingFound) {
    code = status;
    failed = true;
  } else if (code != FaceStatus_Ok) {
    code = status;
  }
}

void Beauty_BuildBlendTable(std::int32_t weight, std::uint8_t *table, std::int32_t target) {
  for (std::int64_t i = 0; i < 256; ++i)
    table[i] =
        static_cast<std::uint8_t>((static_cast<std::int64_t>(weight) * target + i * (4096 - weight)) / 4096);
}

std::int32_t Beauty_BuildHalfBlendTable(std::int32_t weight, std::uint8_t *table, std::int32_t target) {
  if (target > 255) {
    for (int i = 0; i < 256; ++i)
      table[i] = static_cast<std::uint8_t>(i);
    return FaceStatus_Ok;
  }
  Beauty_BuildBlendTable(weight / 2, table, target);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_InitLipPointSet(FaceAllocator *allocator, BeautyLipPointSet *set) {
  std::memset(static_cast<void *>(set), 0, sizeof *set);
  set->points = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceLandmarkPoints * sizeof(VTL_POINT)));
  if (!set->points)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(set->points), 0, FaceLandmarkPoints * sizeof(VTL_POINT));
  for (int i = 0; i < 12; ++i)
    set->indices[i] = static_cast<std::uint8_t>(32 + i);
  set->indexCount = 12;
  return FaceStatus_Ok;
}

void Beauty_StretchContrast(std::uint8_t *bytes, std::int32_t n) {
  if (!bytes || n < 1)
    return;
  const auto [lo, hi] = std::minmax_element(bytes, bytes + n);
  const std::int32_t low = *lo, high = *hi;
  if (low == high)
    return;
  for (std::int32_t i = 0; i < n; ++i)
    bytes[i] = static_cast<std::uint8_t>((bytes[i] - low) * 255 / (high - low));
}

std::int32_t Beauty_EyeWindowFits(std::int32_t x, std::int32_t y, std::int32_t size, std::int32_t width,
                                  std::int32_t height, std::int32_t level) {
  if (level < 1)
    return -1;
  const std::int64_t factor = Beauty_ModuleEntries()->eyeEnlargeRadius(level);
  const std::int64_t r =
      (((static_cast<std::int64_t>(size) * factor / 20480 + 1) >> 1) + 1) & ~std::int64_t(1);
  const std::int64_t cx = (static_cast<std::int64_t>(x) + 1) & ~std::int64_t(3);
  const std::int64_t cy = static_cast<std::int64_t>(y) & ~std::int64_t(1);
  return cx - r >= 0 && cy - r >= 0 && cx + r < width && cy + r < height ? 0 : -1;
}

void Beauty_RunFeatureSequence(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count) {
  library->fromFaceDriver = 1;
  const Step s{library, Beauty_ModuleEntries(), &library->bound.region.image, library->workCount};
  const BeautyConfigState &c = library->config;
  std::int32_t *codes = library->result->codes;
  const BeautyModuleEntries *m = s.modules;
  auto needsFaces = [&](std::int32_t (*step)(const Step &)) {
    return s.admitted == 0 ? static_cast<std::int32_t>(FaceStatus_NothingFound) : step(s);
  };
  if (c.catchlightLevel)
    codes[Code_Catchlight] = m->addCatchlight(library);
  if (c.eyeshadowLevel)
    codes[Code_Eyeshadow] = m->applyEyeshadow(library);
  if (c.lipstickLevel)
    codes[Code_Lipstick] = needsFaces(&lipstick);
  if (c.liplinerLevel)
    codes[Code_Lipliner] = m->applyLipliner(library);
  if (c.lipSharpenLevel)
    codes[Code_LipSharpen] = needsFaces(&lipSharpening);
  if (c.eyelinerLevel)
    codes[Code_Eyeliner] = needsFaces(&eyeliner);
  if (c.mascaraLevel)
    codes[Code_Mascara] = m->applyMascara(library);
  if (c.eyeCirclesLevel)
    codes[Code_EyeCircles] = eyeCircles(s, faces, count);
  if (c.eyeEnlargeLevel)
    codes[Code_EyeEnlarge] = needsFaces(&eyeEnlargement);
  if (c.teethLevel)
    codes[Code_Teeth] = m->whitenTeeth(library);
  if (c.deflashLevel)
    codes[Code_Deflash] = needsFaces(&deflash);
  if (c.eyeEnhanceLevel)
    codes[Code_EyeEnhance] = needsFaces(&eyeEnhancement);
  if (c.blemishLevel)
    codes[Code_Blemish] = m->removeBlemishes(library);
  if (c.smoothLevel)
    codes[Code_Smoothing] = m->smoothSkin(library);
  if (c.toningLevel)
    codes[Code_Toning] = m->toneSkin(library);
  if (c.blushLevel)
    codes[Code_Blush] = needsFaces(&blush);
  if (c.slimLevel)
    codes[Code_Slimming] = m->slimFace(library);
  library->fromFaceDriver = 0;
}
