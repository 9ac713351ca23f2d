/*
 * Runs the enabled retouch and makeup features over the photo in one fixed sequence and writes
 * each one's code into its own slot of the current result. Some features are handed whole to an
 * entry of the module table. The others loop here over the admitted work records, or over the
 * caller's faces, prepare shared tables or templates once, and call module entries for each face.
 * The loops share the library, its configuration and the bound image through one small Step value,
 * and most of them fold per-face statuses into one code with BeautyFaceCodes. The sequence expects
 * a bound photo, filled work records and a result object to be in place already.
 */
#include <algorithm>
#include <cstring>

#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/facegeometry.h"
#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyelashline.h"
#include "faceengine/kit/bytetables.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/lips/colourblend.h"
#include "faceengine/lips/lipmask.h"
#include "faceengine/lips/lipsharpening.h"
#include "faceengine/skin/skinretouch.h"

namespace {

// Slot numbers in the result's code array. They equal the bit positions that
// Beauty_ResultGetFeatureCode derives from a feature mask, so renumbering one changes what callers
// read. They say nothing about run order: slot 7 is filled first and slot 6 last.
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

// A zero on either side marks an eye that was not found.
bool hasBox(const BeautyRect &r) {
  return r.width != 0 && r.height != 0;
}

// The lip region of a face on the bound photo.
BeautyRect lipRegion(const BeautyLibrary *library, const BeautyFaceWork &record,
                     const BeautyLipPointSet &set) {
  return Beauty_LipBlendRect(static_cast<std::int32_t>(library->bound.imageWidth),
                             static_cast<std::int32_t>(library->bound.imageHeight), record.landmarks, &set);
}

// What each step receives. All pointers are borrowed from the library and stay valid for one run
// of the sequence; admitted is a copy of the work count taken at its start.
struct Step {
  BeautyLibrary *library;
  const BeautyModuleEntries *modules;
  BeautyImage *image;
  std::int32_t admitted;

  FaceAllocator *allocator() const { return library->allocator; }
  // Does no range check, so i must stay below admitted.
  BeautyFaceWork &record(std::int32_t i) const { return library->work[i]; }
};

// Builds the three blend tables once from the configured colour, then for each eligible face makes
// a lip mask and blends the colour through it. Faces that are not eligible add no status, so the
// code stays 97 when none qualifies.
std::int32_t lipstick(const Step &s) {
  const BeautyConfigState &c = s.library->config;
  BeautyByteTables<3> tables(s.allocator());
  if (!tables.ok())
    return FaceStatus_OutOfMemory;
  // Level 70 gives 70 * 4096 / 280 = 1024 and level 100 gives 1462. Even the largest byte value,
  // 255, gives 3730, which stays below 4096.
  const std::int32_t weight = c.lipstickLevel * 4096 / 280;
  Beauty_BuildBlendTable(weight, c.lipstickColour[1], tables.table[1]);
  Beauty_BuildBlendTable(weight, c.lipstickColour[2], tables.table[2]);
  // Element 0 of the stored colour is luma. It gets half the weight, 731 for level 100, so
  // brightness is pulled less strongly toward the lipstick than the two chroma values and the
  // lips' own shading stays visible.
  Beauty_BuildBlendTable(weight / 2, c.lipstickColour[0], tables.table[0]);
  BeautyLipPointSet set;
  if (Beauty_InitLipLandmarkList(s.allocator(), &set) != FaceStatus_Ok) {
    Beauty_FreeImagePair(s.allocator(), &set);
    return FaceStatus_OutOfMemory;
  }
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    if (!Beauty_FaceEligible(r))
      continue;
    const BeautyRect region = lipRegion(s.library, r, set);
    // Starts empty because it is freed below even when buildLipMask fails.
    BeautyImage mask{};
    FaceEngineStatus status = s.modules->buildLipMask(s.library, &r, &set, &mask);
    if (status == FaceStatus_Ok)
      status =
          s.modules->blendColourInMask(s.image, &region, tables.table[0], tables.table[1], tables.table[2],
                                       mask.planes[0].data, static_cast<std::int32_t>(mask.width));
    Beauty_ImageFree(s.allocator(), &mask);
    codes.add(status);
  }
  Beauty_FreeImagePair(s.allocator(), &set);
  return codes.code;
}

// The lip mask cut to the region, at the mask's scale with even coordinates.
FaceEngineStatus cutMask(FaceAllocator *allocator, const BeautyImage &mask, const BeautyRect &region,
                         std::uint32_t photoWidth, BeautyImage *cut) {
  // Guards the division that follows.
  if (mask.width == 0)
    return FaceStatus_BadArgument;
  // With a photo 4000 wide and a mask 1000 wide, f is 4. A region at x 1030 with width 410 then
  // becomes x 257, made even as 256, and width 102.
  const std::int32_t f = static_cast<std::int32_t>(photoWidth / mask.width);
  BeautyRect r = {(region.x / f) & ~1, (region.y / f) & ~1, (region.width / f) & ~1,
                  (region.height / f) & ~1};
  // The ratio was rounded down, so a region near the photo's edge can reach past the mask. For a
  // photo 4010 wide and a mask 1000 wide, the right edge maps to 1002. The limit keeps the crop
  // inside the mask.
  r.width = std::min(r.width, static_cast<std::int32_t>(mask.width) - r.x);
  r.height = std::min(r.height, static_cast<std::int32_t>(mask.height) - r.y);
  return Beauty_ImageCropCopy(allocator, &r, &mask, cut);
}

// For each eligible face, builds the lip mask, extracts a gray copy of the lip region, cuts the
// mask to that region and sharpens through it. Each stage runs only if the one before it
// succeeded, and the first failing status becomes the face's status.
std::int32_t lipSharpening(const Step &s) {
  BeautyConfigState &c = s.library->config;
  // The limited type is written back to the stored configuration, which is why the reference is
  // not const here. The divisor choice below relies on the range 1 to 3.
  c.lipSharpenType = std::clamp<std::uint8_t>(c.lipSharpenType, 1, 3);
  BeautyLipPointSet set;
  if (Beauty_InitLipLandmarkList(s.allocator(), &set) != FaceStatus_Ok) {
    Beauty_FreeImagePair(s.allocator(), &set);
    return FaceStatus_OutOfMemory;
  }
  // A higher type gives a smaller divisor and so a larger value for the gray extraction. A region
  // whose longer side is 960 gives 10, 20 and 30 for types 1, 2 and 3.
  const std::int32_t divisor = c.lipSharpenType == 1 ? 96 : (c.lipSharpenType == 2 ? 48 : 32);
  const std::int32_t strength = Beauty_LipSharpenStrength(c.lipSharpenLevel);
  // Maps each byte to itself. Passed for all three tables, it lets sharpenLips run without a
  // colour change coming from the tables.
  std::uint8_t identity[256];
  for (int i = 0; i < 256; ++i)
    identity[i] = static_cast<std::uint8_t>(i);
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < s.admitted; ++i) {
    BeautyFaceWork &r = s.record(i);
    if (!Beauty_FaceEligible(r))
      continue;
    BeautyRect region = lipRegion(s.library, r, set);
    // All three start empty, since a failure part way leaves the later ones unfilled while the
    // clean-up below frees all of them.
    BeautyImage mask{}, gray{}, cut{};
    FaceEngineStatus status = s.modules->buildLipMask(s.library, &r, &set, &mask);
    if (status == FaceStatus_Ok)
      status = s.modules->extractLipRegionGray(s.library, &region,
                                               std::max(region.width, region.height) / divisor, &gray);
    if (status == FaceStatus_Ok)
      status = cutMask(s.allocator(), mask, region, s.library->bound.imageWidth, &cut);
    if (status == FaceStatus_Ok)
      status = s.modules->sharpenLips(s.image, &gray, &region, identity, identity, identity,
                                      cut.planes[0].data, static_cast<std::int32_t>(cut.width),
                                      static_cast<std::int32_t>(cut.height), strength);
    Beauty_ImageFree(s.allocator(), &mask);
    Beauty_ImageFree(s.allocator(), &gray);
    Beauty_ImageFree(s.allocator(), &cut);
    codes.add(status);
  }
  Beauty_FreeImagePair(s.allocator(), &set);
  return codes.code;
}

// Prepares one template and mesh per eye up front and reuses them for all faces. Each face then
// gets its curves, a dark reference tone and two stamps, in that order.
std::int32_t eyeliner(const Step &s) {
  const BeautyConfigState &c = s.library->config;
  // Stored types count from 1, template indices from 0: type 1 picks template 0 and type 6 picks
  // template 5.
  const std::int32_t index = std::clamp(c.eyelinerType - 1, 0, 5);
  // The style's template for the first eye, and mirrored for the second.
  BeautyEyeTemplate eyes[2] = {};
  BeautyFaceCodes codes(FaceStatus_NothingFound);
  for (int e = 0; e < 2; ++e) {
    FaceEngineStatus status = s.modules->decodeTemplate(s.library, BeautyTemplates_Eyeliner, index, &eyes[e].mask);
    // Mirroring comes before the mesh is built, so the second eye's mesh is made with its mask
    // already flipped.
    if (status == FaceStatus_Ok && e == 1)
      status = Beauty_MirrorMaskHorizontally(&eyes[e].mask);
    if (status == FaceStatus_Ok)
      status = Beauty_BuildLashMesh(s.allocator(), &eyes[e], e == 1);
    // Only problems are added here. Adding a success would turn the initial 97 into 0 before any
    // face had been drawn. A failure added here sticks and is the code returned, whatever the
    // faces give later.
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
      // The two eyes have their own combination, so a face counts as done when one eye was stamped
      // and neither failed.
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

// Walks the caller's faces instead of the work records, so its boxes are in the caller's
// coordinates and count may exceed the number admitted. The admitted count only decides whether
// the step runs at all. One decoded template serves every eye and is rotated afresh for each box.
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
    // Both eyes of a face share this one angle. The template is turned by its negative, while the
    // stage below receives the angle itself.
    Beauty_BoxCentresAngle(&face.eyeBox1, &face.eyeBox2, face.roll, &angle, &distance);
    for (const BeautyRect *box : {&face.eyeBox1, &face.eyeBox2}) {
      std::uint8_t *rotated = nullptr;
      std::int32_t rw = 0, rh = 0;
      FaceEngineStatus status = Beauty_RotateGrayBuffer(
          s.allocator(), eyeTemplate.planes[0].data, static_cast<std::int32_t>(eyeTemplate.width),
          static_cast<std::int32_t>(eyeTemplate.height), -angle, &rotated, &rw, &rh);
      if (status == FaceStatus_Ok) {
        // A borrowed view over the rotated buffer, with rows packed at exactly rw bytes. It owns
        // nothing: the buffer is released below through its own pointer, also when the stage
        // fails.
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

// Linear search by face id, where the first match wins. The result points into the cache array and
// must not be kept once the cache is freed. Null means there is no cache or the id is not in it.
const BeautyFaceCacheRecord *cacheEntry(const BeautyLibrary *library, std::int32_t id) {
  if (!library->cache)
    return nullptr;
  for (std::int32_t i = 0; i < library->cacheCount; ++i)
    if (library->cache[i].faceId == id)
      return &library->cache[i];
  return nullptr;
}

// Takes iris circles from the cached analysis, moves them to photo coordinates and warps each open
// eye in place. The code is 0 once a face was enlarged, unless a warp fails, which ends the step
// at once.
std::int32_t eyeEnlargement(const Step &s) {
  BeautyLibrary *library = s.library;
  const BeautyBoundState &b = library->bound;
  const std::int32_t level = library->config.eyeEnlargeLevel;
  const std::int32_t w = static_cast<std::int32_t>(b.imageWidth),
                     h = static_cast<std::int32_t>(b.imageHeight);
  // The planar warp is the default; the switch replaces it for packed and semi-planar layouts. Any
  // other format is refused before a pixel is touched.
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
    // Records hold the face at the work size, while the warp runs on the full photo, so the face
    // is scaled up first.
    Beauty_ScaleFace(&r.face, &scaled, static_cast<std::int32_t>(b.workToImageX),
                     static_cast<std::int32_t>(b.workToImageY));
    Beauty_ClipRectToImage(&scaled.rect, w, h);
    BeautyEyeDisc discs[2];
    std::int32_t reference = 0;
    if (!entry || !r.active || !hasBox(scaled.eyeBox1) || !hasBox(scaled.eyeBox2) ||
        !s.modules->cachedEyeDiscs(entry, discs, &reference) || reference <= 0) {
      // A success from an earlier face is kept; otherwise the code remains 97.
      acc = acc == 0 ? 0 : FaceStatus_NothingFound;
      continue;
    }
    // The iris circles are given face-relative at the reference face width, vertical values too.
    const std::int64_t fw = scaled.rect.width;
    bool fits = true;
    for (BeautyEyeDisc &disc : discs) {
      // A face at x 100 with width 600, a reference width of 300 and a cached centre of 80 gives
      // 100 + 600 * 80 / 300 = 260. The product is formed in 64 bits before the division, which
      // keeps precision and avoids overflow.
      disc.centreX = scaled.rect.x + static_cast<std::int32_t>(fw * disc.centreX / reference);
      disc.centreY = scaled.rect.y + static_cast<std::int32_t>(fw * disc.centreY / reference);
      disc.radius = static_cast<std::int32_t>(std::uint64_t(fw) * std::uint32_t(disc.radius) / std::uint32_t(reference));
      if (Beauty_EyeDiscFits(disc.centreX, disc.centreY, disc.radius, w, h, level) != 0)
        fits = false;
    }
    // A face whose eye disc does not fit is left as it is; the others are still enlarged.
    if (!fits) {
      // Only remembered here. It is returned at the end if no face at all was enlarged.
      if (firstError == 0)
        firstError = FaceStatus_Failed;
      continue;
    }
    // A closed eye's iris circle lies on its lid: enlarging it would swell the lid.
    FaceEngineStatus status = FaceStatus_NothingFound;
    for (const BeautyEyeDisc &disc : discs) {
      if (Beauty_NearestEyeClosed(s.image, r, disc.centreX, disc.centreY))
        continue;
      status = warp(library->allocator, s.image, &disc, level);
      if (status != FaceStatus_Ok)
        break;
    }
    // Faces enlarged before this point stay enlarged, and later ones are not tried.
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

// Passes each eye box, at the work size, to the module and stops at the first failure. It asks for
// less than Beauty_FaceEligible: neither preparation nor landmarks are needed, because only the
// boxes are used.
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

// Blush paints every face's cheeks itself; its module makes and frees its own maps.
std::int32_t blush(const Step &s) {
  return s.modules->applyBlush(s.library);
}

} // namespace

// The lip and eyeliner loops use this test because they read the record's landmarks. Enlargement
// and enhancement apply their own, looser tests.
bool Beauty_FaceEligible(const BeautyFaceWork &r) {
  return r.active && r.prepared && hasBox(r.face.eyeBox1) && hasBox(r.face.eyeBox2) && r.landmarkCount != 0;
}

// Starting from 97, adding 97, 0 and 97 gives 97, 0 and 0. The first status that is neither of
// these two replaces the code and locks it, even after a success.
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

std::int32_t Beauty_BuildHalfBlendTable(std::int32_t weight, std::uint8_t *table, std::int32_t target) {
  if (target > 255) {
    for (int i = 0; i < 256; ++i)
      table[i] = static_cast<std::uint8_t>(i);
    return FaceStatus_Ok;
  }
  Beauty_BuildBlendTable(weight / 2, target, table);
  return FaceStatus_Ok;
}

void Beauty_StretchContrast(std::uint8_t *bytes, std::int32_t n) {
  if (!bytes || n < 1)
    return;
  const auto [lo, hi] = std::minmax_element(bytes, bytes + n);
  // The values are copied because lo and hi point into the buffer that the loop overwrites.
  const std::int32_t low = *lo, high = *hi;
  // Equal values would make the divisor below zero.
  if (low == high)
    return;
  // With values from 50 to 150, a byte of 100 becomes 50 * 255 / 100 = 127, while 50 becomes 0 and
  // 150 becomes 255.
  for (std::int32_t i = 0; i < n; ++i)
    bytes[i] = static_cast<std::uint8_t>((bytes[i] - low) * 255 / (high - low));
}

std::int32_t Beauty_EyeDiscFits(std::int32_t x, std::int32_t y, std::int32_t radius, std::int32_t width,
                                std::int32_t height, std::int32_t level) {
  if (level < 1 || radius < 0)
    return -1;
  const std::uint64_t factor = static_cast<std::uint32_t>(Beauty_ModuleEntries()->eyeEnlargeRadius(level));
  // The radius is scaled by factor / 40960 with rounding, then raised to an even number. Radius 40
  // with a factor of 20480 gives 40, then 41 >> 1 = 20, then 21 with its low bit cleared, so 20.
  // The 64-bit product cannot overflow.
  const std::int64_t r = static_cast<std::int64_t>(
      (((std::uint64_t(std::uint32_t(radius)) * factor / 20480 + 1) >> 1) + 1) & ~std::uint64_t(1));
  // The centre is snapped to a grid before the test: x 103 becomes 104 and 102 becomes 100, while
  // y is rounded down to even.
  const std::int64_t cx = (static_cast<std::int64_t>(x) + 1) & ~std::int64_t(3);
  const std::int64_t cy = static_cast<std::int64_t>(y) & ~std::int64_t(1);
  // The right and bottom limits are exclusive: a centre at 104 with radius 20 needs a width of at
  // least 125.
  return cx - r >= 0 && cy - r >= 0 && cx + r < width && cy + r < height ? 0 : -1;
}

void Beauty_RunFeatureSequence(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count) {
  // Stays set while all the steps run and is cleared on the last line. An early return added in
  // between would leave it set.
  library->fromFaceDriver = 1;
  const Step s{library, Beauty_ModuleEntries(), &library->bound.region.image, library->workCount};
  const BeautyConfigState &c = library->config;
  std::int32_t *codes = library->result->codes;
  const BeautyModuleEntries *m = s.modules;
  // Gives 97 without calling the step when no face was admitted. eyeCircles makes the same check
  // itself, as it takes extra arguments.
  auto needsFaces = [&](std::int32_t (*step)(const Step &)) {
    return s.admitted == 0 ? static_cast<std::int32_t>(FaceStatus_NothingFound) : step(s);
  };
  // A feature whose level is 0 does not write its slot, so the slot keeps the 96 that
  // Beauty_ResultCreate put there.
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
  // Must follow the eyeliner: enlarging moves pixels but not the landmarks, so a line drawn
  // afterwards would miss the eye's new outline.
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
